#include "preview/process.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string_view>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "base/held_work.h"
#include "base/printable.h"
#include "base/system.h"
#include "base/text.h"

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#endif

namespace vorlix {

namespace {

// Bytes kept of one line of error output: a program may write gigabytes.
constexpr qsizetype kLineMax = 4096;

// The first and the last non-empty line of a program's error output, taken
// as it comes in, with control characters and broken bytes made visible.
class ErrorLines {
  public:
    void add(const QByteArray& bytes) {
        qsizetype from = 0;
        while (from < bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', from);
            const qsizetype to = nl < 0 ? bytes.size() : nl;
            const qsizetype room = kLineMax - partial_.size();
            if (room > 0) partial_.append(bytes.constData() + from, std::min(to - from, room));
            if (nl < 0) break;
            endLine();
            from = nl + 1;
        }
    }
    void finish() { endLine(); }
    QString first() const { return shown(first_); }
    QString last() const { return shown(last_); }

  private:
    void endLine() {
        const QByteArray line = partial_.trimmed();
        partial_.clear();
        if (line.isEmpty()) return;
        if (first_.isEmpty()) first_ = line;
        last_ = line;
    }
    static QString shown(QByteArray line) {
#ifdef Q_OS_WIN
        line = QString::fromLocal8Bit(line).toUtf8();
#endif
        return QString::fromStdString(
            printable(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))));
    }
    QByteArray partial_, first_, last_;
};

// leaveJob (Windows): a player, which is to outlive Vorlix, leaves the job
// Vorlix runs in, which may end everything in it with Vorlix.
void prepare(QProcess& p, const ProgramCommand& cmd, const QString& folder, int windowMode,
             [[maybe_unused]] bool leaveJob = false) {
    p.setProgram(cmd.program);
    p.setArguments(cmd.arguments);
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    if (!cmd.nativeArguments.isEmpty()) {
        p.setArguments({});
        p.setNativeArguments(cmd.nativeArguments);
    }
    // The mode is the show-window style: 0 hidden, 1 shown normally. A console
    // program started from a window gets no console unless we ask for one.
    QString name = QDir::toNativeSeparators(cmd.program);
    if (name.contains(QLatin1Char(' ')) && !name.startsWith(QLatin1Char('"')))
        name = u'"' + name + u'"';
    p.setCreateProcessArgumentsModifier([=](QProcess::CreateProcessArguments* a) {
        // Qt puts two blanks after the program's name; the command line has one.
        const QString head = name + QLatin1String("  ");
        wchar_t* line = a->arguments;
        if (line && QString::fromWCharArray(line).startsWith(head))
            std::wmemmove(line + name.size(), line + name.size() + 1,
                          std::wcslen(line + name.size()));
        a->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        a->startupInfo->wShowWindow = static_cast<WORD>(windowMode == 0 ? SW_HIDE : SW_SHOWNORMAL);
        a->flags |= CREATE_NEW_PROCESS_GROUP;
        if (leaveJob) a->flags |= CREATE_BREAKAWAY_FROM_JOB;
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

// The players still running. They belong to no launcher, and this set is
// never destroyed: a QProcess that goes kills its program.
QSet<QProcess*>& startedPrograms() {
    static auto* programs = new QSet<QProcess*>;
    return *programs;
}

} // namespace

struct QtProcessLauncher::Waiting {
    QProcess* process = nullptr;
    QEventLoop* loop = nullptr;
    bool aborted = false;
#ifdef Q_OS_WIN
    HANDLE job = nullptr;
#endif
};

struct QtProcessLauncher::Watch {
    bool watching = true;
    ErrorLines errors;
    std::function<void(const ProgramEnding&)> onEarlyFailure;
};

namespace {

#ifdef Q_OS_WIN
// Puts the started program into a job of its own. What it starts before this
// is done escapes the job; a converter seldom starts anything that early.
HANDLE jobFor(const QProcess& p) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    HANDLE h = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE,
                           static_cast<DWORD>(p.processId()));
    if (!h || !AssignProcessToJobObject(job, h)) {
        if (h) CloseHandle(h);
        CloseHandle(job);
        return nullptr;
    }
    CloseHandle(h);
    return job;
}
#endif

} // namespace

QtProcessLauncher::QtProcessLauncher(QObject* parent) : QObject(parent) {}

QtProcessLauncher::~QtProcessLauncher() {
    shutDown();
}

// Ends the program waited for and everything in its group, and waits until
// none of them can still write a file.
void QtProcessLauncher::endGroup(Waiting& w) {
    QProcess& p = *w.process;
#ifdef Q_OS_WIN
    if (w.job) TerminateJobObject(w.job, 1);
    if (p.state() != QProcess::NotRunning) p.kill();
    p.waitForFinished(5000);
#else
    // The leader is not reaped before its group is killed, so the group's
    // number cannot have passed to anyone else.
    const auto group = static_cast<pid_t>(p.processId());
    if (group > 0 && p.state() != QProcess::NotRunning) ::kill(-group, SIGKILL);
    p.waitForFinished(5000);
    if (group > 0) {
        QElapsedTimer waited;
        waited.start();
        // Orphans linger as zombies until adopted and reaped; not for long.
        while (::kill(-group, 0) == 0 && waited.elapsed() < 500)
            QThread::msleep(5);
    }
#endif
}

ProgramEnding QtProcessLauncher::run(const ProgramCommand& cmd, const QString& folder,
                                     int windowMode, int timeoutMs) {
    ProgramEnding end;
    if (shutDown_) {
        end.kind = ProgramEnding::Kind::Aborted;
        return end;
    }
    if (waiting_) {
        end.kind = ProgramEnding::Kind::FailedToStart;
        end.reason = QStringLiteral("another program is still being waited for");
        return end;
    }
    QProcess p;
    prepare(p, cmd, folder, windowMode);
#ifndef Q_OS_WIN
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    ErrorLines errors;
    connect(&p, &QProcess::readyReadStandardError, &p,
            [&] { errors.add(p.readAllStandardError()); });
    p.start();
    if (!p.waitForStarted(timeoutMs)) {
        end.kind = ProgramEnding::Kind::FailedToStart;
        end.reason = p.errorString();
        return end;
    }

    Waiting w;
    w.process = &p;
#ifdef Q_OS_WIN
    w.job = jobFor(p);
#endif
    QEventLoop loop;
    w.loop = &loop;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    waiting_ = &w;
    // Closing the window while the program runs ends it at once.
    if (p.state() != QProcess::NotRunning) execHeld(loop, false);
    waiting_ = nullptr;
    timer.stop();

    if (w.aborted) {
        end.kind = ProgramEnding::Kind::Aborted;
    } else if (p.state() != QProcess::NotRunning) {
        // Out of time, or the loop was ended under us (the program quits).
        endGroup(w);
        end.kind = timedOut ? ProgramEnding::Kind::TimedOut : ProgramEnding::Kind::Aborted;
    } else if (p.exitStatus() == QProcess::CrashExit) {
        end.kind = ProgramEnding::Kind::Crashed;
        end.reason = p.errorString();
    } else {
        end.exitCode = p.exitCode();
    }
#ifdef Q_OS_WIN
    if (w.job) CloseHandle(w.job);
#endif
    errors.add(p.readAllStandardError());
    errors.finish();
    end.errorLine = errors.first();
    return end;
}

Status QtProcessLauncher::start(const ProgramCommand& cmd, const QString& folder, int windowMode,
                                int watchMs,
                                std::function<void(const ProgramEnding&)> onEarlyFailure) {
    if (shutDown_) return Error{"", "Vorlix is closing"};
    auto watch = std::make_shared<Watch>();
    watch->onEarlyFailure = std::move(onEarlyFailure);
    auto* p = new QProcess; // see startedPrograms()
#ifdef Q_OS_WIN
    BOOL inJob = FALSE;
    const bool leaveJob = IsProcessInJob(GetCurrentProcess(), nullptr, &inJob) && inJob;
#else
    const bool leaveJob = false;
#endif
    prepare(*p, cmd, folder, windowMode, leaveJob);
#ifndef Q_OS_WIN
    // Out of our session, so the terminal's signals to Vorlix pass it by; and
    // once Vorlix is gone its error output leads nowhere, which must not
    // end it.
    p->setChildProcessModifier([] {
        ::setsid();
        ::signal(SIGPIPE, SIG_IGN);
    });
#endif
    connect(p, &QProcess::readyReadStandardError, p,
            [p, watch] { watch->errors.add(p->readAllStandardError()); });
    connect(p, &QProcess::finished, p, [p, watch](int code, QProcess::ExitStatus status) {
        watch->errors.add(p->readAllStandardError());
        watch->errors.finish();
        // Taken out first: the report may show a box, and shut-down may
        // begin while it is open.
        auto report = std::move(watch->onEarlyFailure);
        watch->onEarlyFailure = nullptr;
        const bool failed = status == QProcess::CrashExit || code != 0;
        ProgramEnding end;
        end.kind = status == QProcess::CrashExit ? ProgramEnding::Kind::Crashed
                                                 : ProgramEnding::Kind::Finished;
        end.exitCode = code;
        end.errorLine = watch->errors.last();
        if (status == QProcess::CrashExit) end.reason = p->errorString();
        startedPrograms().remove(p);
        p->deleteLater();
        if (watch->watching && failed && report) report(end);
    });

    p->start();
    if (leaveJob && !p->waitForStarted(10000)) {
        // A job that keeps what it starts refuses the start: the player stays in it.
        prepare(*p, cmd, folder, windowMode, false);
        p->start();
    }
    if (!p->waitForStarted(10000)) {
        const QString reason = p->errorString();
        delete p;
        return Error{"", reason.isEmpty() ? std::string("it could not be started")
                                          : reason.toStdString()};
    }
    startedPrograms().insert(p);
    QTimer::singleShot(watchMs, p, [watch] {
        watch->watching = false;
        watch->onEarlyFailure = nullptr;
    });
    std::erase_if(watches_, [](const std::weak_ptr<Watch>& w) { return w.expired(); });
    watches_.push_back(watch);
    return Done{};
}

void QtProcessLauncher::shutDown() {
    shutDown_ = true;
    for (const auto& weak : watches_) {
        if (auto w = weak.lock()) {
            w->watching = false;
            w->onEarlyFailure = nullptr;
        }
    }
    watches_.clear();
    if (waiting_ && !waiting_->aborted) {
        waiting_->aborted = true;
        endGroup(*waiting_);
        waiting_->loop->quit();
    }
}

} // namespace vorlix
