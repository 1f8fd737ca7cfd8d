// The window opening a large bank, as bench/window.sh measures it: the file
// dialog answers with the bank at once ("Return in the dialog"), and the
// window is asked to repaint every 5 ms throughout, so that the time between
// two paints is the time the window could not paint. Prints, per opening, the
// milliseconds from the dialog's return to the first paint of the filled
// contents list and the longest stretch without a paint from the click to
// then. Built only for bench/window.sh.
//   vorlix-bench-window BANK_A BANK_B ROUNDS
// Opens A, B, A, ... so that every opening also deletes the previous bank's
// sounds; the first opening (into an empty temp folder) is not counted.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <cstdio>

#include "ui/controls.h"
#include "ui/main_window.h"
#include "ui/platform.h"

namespace {

class Boxes final : public vorlix::ui::MessageBoxes {
  public:
    void show(QWidget*, const QString& text, const QString& title) override {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
    }
};

class Dialogs final : public vorlix::ui::FileDialogs {
  public:
    QString next;
    QElapsedTimer* clock = nullptr;
    qint64 returnedAt = -1;
    bool showOpen(QWidget*, vorlix::ui::OpenFileDialog& d) override {
        d.FileName = next;
        d.FileTitle = QFileInfo(next).fileName();
        returnedAt = clock->nsecsElapsed();
        return true;
    }
};

// Paint times of the window, and of the contents list once it is filled.
class Paints final : public QObject {
  public:
    QElapsedTimer* clock = nullptr;
    QObject* list = nullptr;
    bool watching = false;
    qint64 last = 0, longest = 0, listShownAt = -1;
    bool listFilled = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watching) {
            const qint64 now = clock->nsecsElapsed();
            if (watched == list && listFilled && listShownAt < 0) listShownAt = now;
            longest = std::max(longest, now - last);
            last = now;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vorlix-bench-window BANK_A BANK_B ROUNDS\n");
        return 2;
    }
    const QString banks[2] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const int rounds = std::atoi(argv[3]);

    QElapsedTimer clock;
    clock.start();
    Boxes boxes;
    Dialogs dialogs;
    dialogs.clock = &clock;
    vorlix::ui::MainWindow window(vorlix::ui::Platform{&boxes, &dialogs});
    if (!window.loaded()) return 1;
    Paints paints;
    paints.clock = &clock;
    paints.list = window.File1->viewport();
    window.installEventFilter(&paints);
    window.File1->viewport()->installEventFilter(&paints);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&window] { window.update(); });
    tick.start(5);
    window.show();

    int round = 0;
    std::function<void()> open = [&] {
        dialogs.next = banks[round % 2];
        paints.listFilled = false;
        paints.listShownAt = -1;
        paints.longest = 0;
        paints.last = clock.nsecsElapsed();
        paints.watching = true;
        window.Command1_Click();
        paints.listFilled = window.File1->count() > 0;
        // The list counts as shown at its next paint.
        QTimer::singleShot(0, &window, [&] {
            auto* wait = new QTimer(&window);
            QObject::connect(wait, &QTimer::timeout, &window, [&, wait] {
                if (paints.listShownAt < 0) return;
                wait->deleteLater();
                paints.watching = false;
                if (round > 0)
                    std::printf("%d %.1f %.1f %d\n", round,
                                (paints.listShownAt - dialogs.returnedAt) / 1e6,
                                paints.longest / 1e6, window.File1->count());
                std::fflush(stdout);
                if (++round > rounds) {
                    QApplication::quit();
                    return;
                }
                QTimer::singleShot(200, &window, open);
            });
            wait->start(1);
        });
    };
    QTimer::singleShot(300, &window, open);
    return app.exec();
}
