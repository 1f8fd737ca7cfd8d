#include "base/held_work.h"

#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace vorlix {

namespace {

ProgressSignMaker& signMaker() {
    static ProgressSignMaker make;
    return make;
}

int holds = 0;

bool isInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// For the length of one wait: the hourglass, the user's input held back and,
// when asked, closes and quitting put off. Input is dropped here, whether the
// window system queued it or it came directly (drops, synthesized events): a
// loop that only deferred it would hand the clicks made meanwhile to the
// window afterwards, a Quit! and then a "Locate RTS..." opening a dialog on a
// window that has shut down. A box that opens meanwhile (a player reporting
// its failure) takes input and closes as boxes do, or it could never be
// answered.
class InputHold final : public QObject {
  public:
    explicit InputHold(bool holdClose)
        : holdClose_(holdClose), modalAtStart_(QGuiApplication::modalWindow()) {
        ++holds;
        if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        signTimer_.setSingleShot(true);
        connect(&signTimer_, &QTimer::timeout, this, [this] {
            if (signMaker()) sign_ = signMaker()();
        });
        signTimer_.start(kProgressSignAfterMs);
    }
    ~InputHold() override {
        signTimer_.stop();
        sign_.reset();
        QGuiApplication::restoreOverrideCursor();
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
        --holds;
        // Once the handler that waited has run to its end.
        for (const QPointer<QObject>& o : closes_)
            if (o) QMetaObject::invokeMethod(o, "close", Qt::QueuedConnection);
        if (quit_)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool input = isInput(e->type());
        const bool quit = e->type() == QEvent::Quit && watched == QCoreApplication::instance();
        // Top-level widgets hear of a close after their window; held there,
        // where a close turned down is turned down cleanly.
        const bool close = e->type() == QEvent::Close && watched->isWidgetType();
        if (!input && !(holdClose_ && (quit || close))) return false;
        if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != modalAtStart_)
            return false;
        if (quit) {
            quit_ = true; // quitting would close the windows first
        } else if (close) {
            e->ignore();
            if (!closes_.contains(watched)) closes_.push_back(watched);
        }
        return true;
    }

  private:
    bool holdClose_;
    bool quit_ = false;
    QPointer<QWindow> modalAtStart_;
    QTimer signTimer_;
    std::unique_ptr<ProgressSign> sign_;
    QList<QPointer<QObject>> closes_;
};

} // namespace

void setProgressSignMaker(ProgressSignMaker make) {
    signMaker() = std::move(make);
}

bool holdingInput() {
    return holds > 0;
}

void execHeld(QEventLoop& loop, bool holdClose) {
    InputHold hold(holdClose);
    loop.exec();
}

void runHeldThread(const std::function<void()>& work) {
    QEventLoop loop;
    QObject waker; // on this thread: the worker's "done" reaches the loop through it
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &waker, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // A loop ended early (the program quits) leaves the rest to the join.
    execHeld(loop, true);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace vorlix
