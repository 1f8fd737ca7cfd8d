// The window program.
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
//                                    nobody at the screen).

#include <QApplication>
#include <cstdio>

#include "app/desktop.h"
#include "app/first_frame.h"
#include "ui/platform.h"
#include "ui/termination.h"
#include "ui/vorlix_window.h"

namespace {

bool envFlag(const char* name) { return qEnvironmentVariableIntValue(name) == 1; }

class StderrMessages final : public vorlix::ui::MessageBoxes {
public:
    void show(QWidget*, const QString& text, const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        std::fflush(stderr);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationVersion(QStringLiteral(VORLIX_VERSION));
    vorlix::joinDesktop(app);

    vorlix::ui::Platform platform = vorlix::ui::desktopPlatform();
    StderrMessages stderrMessages;
    if (envFlag("VORLIX_MESSAGES_TO_STDERR")) platform.messages = &stderrMessages;

    vorlix::ui::Vorlix window(platform);
    if (!window.loaded()) return 1;

    // Every way out runs shut-down: Quit!, the window manager's close, the
    // session ending, and a terminating signal (which closes any open box too).
    vorlix::ui::TerminationNotice notice;
    QObject::connect(&notice, &vorlix::ui::TerminationNotice::requested, &app,
                     &QApplication::closeAllWindows);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &vorlix::ui::Vorlix::Form_Unload);

    vorlix::FirstFrameQuit firstFrame;
    if (envFlag("VORLIX_EXIT_AFTER_FIRST_FRAME")) window.installEventFilter(&firstFrame);

    window.show();
    return app.exec();
}
