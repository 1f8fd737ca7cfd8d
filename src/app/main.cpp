// The window program.

#include <QApplication>

#include "ui/platform.h"
#include "ui/termination.h"
#include "ui/vorlix_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationVersion(QStringLiteral(VORLIX_VERSION));

    vorlix::ui::Vorlix window(vorlix::ui::desktopPlatform());
    if (!window.loaded()) return 1;

    // Every way out runs shut-down: Quit!, the window manager's close, the
    // session ending, and a terminating signal (which closes any open box too).
    vorlix::ui::TerminationNotice notice;
    QObject::connect(&notice, &vorlix::ui::TerminationNotice::requested, &app,
                     &QApplication::closeAllWindows);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &vorlix::ui::Vorlix::Form_Unload);

    window.show();
    return app.exec();
}
