#pragma once
// Stands in for the preview's outside programs: records every program that
// would be run or started, and runs none. A program waited for (the
// converter) leaves its output file behind as the real one does.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <functional>
#include <vector>

#include "preview/process.h"

namespace vorlix::test {

class RecordingLauncher final : public ProcessLauncher {
  public:
    struct Call {
        bool waited; // run and waited for; else started
        ProgramCommand cmd;
        QString folder;
        int mode;
    };
    std::vector<Call> calls;
    // What every program waited for ends with.
    ProgramEnding converterEnding;
    // The file a program waited for writes into its folder; empty for none.
    QString converterOutput = QStringLiteral("Sample.wav");
    std::function<void()> onRun;
    std::function<void()> onStart;
    // The early-failure report of the last program started.
    std::function<void(const ProgramEnding&)> lastWatch;

    ProgramEnding run(const ProgramCommand& cmd, const QString& folder, int mode, int) override {
        calls.push_back({true, cmd, folder, mode});
        if (!converterOutput.isEmpty()) writeOutput(outputPath(cmd, folder));
        if (onRun) onRun();
        return converterEnding;
    }

    Status start(const ProgramCommand& cmd, const QString& folder, int mode, int,
                 std::function<void(const ProgramEnding&)> onEarlyFailure) override {
        calls.push_back({false, cmd, folder, mode});
        lastWatch = std::move(onEarlyFailure);
        if (onStart) onStart();
        return Done{};
    }

    // The converter fails with this line on its error output and writes nothing.
    void failConverter(const QString& errorLine) {
        converterEnding.exitCode = 1;
        converterEnding.errorLine = errorLine;
        converterOutput.clear();
    }

    // The file the last player was given.
    QString played() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (!it->waited) return it->cmd.arguments.back();
        return {};
    }

    // Each call as "run|program arguments... @folder mode", or "start|..." for
    // a program started.
    QStringList lines() const {
        QStringList out;
        for (const Call& c : calls)
            out << QStringLiteral("%1|%2 %3 @%4 %5")
                       .arg(c.waited ? QStringLiteral("run") : QStringLiteral("start"),
                            c.cmd.program, c.cmd.arguments.join(QLatin1Char(' ')), c.folder)
                       .arg(c.mode);
        return out;
    }

  private:
    // Where the program writes: the path it was given for that file (the
    // preview gives whole paths), else the name in its folder.
    QString outputPath(const ProgramCommand& cmd, const QString& folder) const {
        if (!cmd.arguments.isEmpty() && QDir::isAbsolutePath(cmd.arguments.back()) &&
            QFileInfo(cmd.arguments.back()).fileName() == converterOutput)
            return cmd.arguments.back();
        return QDir(folder).filePath(converterOutput);
    }
    static void writeOutput(const QString& path) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        f.write("RIFF converted");
    }
};

} // namespace vorlix::test
