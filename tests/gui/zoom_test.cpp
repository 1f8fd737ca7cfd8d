// The window larger by keys: Ctrl+Plus, Ctrl+Minus and Ctrl+0 scale every
// control and picture from 1x to 3x, the pictures without a blended pixel,
// and the zoom comes back at the next start.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "app/settings.h"
#include "gui_support.h"
#include "ui/controls.h"
#include "ui/zoom.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// Its window shown and active, so that keys reach it.
struct Zoomed : StoredSession {
    Zoomed() : StoredSession(QStringLiteral("/Vorlix.ini")) {}
    // Shows the window after the base has opened it, then waits for it to become active. When it
    // doesn't, there is just a warning and the test goes on, so a later failure about keys may
    // begin here.
    ui::MainWindow& open() {
        ui::MainWindow& w = StoredSession::open();
        w.show();
        if (!QTest::qWaitForWindowActive(&w)) qWarning("the window is not active");
        return w;
    }
    void close() { closeWindow(); }
};

// The target is looked up anew for each press: the widget with the focus, or the window itself
// when nothing has it. One press is one zoom step.
void press(ui::MainWindow& w, QKeyCombination key, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, key.key(),
                        key.keyboardModifiers());
}

// The distinct pixel values of a picture, so that two pictures of different sizes can be compared
// by their colours alone.
QSet<QRgb> colours(const QImage& img) {
    QSet<QRgb> c;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            c.insert(img.pixel(x, y));
    return c;
}

} // namespace

class ZoomTest : public QObject {
    Q_OBJECT
  private slots:
    void storedAndDesktopZoom_data() {
        QTest::addColumn<QString>("text");
        // Zero can stand for "no value" because each usable zoom in the table is at least 1.
        QTest::addColumn<double>("zoom"); // 0: not usable
        QTest::newRow("one and a half") << "1.5" << 1.5;
        QTest::newRow("whole") << "3" << 3.0;
        QTest::newRow("blanks around") << " 2.25 " << 2.25;
        // A number between two steps goes to the nearest quarter: 1.3 lies 0.05 from 1.25 and 0.2
        // from 1.5.
        QTest::newRow("between steps") << "1.3" << 1.25;
        QTest::newRow("comma") << "1,5" << 0.0;
        QTest::newRow("below 1x") << "0.5" << 0.0;
        QTest::newRow("above 3x") << "3.5" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("word") << "big" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void storedAndDesktopZoom() {
        QFETCH(QString, text);
        QFETCH(double, zoom);
        const std::optional<double> got = ui::parseZoom(text);
        QCOMPARE(got.has_value(), zoom != 0.0);
        if (got) {
            QCOMPARE(*got, zoom);
            QCOMPARE(ui::parseZoom(ui::zoomText(*got)), got); // stored as read back
        }
    }

    void desktopScale() {
        // The zoom is the dpi over 96, so 120 gives 1.25. The last two rows are held at the ends:
        // 72 would give 0.75 and 600 would give 6.25.
        QCOMPARE(ui::zoomForDpi(96), 1.0);
        QCOMPARE(ui::zoomForDpi(120), 1.25);
        QCOMPARE(ui::zoomForDpi(144), 1.5);
        QCOMPARE(ui::zoomForDpi(192), 2.0);
        QCOMPARE(ui::zoomForDpi(72), 1.0);
        QCOMPARE(ui::zoomForDpi(600), 3.0);
    }

    // Every control, face and picture at twice the size, the pictures made
    // of blocks of their own pixels; held at 3x and at 1x.
    void keysScaleTheWholeWindow() {
        Zoomed z;
        ui::MainWindow& w = z.open();
        QCOMPARE(ui::zoomOf(w), 1.0);
        // Each later size is worked out from this one and not from the size before it, so rounding
        // cannot add up over the steps.
        const QSize base = w.size();
        QList<QWidget*> controls{w.Command1,     w.Text1,         w.File1,     w.CreateRTS,
                                 w.Text2,        w.SoundNames,    w.Command4,  w.Command2,
                                 w.LocateVocWav, w.WVFilename,    w.AddVocWav, w.Quit,
                                 w.Label1,       w.ImageSndRec[1]};
        // Both lists run parallel to controls: entry i belongs to controls[i].
        QList<QRect> at1;
        QList<int> fonts1;
        for (QWidget* c : controls) {
            at1 << c->geometry();
            fonts1 << c->font().pixelSize();
        }
        const QImage background1 = w.BackGround->pixmap().toImage();
        const QImage switch1 = w.ImageSndRec[1]->pixmap().toImage();

        // Four steps of 0.25 lead from 1x to 2x.
        press(w, Qt::CTRL | Qt::Key_Plus, 4);
        QCOMPARE(ui::zoomOf(w), 2.0);
        QCOMPARE(w.size(), base * 2);
        QCOMPARE(w.BackGround->geometry(), QRect(QPoint(0, 0), base * 2));
        for (int i = 0; i < controls.size(); ++i) {
            const QRect r = controls[i]->geometry();
            const QRect want(at1[i].topLeft() * 2, at1[i].size() * 2);
            // One pixel of play on each side, since a place rounded at 2x need not be the exact
            // double of the same place rounded at 1x.
            QVERIFY2(std::abs(r.left() - want.left()) <= 1 && std::abs(r.top() - want.top()) <= 1 &&
                         std::abs(r.width() - want.width()) <= 1 &&
                         std::abs(r.height() - want.height()) <= 1,
                     qPrintable(controls[i]->objectName()));
            // pixelSize() is -1 for a font set in points, and such a font has no pixel size to
            // double.
            if (fonts1[i] > 0) QCOMPARE(controls[i]->font().pixelSize(), fonts1[i] * 2);
        }
        const QImage background2 = w.BackGround->pixmap().toImage();
        QCOMPARE(background2.size(), background1.size() * 2);
        const QImage switch2 = w.ImageSndRec[1]->pixmap().toImage();
        QCOMPARE(w.ImageSndRec[1]->size(), switch1.size() * 2);
        // Each pixel at 1x must fill a 2 by 2 block at 2x. d counts through the block: d % 2 is
        // the column and d / 2 the row, so 3 is its lower right pixel.
        for (const auto& [one, two] : {std::pair{background1, background2}, {switch1, switch2}})
            for (int y = 0; y < one.height(); ++y)
                for (int x = 0; x < one.width(); ++x)
                    for (int d : {0, 1, 2, 3})
                        if (two.pixel(2 * x + d % 2, 2 * y + d / 2) != one.pixel(x, y))
                            QFAIL(qPrintable(QStringLiteral("blurred at %1, %2").arg(x).arg(y)));

        // Between whole steps no colour is made up either.
        press(w, Qt::CTRL | Qt::Key_Minus, 3);
        QCOMPARE(ui::zoomOf(w), 1.25);
        QCOMPARE(w.size(), QSize(qRound(base.width() * 1.25), qRound(base.height() * 1.25)));
        // Colours may drop out at 1.25x, but one that the 1x picture lacks would stay in the set
        // and fail the test.
        QVERIFY(colours(w.BackGround->pixmap().toImage()).subtract(colours(background1)).isEmpty());

        // Seven steps lead from 1.25 to 3, so the other five must change nothing. On the way back
        // eight of the twelve are used up at 1x.
        press(w, Qt::CTRL | Qt::Key_Plus, 12);
        QCOMPARE(ui::zoomOf(w), 3.0);
        QCOMPARE(w.size(), base * 3);
        press(w, Qt::CTRL | Qt::Key_Minus, 12);
        QCOMPARE(ui::zoomOf(w), 1.0);
        QCOMPARE(w.size(), base);
        // Compared exactly this time: going up and down again must leave no rounding behind in a
        // control's place.
        for (int i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), at1[i]);
        // Ctrl+0: the desktop's own scale, 1x on this 96-dpi screen.
        press(w, Qt::CTRL | Qt::Key_Equal, 2);
        // Ctrl and the equals key zoom in as well, here by two steps.
        QCOMPARE(ui::zoomOf(w), 1.5);
        press(w, Qt::CTRL | Qt::Key_0);
        QCOMPARE(ui::zoomOf(w), 1.0);
    }

    void zoomIsRemembered() {
        Zoomed z;
        ui::MainWindow& w = z.open();
        const QSize base = w.size();
        // The settings file is looked at after the window has closed, here and in the rounds
        // below.
        z.close();
        // Not zoomed: nothing written for it.
        QVERIFY(!fileText(z.path).contains(QLatin1String("Zoom")));

        press(z.open(), Qt::CTRL | Qt::Key_Plus, 2);
        z.close();
        QVERIFY2(fileText(z.path).contains(QLatin1String("Zoom=1.5")),
                 qPrintable(fileText(z.path)));
        ui::MainWindow& again = z.open();
        QCOMPARE(ui::zoomOf(again), 1.5);
        QCOMPARE(again.size(), QSize(qRound(base.width() * 1.5), qRound(base.height() * 1.5)));
        z.close();

        // A value it cannot use: the desktop's scale, and the value left as it is.
        SettingsStore st(z.path);
        // Written while no window is open, and synced before the next one opens, so that the new
        // window reads this text.
        st.write(QStringLiteral("Zoom"), QStringLiteral("huge"));
        QVERIFY(st.sync());
        QCOMPARE(ui::zoomOf(z.open()), 1.0);
        z.close();
        // The text must outlast a whole opening and closing, not just the reading.
        QVERIFY(fileText(z.path).contains(QLatin1String("Zoom=huge")));
    }
};

QTEST_MAIN(ZoomTest)
#include "zoom_test.moc"
