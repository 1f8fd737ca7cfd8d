// The window program: vorlix [OPTION...] [BANK] (see --help).
//
// Developer aids, read from the environment (no effect when unset):
//   VORLIX_EXIT_AFTER_FIRST_FRAME=1  as soon as the window's first frame is
//                                    painted, print "first frame at <ns>"
//                                    (wall clock, nanoseconds since 1970) on
//                                    standard error and quit through the usual
//                                    shut-down (start-up benchmarks).
//   VORLIX_MESSAGES_TO_STDERR=1      write each message's title and text to
//                                    standard error instead of showing a box
//                                    (scripts that drive the program with
//                                    nobody at the screen); a question is
//                                    answered No.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/arguments.h"
#include "base/printable.h"
#include "base/text.h"
#include "ui/desktop.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "ui/plain_text.h"
#include "ui/platform.h"
#include "ui/termination.h"

#ifdef _WIN32
#include "windows_program.h"
#endif

namespace {

bool envFlag(const char* name) {
    return qEnvironmentVariableIntValue(name) == 1;
}

class StderrMessages final : public vorlix::ui::MessageBoxes {
  public:
    void show(QWidget*, const QString& text, const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title),
                     qPrintable(vorlix::ui::messageText(text)));
        std::fflush(stderr);
    }
    // Nobody is there to answer: the default, No.
    bool ask(QWidget* parent, const QString& text, const QString& title) override {
        show(parent, text + QStringLiteral(" [No]"), title);
        return false;
    }
};

// --help and --version: a full standard output is a failure too.
int printOut(const std::string& text) {
#ifdef _WIN32
    return vorlix::windows::showText(stdout, text, "Vorlix", false) ? 0 : 1;
#else
    const bool ok = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (ok) return 0;
    std::fputs("vorlix: the output cannot be written\n", stderr);
    return 1;
#endif
}

// Without a display Qt aborts (and leaves a core): say what is missing instead.
bool noDisplay(const std::vector<std::string>& args, const std::vector<std::size_t>& qtArguments) {
#if defined(_WIN32) || defined(__APPLE__)
    (void)args;
    (void)qtArguments;
    return false;
#else
    for (std::size_t i : qtArguments)
        if (args[i] == "-platform" || args[i] == "--platform" || args[i] == "-display" ||
            args[i] == "--display")
            return false;
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
#endif
}

} // namespace

int main(int argc, char** argv) {
    // Before any window: these need no display.
    const std::vector<std::string> args = vorlix::utf8Arguments(argc, argv);
    const auto parsed = vorlix::parseWindowCommandLine(args);
    if (!parsed) {
        const std::string text = "vorlix: " + vorlix::printable(parsed.error().reason) +
                                 "\nTry 'vorlix --help' for more information.\n";
#ifdef _WIN32
        vorlix::windows::showText(stderr, text, "Vorlix", true);
#else
        std::fputs(text.c_str(), stderr);
#endif
        return 2;
    }
    const vorlix::WindowCommandLine& line = *parsed;
    switch (line.action) {
    case vorlix::WindowCommandLine::Action::Help:
        return printOut(vorlix::windowHelp());
    case vorlix::WindowCommandLine::Action::Version:
        return printOut("vorlix " VORLIX_VERSION "\n");
    case vorlix::WindowCommandLine::Action::Run:
        break;
    }

    if (noDisplay(args, line.qtArguments)) {
        std::fputs("vorlix: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                   "is set\n",
                   stderr);
        return 1;
    }

    // Qt sees its own options only: a bank named like one of them stays ours.
    std::vector<std::string> qtTexts;
    const bool sameArguments = args.size() + 1 == static_cast<std::size_t>(argc);
    for (std::size_t i : line.qtArguments)
        qtTexts.push_back(sameArguments ? std::string(argv[i + 1]) : args[i]);
    std::vector<char*> qtArgv{argv[0]};
    for (std::string& t : qtTexts)
        qtArgv.push_back(t.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;

#ifdef _WIN32
    vorlix::windows::routeMessages();
#endif
    QApplication app(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationVersion(QStringLiteral(VORLIX_VERSION));
    vorlix::joinDesktop(app);

    vorlix::ui::Platform platform = vorlix::ui::desktopPlatform();
    StderrMessages stderrMessages;
    if (envFlag("VORLIX_MESSAGES_TO_STDERR")) platform.messages = &stderrMessages;

    vorlix::ui::MainWindow window(platform);
    if (!window.loaded()) {
#ifdef _WIN32
        vorlix::windows::showPendingMessages();
#endif
        return 1;
    }

    // Every way out runs shut-down: Quit!, the window manager's close, the
    // session ending, and a terminating signal (which closes any open box too).
    vorlix::ui::TerminationNotice notice;
    QObject::connect(&notice, &vorlix::ui::TerminationNotice::requested, &app,
                     &QApplication::closeAllWindows);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     &vorlix::ui::MainWindow::Form_Unload);
#ifdef _WIN32
    // Windows ends the process soon after the session's end is announced.
    vorlix::windows::SessionEnd sessionEnd([&window] { window.Form_Unload(); });
    app.installNativeEventFilter(&sessionEnd);
#endif

    vorlix::FirstFrameQuit firstFrame;
    if (envFlag("VORLIX_EXIT_AFTER_FIRST_FRAME")) window.installEventFilter(&firstFrame);

    // A bank named on the command line opens as if chosen in "Locate RTS...",
    // once the event loop runs, so that its boxes come over the window.
    if (!line.bank.empty()) {
        const std::string bank = line.bank;
        QTimer::singleShot(0, &window, [&window, bank] { window.openBankAtStart(bank); });
    }

    window.show();
    const int status = app.exec();
#ifdef _WIN32
    vorlix::windows::showPendingMessages();
#endif
    return status;
}
