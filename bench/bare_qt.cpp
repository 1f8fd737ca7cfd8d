// The floor for any Qt Widgets program: a window with one button, quit as
// soon as its first frame is painted, saying when on standard error, as vorlix
// does under VORLIX_EXIT_AFTER_FIRST_FRAME=1. Built only for bench/startup.sh.

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class FirstFrameQuit final : public QObject {
public:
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
    QWidget window;
    window.setFixedSize(573, 367);
    QPushButton button(QStringLiteral("Quit!"), &window);
    button.move(190, 216);
    QObject::connect(&button, &QPushButton::clicked, &app, &QApplication::quit);
    FirstFrameQuit firstFrame;
    window.installEventFilter(&firstFrame);
    window.show();
    return app.exec();
}
