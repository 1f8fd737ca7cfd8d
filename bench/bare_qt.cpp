// The floor for any Qt Widgets program: a window with one button, quit as
// soon as its first frame is painted, saying when on standard error, as vorlix
// does under VORLIX_EXIT_AFTER_FIRST_FRAME=1. Built only for bench/startup.sh.

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "ui/first_frame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(573, 367);
    QPushButton button(QStringLiteral("Quit!"), &window);
    button.move(190, 216);
    QObject::connect(&button, &QPushButton::clicked, &app, &QApplication::quit);
    vorlix::FirstFrameQuit firstFrame;
    window.installEventFilter(&firstFrame);
    window.show();
    return app.exec();
}
