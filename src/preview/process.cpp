#include "preview/process.h"

#include <cwchar>
#include <memory>

#include <QDir>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vorlix {

namespace {

QString lastNonEmptyLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty()) return line;
    }
    return {};
}

void prepare(QProcess& p, const ProgramCommand& cmd, const QString& folder, int windowMode) {
    p.setProgram(cmd.program);
    p.setArguments(cmd.arguments);
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    if (!cmd.nativeArguments.isEmpty()) {
        p.setArguments({});
        p.setNativeArguments(cmd.nativeArguments);
    }
    // The mode is the show-window style: 0 hidden, 1 shown normally. A console
    // program started from a window gets no console unless we ask for one.
    QString name = QDir::toNativeSeparators(cmd.program);
    if (name.contains(QLatin1Char(' ')) && !name.startsWith(QLatin1Char('"'))) name = u'"' + name + u'"';
    p.setCreateProcessArgumentsModifier([windowMode, name](QProcess::CreateProcessArguments* a) {
        // Qt puts two blanks after the program's name; the command line has one.
        const QString head = name + QLatin1String("  ");
        wchar_t* line = a->arguments;
        if (line && QString::fromWCharArray(line).startsWith(head))
            std::wmemmove(line + name.size(), line + name.size() + 1, std::wcslen(line + name.size()));
        a->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        a->startupInfo->wShowWindow = static_cast<WORD>(windowMode == 0 ? SW_HIDE : SW_SHOWNORMAL);
        if (windowMode != 0) {
            a->flags &= ~static_cast<DWORD>(CREATE_NO_WINDOW);
            a->flags |= CREATE_NEW_CONSOLE;
        }
    });
#else
    // Console programs here have no window of their own: the mode is kept and
    // shown, but changes nothing.
    (void)windowMode;
#endif
}

} // namespace

QtProcessLauncher::QtProcessLauncher(QObject* parent) : QObject(parent) {}

QtProcessLauncher::~QtProcessLauncher() = default;

ProgramEnding QtProcessLauncher::run(const ProgramCommand& cmd, const QString& folder, int windowMode,
                                     int timeoutMs) {
    ProgramEnding end;
    QProcess p;
    prepare(p, cmd, folder, windowMode);
    p.start();
    if (!p.waitForStarted(timeoutMs)) {
        end.kind = ProgramEnding::Kind::FailedToStart;
        end.reason = p.errorString();
        return end;
    }
    // A blocking wait: the window is not repainted meanwhile, but no second
    // preview can start while this one's scratch files are in use.
    if (!p.waitForFinished(timeoutMs)) {
        end.kind = ProgramEnding::Kind::TimedOut;
        p.kill();
        p.waitForFinished(2000);
        end.errorLine = lastNonEmptyLine(QString::fromLocal8Bit(p.readAllStandardError()));
        return end;
    }
    end.errorLine = lastNonEmptyLine(QString::fromLocal8Bit(p.readAllStandardError()));
    if (p.exitStatus() == QProcess::CrashExit) {
        end.kind = ProgramEnding::Kind::Crashed;
        end.reason = p.errorString();
    } else {
        end.exitCode = p.exitCode();
    }
    return end;
}

QString QtProcessLauncher::start(const ProgramCommand& cmd, const QString& folder, int windowMode, int watchMs,
                                 std::function<void(const ProgramEnding&)> onEarlyFailure) {
    struct Watch {
        bool watching = true;
        QString tail; // error output since the last complete line, bounded
        QString lastLine;
    };
    auto watch = std::make_shared<Watch>();
    auto* p = new QProcess(this);
    prepare(*p, cmd, folder, windowMode);

    // Only the last line of error output is kept, so a chatty player that
    // runs for long costs no memory.
    auto take = [p, watch] {
        watch->tail += QString::fromLocal8Bit(p->readAllStandardError());
        const qsizetype nl = watch->tail.lastIndexOf(QLatin1Char('\n'));
        if (nl >= 0) {
            const QString line = lastNonEmptyLine(watch->tail.left(nl));
            if (!line.isEmpty()) watch->lastLine = line;
            watch->tail.remove(0, nl + 1);
        }
        if (watch->tail.size() > 4096) watch->tail = watch->tail.right(4096);
    };
    connect(p, &QProcess::readyReadStandardError, p, take);
    connect(p, &QProcess::finished, p,
            [p, watch, take, onEarlyFailure = std::move(onEarlyFailure)](int code, QProcess::ExitStatus status) {
                take();
                const QString rest = lastNonEmptyLine(watch->tail);
                if (!rest.isEmpty()) watch->lastLine = rest;
                if (watch->watching && (status == QProcess::CrashExit || code != 0) && onEarlyFailure) {
                    ProgramEnding end;
                    end.kind = status == QProcess::CrashExit ? ProgramEnding::Kind::Crashed
                                                             : ProgramEnding::Kind::Finished;
                    end.exitCode = code;
                    end.errorLine = watch->lastLine;
                    if (status == QProcess::CrashExit) end.reason = p->errorString();
                    onEarlyFailure(end);
                }
                p->deleteLater();
            });

    p->start();
    if (!p->waitForStarted(10000)) {
        const QString reason = p->errorString();
        delete p;
        return reason.isEmpty() ? QStringLiteral("it could not be started") : reason;
    }
    QTimer::singleShot(watchMs, p, [watch] { watch->watching = false; });
    return {};
}

} // namespace vorlix
