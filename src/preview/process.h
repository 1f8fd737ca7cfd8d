#pragma once
// Starting the outside programs of the preview (converter and player). Always
// a program with an argument list, never a shell, so no file name can change
// what runs. The launcher is an interface so tests can record what would run.

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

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
    enum class Kind { Finished, FailedToStart, TimedOut, Crashed };
    Kind kind = Kind::Finished;
    int exitCode = 0;
    QString errorLine; // last non-empty line the program wrote to its error output
    QString reason;    // the system's words when it could not start or crashed

    bool succeeded() const { return kind == Kind::Finished && exitCode == 0; }
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Runs the program in folder and waits for it, at most timeoutMs; one
    // still running then is killed. windowMode 0 hides its window, 1 shows it.
    virtual ProgramEnding run(const ProgramCommand& cmd, const QString& folder, int windowMode,
                              int timeoutMs) = 0;

    // Starts the program in folder and returns at once: empty text, or why it
    // could not start. Should it end with an error within watchMs of its start,
    // onEarlyFailure is called later from the event loop; after that window
    // how it ends is of no interest.
    virtual QString start(const ProgramCommand& cmd, const QString& folder, int windowMode, int watchMs,
                          std::function<void(const ProgramEnding&)> onEarlyFailure) = 0;
};

// The real thing, on QProcess. Started players are owned until they end (only
// so that they are reaped); those still playing when the launcher goes are
// stopped with it.
class QtProcessLauncher : public QObject, public ProcessLauncher {
    Q_OBJECT
public:
    explicit QtProcessLauncher(QObject* parent = nullptr);
    ~QtProcessLauncher() override;

    ProgramEnding run(const ProgramCommand& cmd, const QString& folder, int windowMode, int timeoutMs) override;
    QString start(const ProgramCommand& cmd, const QString& folder, int windowMode, int watchMs,
                  std::function<void(const ProgramEnding&)> onEarlyFailure) override;
};

} // namespace vorlix
