// POSIX only: the bank is made sparse with a seek past its end.
// Long work keeps the window painting: opening a large bank (deleting the old
// sounds, extracting, checking them) lets the event loop run, with the user's
// input held back, a close put off until the work is done, the hourglass, and
// a busy bar once the work lasts a second.

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "base/held_work.h"
#include "gui_support.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

constexpr std::uint32_t kSoundBytes = 60u << 20;

// Ten VOC entries of 60 MB, named prefix0..prefix9, holes but for their
// first bytes: 600 MB to extract, next to nothing on disk.
QString writeLargeBank(const QString& path, const std::string& prefix) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    const std::uint32_t dir = 12 + 10 * kSoundBytes;
    f.write(QByteArray::fromStdString("IWAD" + le32(12) + le32(dir)));
    std::string entries = le32(0) + le32(0) + std::string("REMOSTRT", 8);
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t at = 12 + static_cast<std::uint32_t>(i) * kSoundBytes;
        f.seek(at);
        f.write("Creative Voice File\x1A");
        std::string name = prefix + std::to_string(i);
        name.resize(8, '\0');
        entries += le32(at) + le32(kSoundBytes) + name;
    }
    entries += le32(0) + le32(0) + std::string("REMOSTOP", 8);
    f.seek(dir);
    f.write(QByteArray::fromStdString(entries));
    return path;
}

// Calls tick every few milliseconds from the event loop and asks the window
// to repaint each time; counts the paints that follow.
class Ticker : public QObject {
  public:
    Ticker(QWidget& w, std::function<void()> tick) : w_(w), tick_(std::move(tick)) {
        w.installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] {
            tick_();
            w_.update();
        });
        timer_.start(5);
        since_.start();
    }
    int paints = 0;
    qint64 longestGapMs = 0; // between two paints
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            longestGapMs = std::max(longestGapMs, since_.restart());
        }
        return false;
    }
    void restart() {
        paints = 0;
        longestGapMs = 0;
        since_.restart();
    }

  private:
    QWidget& w_;
    std::function<void()> tick_;
    QTimer timer_;
    QElapsedTimer since_;
};

bool startsWith(const QListWidget* list, const QString& prefix) {
    return list->count() > 0 && list->item(0)->text().startsWith(prefix);
}

} // namespace

class HeldWork : public QObject {
    Q_OBJECT
  private slots:
    void openingALargeBankKeepsPainting();
    void closeDuringExtractionWaitsForIt();
    void progressSignAfterASecond();
    void boxOpenedMeanwhileTakesInput();
    void failureReachesTheCaller();
};

// The old sounds deleted, the new ones extracted and checked: the event loop
// runs through each step, input does not reach the window, and what the
// window shows at the end is what opening a bank always shows.
void HeldWork::openingALargeBankKeepsPainting() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString first = writeLargeBank(s.banks() + "/First.rts", "A");
    const QString second = writeLargeBank(s.banks() + "/Second.rts", "B");
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    bool opening = false, poked = false;
    int deleting = 0, extracting = 0, checking = 0;
    Qt::CursorShape pointer = Qt::BitmapCursor;
    Ticker ticker(w, [&] {
        if (!opening) return;
        const bool dialogShown = s.script.dialogs.size() == 2;
        if (!dialogShown)
            ++deleting;
        else if (startsWith(w.File1, "A"))
            ++extracting;
        else if (startsWith(w.File1, "B"))
            ++checking;
        if (dialogShown && !poked) {
            poked = true;
            pointer = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                        : Qt::BitmapCursor;
            QTest::mouseClick(w.ImageSndRec[1], Qt::LeftButton);
            QTest::keyClick(w.LocateVocWav, Qt::Key_Space);
            QTest::keyClick(w.Text2, Qt::Key_X);
        }
    });

    s.script.choose(first);
    w.Command1_Click();
    QCOMPARE(w.File1->count(), 10);

    s.script.choose(second);
    ticker.restart();
    opening = true;
    QElapsedTimer took;
    took.start();
    w.Command1_Click();
    opening = false;
    qInfo("opening took %lld ms; %d paints, the longest gap %lld ms; ticks: %d deleting, %d "
          "extracting, %d checking",
          took.elapsed(), ticker.paints, ticker.longestGapMs, deleting, extracting, checking);

    QVERIFY2(deleting > 0, "the event loop did not run while the old sounds were deleted");
    QVERIFY2(extracting > 0, "the event loop did not run while the bank was extracted");
    QVERIFY(ticker.paints > 0);
    QVERIFY(poked);
    QCOMPARE(pointer, Qt::WaitCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // as before the opening
    // None of the input reached a control.
    QCOMPARE(w.session().modes.soundRecorder, std::string("1"));
    QCOMPARE(s.script.dialogs.size(), std::size_t(2));
    QCOMPARE(w.Text2->text(), QStringLiteral("MyCool.rts"));
    // What any opening shows.
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(w.Text1->text(), QStringLiteral("Second.rts"));
    QCOMPARE(w.File1->count(), 10);
    QVERIFY(startsWith(w.File1, "B0"));
    QVERIFY(w.Command4->isEnabled());
    for (const QString& f : filesIn(s.temp()))
        QVERIFY2(!f.startsWith('A'), qPrintable(f));
    QCOMPARE(QFileInfo(s.temp() + "B9      .voc").size(), qint64(kSoundBytes));
    QCOMPARE(w.contents().size(), std::size_t(10));
    QCOMPARE(w.contents()[9].fileName, std::string("B9      .voc"));
}

// A close asked for while the bank is extracted waits until the opening is
// over: the window stays, the sounds are all written, and then shut-down
// runs as always and empties the temp folder.
void HeldWork::closeDuringExtractionWaitsForIt() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s.script.choose(writeLargeBank(s.banks() + "/Big.rts", "C"));
    bool opening = false, asked = false, goneMeanwhile = false;
    Ticker ticker(w, [&] {
        if (!opening || s.script.dialogs.empty()) return;
        if (!asked) {
            asked = true;
            w.close();
        } else if (!w.isVisible()) {
            goneMeanwhile = true;
        }
    });
    opening = true;
    w.Command1_Click();
    opening = false;
    QVERIFY(asked);
    QVERIFY2(!goneMeanwhile, "the window closed before the bank was extracted");
    QCOMPARE(w.File1->count(), 10);
    QVERIFY(s.script.boxes.empty());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    QCOMPARE(filesBesidesLock(s.temp()), QStringList());
}

// Work that passes a second shows a busy bar over the help line, with the
// hourglass; shorter work shows none. Both go when the work ends.
void HeldWork::progressSignAfterASecond() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto bar = [&w] { return w.findChild<QProgressBar*>(QStringLiteral("ProgressSign")); };
    for (const int ms : {300, 1500}) {
        bool seen = false;
        Qt::CursorShape pointer = Qt::BitmapCursor;
        Ticker ticker(w, [&] {
            if (QProgressBar* b = bar(); b && b->isVisible()) seen = true;
            if (QGuiApplication::overrideCursor())
                pointer = QGuiApplication::overrideCursor()->shape();
        });
        runHeld([ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
        QCOMPARE(seen, ms > 1000);
        QCOMPARE(pointer, Qt::WaitCursor);
        QCOMPARE(bar(), nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
}

// A box that some report opens while work is held (a player that failed) can
// be answered: otherwise the work could never end.
void HeldWork::boxOpenedMeanwhileTakesInput() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    int answer = -1;
    QTimer::singleShot(20, &w, [&] {
        QDialog box(&w);
        QTimer::singleShot(50, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
        // The key never came: hidden, as a close would be held too.
        QTimer::singleShot(3000, &box, [&box] {
            box.setResult(7);
            box.hide();
        });
        answer = box.exec();
    });
    runHeld([] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
    QCOMPARE(answer, int(QDialog::Rejected));
}

void HeldWork::failureReachesTheCaller() {
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runHeld([]() -> int { throw std::runtime_error("no"); }));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(HeldWork)
#include "held_work_test.moc"
