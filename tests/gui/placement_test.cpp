// Centring and the drag release, as plain arithmetic in twips.

#include <QTest>

#include "ui/placement.h"

using namespace vorlix;

// Checks the window placement arithmetic without opening a window. The slots come in pairs: Qt
// Test runs the _data slot first to fill a table, then calls its namesake once per row, where
// QFETCH picks the row's values by column name and type. The expected numbers hold for a form of
// 8600 by 5500 twips and 15 twips to the pixel, so a change to either means working them out
// again.
class PlacementTest : public QObject {
    Q_OBJECT

  private slots:
    void centring_data() {
        QTest::addColumn<float>("screenW");
        QTest::addColumn<float>("screenH");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        // Half of what the form leaves free on each axis: (15360 - 8600) / 2 = 3380 and (11520 -
        // 5500) / 2 = 3010.
        QTest::newRow("1024x768") << 15360.0f << 11520.0f << 3380.0f << 3010.0f;
        QTest::newRow("odd pixels, no rounding") << 15345.0f << 11505.0f << 3372.5f << 3002.5f;
        // A negative result is kept, not raised to 0: (7680 - 8600) / 2 = -460, so the form
        // overhangs both sides equally.
        QTest::newRow("smaller than the window") << 7680.0f << 4500.0f << -460.0f << -500.0f;
    }
    void centring() {
        QFETCH(float, screenW);
        QFETCH(float, screenH);
        QFETCH(float, left);
        QFETCH(float, top);
        TwipsPoint p = centredPosition(screenW, screenH, kFormWidth, kFormHeight);
        QCOMPARE(p.x, left);
        QCOMPARE(p.y, top);
    }

    void dragRelease_data() {
        QTest::addColumn<float>("screenW");
        QTest::addColumn<float>("screenH");
        QTest::addColumn<float>("startX");
        QTest::addColumn<float>("startY");
        QTest::addColumn<float>("pressX");
        QTest::addColumn<float>("pressY");
        QTest::addColumn<float>("releaseX");
        QTest::addColumn<float>("releaseY");
        QTest::addColumn<float>("endX");
        QTest::addColumn<float>("endY");
        const float W = 15360, H = 11520; // 1024 x 768 pixels
        QTest::newRow("same point")
            << W << H << 1000.f << 2000.f << 300.f << 300.f << 300.f << 300.f << 1000.f << 2000.f;
        QTest::newRow("moves by the travel")
            << W << H << 1000.f << 2000.f << 300.f << 300.f << 450.f << 150.f << 1150.f << 1850.f;
        // The travel counts in full even when the release point lies outside the form: 1000 +
        // (-600 - 300) = 100 and 2000 + (1300 - 300) = 3000.
        QTest::newRow("release outside the window")
            << W << H << 1000.f << 2000.f << 300.f << 300.f << -600.f << 1300.f << 100.f << 3000.f;
        QTest::newRow("past the left edge")
            << W << H << 100.f << 2000.f << 500.f << 500.f << 200.f << 500.f << 0.f << 2000.f;
        QTest::newRow("past the top edge")
            << W << H << 1000.f << 100.f << 500.f << 500.f << 500.f << 300.f << 1000.f << 0.f;
        // The largest left is screen less form, 15360 - 8600 = 6760. Here 6000 + 900 = 6900 is
        // pulled back to it.
        QTest::newRow("past the right edge")
            << W << H << 6000.f << 2000.f << 100.f << 100.f << 1000.f << 100.f << 6760.f << 2000.f;
        QTest::newRow("past the bottom edge")
            << W << H << 1000.f << 5000.f << 100.f << 100.f << 100.f << 1500.f << 1000.f << 6020.f;
        QTest::newRow("past two edges")
            << W << H << 6000.f << 5000.f << 100.f << 100.f << 2000.f << 2000.f << 6760.f << 6020.f;
        QTest::newRow("ends exactly on the right and bottom edges")
            << W << H << 6000.f << 5000.f << 0.f << 0.f << 760.f << 1020.f << 6760.f << 6020.f;
        QTest::newRow("on the edges, not moved")
            << W << H << 6760.f << 6020.f << 10.f << 10.f << 10.f << 10.f << 6760.f << 6020.f;
        // One step above 6760 in single precision: the sum rounds to 15360.
        QTest::newRow("sum rounded to single precision")
            << W << H << 6760.00048828125f << 0.f << 0.f << 0.f << 0.f << 0.f << 6760.00048828125f
            << 0.f;
        // The limits apply even without any travel, so a click alone brings a lost window back:
        // -5000 becomes 0 and 20000 becomes 11520 - 5500 = 6020.
        QTest::newRow("stored off screen comes back")
            << W << H << -5000.f << 20000.f << 0.f << 0.f << 0.f << 0.f << 0.f << 6020.f;
        // Narrower and lower than the window: the right and bottom tests win.
        QTest::newRow("wider than the screen")
            << 7500.f << 4500.f << 100.f << 100.f << 0.f << 0.f << 0.f << 0.f << -1100.f << -1000.f;
        // This row fixes the order of the tests. The left test lifts -3000 to 0, then the right
        // test sees 0 + 8600 > 7500 and gives -1100. With the right test first, -3000 would pass
        // it and end at 0.
        QTest::newRow("wider, dragged left") << 7500.f << 4500.f << -3000.f << -3000.f << 0.f << 0.f
                                             << 0.f << 0.f << -1100.f << -1000.f;
    }
    void dragRelease() {
        QFETCH(float, screenW);
        QFETCH(float, screenH);
        QFETCH(float, startX);
        QFETCH(float, startY);
        QFETCH(float, pressX);
        QFETCH(float, pressY);
        QFETCH(float, releaseX);
        QFETCH(float, releaseY);
        QFETCH(float, endX);
        QFETCH(float, endY);
        TwipsPoint p = dragReleasePosition({startX, startY}, kFormWidth, kFormHeight, screenW,
                                           screenH, {pressX, pressY}, {releaseX, releaseY});
        // QCOMPARE allows floats a small relative difference, but an expected 0 is met by exactly
        // 0 alone.
        QCOMPARE(p.x, endX);
        QCOMPARE(p.y, endY);
    }

    void pixels_data() {
        QTest::addColumn<float>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("whole") << 8600.0f << 573;          // 573.33
        QTest::newRow("to the nearest") << 3372.5f << 225; // 224.83
        QTest::newRow("negative") << -1100.0f << -73;
        // Limited before it becomes an int, because converting a float beyond int's range is
        // undefined.
        QTest::newRow("huge") << 3e30f << 16777215;
        QTest::newRow("huge negative") << -3e30f << -16777215;
    }
    void pixels() {
        QFETCH(float, twips);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips), pixels);
        // The way back does not restore the fraction: 8600 twips give 573 pixels, and 573 * 15 is
        // 8595.
        QCOMPARE(pixelsToTwips(573), 8595.0f);
    }
};

QTEST_APPLESS_MAIN(PlacementTest)
#include "placement_test.moc"
