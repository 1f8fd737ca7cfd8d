#pragma once
// Starting the outside programs of the preview (converter and player). Always
// a program with an argument list, never a shell, so no file name can change
// what runs. The launcher is an interface so tests can record what would run.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "base/error.h"

namespace vorlix {

struct ProgramCommand {
    QString program;
    QStringList arguments;
    // Windows only: the argument text exactly as the program gets it, used
    // instead of arguments when not empty (for programs that want a quoted
    // file whatever it contains).
    QString nativeArguments;

    bool operator==(const ProgramCommand&) const = default;
};

struct ProgramEnding {
    // Aborted: shut-down began while the program was waited for.
    enum class Kind { Finished, FailedToStart, TimedOut, Crashed, Aborted };
    Kind kind = Kind::Finished;
    int exitCode = 0;
    // One line of the program's error output: the first non-empty one of a
    // program waited for, the last of a started one.
    QString errorLine;
    QString reason; // the system's words when it could not start or crashed

    bool succeeded() const { return kind == Kind::Finished && exitCode == 0; }
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;

    // Runs the program in folder and waits for it, at most timeoutMs; one
    // still running then is ended together with everything it started.
    // windowMode 0 hides its window, 1 shows it.
    virtual ProgramEnding run(const ProgramCommand& cmd, const QString& folder, int windowMode,
                              int timeoutMs) = 0;

    // Starts the program in folder and returns at once; the Error's reason
    // says why it could not start. Should it end with an error within watchMs of its start,
    // onEarlyFailure is called later from the event loop; after that window
    // how it ends is of no interest.
    virtual Status start(const ProgramCommand& cmd, const QString& folder, int windowMode,
                         int watchMs, std::function<void(const ProgramEnding&)> onEarlyFailure) = 0;

    // Shut-down has begun: a program being waited for is ended now, with
    // everything it started, and its run returns Aborted; no started program
    // is reported on any more, and nothing new starts. Started programs keep
    // running.
    virtual void shutDown() {}
};

// The real thing, on QProcess.
//
// A program waited for runs in a process group of its own (on Windows a job),
// so that ending it ends whatever it started too. While it runs the event
// loop keeps going, so windows repaint, but input to them is held back: no
// click or key reaches a handler before the wait is over.
//
// A started program runs in a session of its own and belongs to no launcher:
// neither the launcher's end nor the program's exit stops it.
class QtProcessLauncher : public QObject, public ProcessLauncher {
    Q_OBJECT
  public:
    explicit QtProcessLauncher(QObject* parent = nullptr);
    ~QtProcessLauncher() override;

    ProgramEnding run(const ProgramCommand& cmd, const QString& folder, int windowMode,
                      int timeoutMs) override;
    Status start(const ProgramCommand& cmd, const QString& folder, int windowMode, int watchMs,
                 std::function<void(const ProgramEnding&)> onEarlyFailure) override;
    void shutDown() override;

  private:
    struct Waiting;
    struct Watch;
    static void endGroup(Waiting& w);
    Waiting* waiting_ = nullptr; // the run in progress
    std::vector<std::weak_ptr<Watch>> watches_;
    bool shutDown_ = false;
};

} // namespace vorlix
