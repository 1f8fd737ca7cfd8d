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
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>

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

// Quits once the watched window has painted for the first time; the 0-ms
// timer lets that frame finish first.
class FirstFrameQuit final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(stderr, "first frame at %lld\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationVersion(QStringLiteral(VORLIX_VERSION));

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

    FirstFrameQuit firstFrame;
    if (envFlag("VORLIX_EXIT_AFTER_FIRST_FRAME")) window.installEventFilter(&firstFrame);

    window.show();
    return app.exec();
}
