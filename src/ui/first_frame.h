#pragma once
// A developer aid shared by vorlix and the bare window of the start-up bench:
// quits once the watched window has painted for the first time, saying when
// on standard error. The 0-ms timer lets that frame finish first.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace vorlix {

class FirstFrameQuit final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(
                    stderr, "first frame at %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    bool done_ = false;
};

} // namespace vorlix
