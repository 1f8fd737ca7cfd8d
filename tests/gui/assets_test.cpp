// The committed pictures: exact file formats, and art that lines up with the
// controls that will sit on it.

#include <QFile>
#include <QImage>
#include <QRect>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cstdint>

#include "ui/layout.h"
#include "ui/resources.h"

using namespace vorlix::ui::layout;

namespace {

// VORLIX_SOURCE_DIR is joined to "/assets/" as adjacent string literals, so the paths lead into
// the source tree and not to the resources built into the program.
QString assetPath(const char* name) {
    return QStringLiteral(VORLIX_SOURCE_DIR "/assets/") + QLatin1String(name);
}

// A file that cannot be opened comes back as an empty array, not as an error. Callers that index
// into the result compare its size first, so a missing file stops them before a read past the end.
QByteArray readAsset(const char* name) {
    QFile f(assetPath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The casts to unsigned matter where char is signed: a byte of 0x80 or more would otherwise spread
// its sign bit over the higher byte. The bytes 3D 02 give 61 + 512 = 573. Nothing here checks that
// at + 1 lies inside the array.
std::uint32_t le16(const QByteArray& b, int at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
// Low half first: 212470 is stored as 15862 in the first two bytes and 3 in the next two, and
// 15862 + 3 * 65536 gives it back.
std::uint32_t le32(const QByteArray& b, int at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// A control's place in pixels.
QRect px(const Control& c) {
    using vorlix::ui::twips;
    return {twips(c.left), twips(c.top), twips(c.width), twips(c.height)};
}

// Both ratios are strict, so (100, 50, 20) is not red while (100, 49, 20) is. The floor of 80
// keeps out near-black pixels such as (10, 2, 2), which would pass on ratio alone.
bool redDominant(QRgb c) {
    return qRed(c) >= 80 && qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c);
}

// The area must be non-empty and lie within the picture; neither is checked. QRect's right() and
// bottom() name the last pixel inside, hence <= in both loops.
double redShare(const QImage& img, const QRect& r) {
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            red += redDominant(img.pixel(x, y)) ? 1 : 0;
    // Without the cast this would be an integer division, giving 0 for an area that is only partly
    // red.
    return static_cast<double>(red) / (r.width() * r.height());
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. The class has no data members, so the tests load their own pictures and do not
// depend on order. A failed QCOMPARE or QVERIFY returns from its slot, which is why size and null
// checks stand ahead of the reads that need them.
class AssetsTest : public QObject {
    Q_OBJECT

  private slots:
    void bitmapFormat_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bytes");
        // The byte count follows from the size: rows are padded to a multiple of 4, so 573 becomes
        // 576, and 576 * 367 + 1078 bytes of headers and palette = 212470. For the switches it is
        // 68 * 41 + 1078 = 3866. A picture of a new size needs this count worked out again.
        QTest::newRow("background") << "background.bmp" << 573 << 367 << 212470;
        QTest::newRow("switch off") << "switch_off.bmp" << 67 << 41 << 3866;
        QTest::newRow("switch on") << "switch_on.bmp" << 67 << 41 << 3866;
    }

    void bitmapFormat() {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bytes);
        const QByteArray b = readAsset(file.toLatin1().constData());
        // Has to come first: the header reads below index up to byte 49 with no check of their
        // own.
        QCOMPARE(b.size(), bytes);
        QCOMPARE(b.left(2), QByteArray("BM"));
        QCOMPARE(le32(b, 2), static_cast<std::uint32_t>(bytes));
        QCOMPARE(le32(b, 10), 14u + 40u + 256u * 4u); // pixels follow a full 256-entry palette
        QCOMPARE(le32(b, 14), 40u);
        QCOMPARE(le32(b, 18), static_cast<std::uint32_t>(width));
        QCOMPARE(le32(b, 22), static_cast<std::uint32_t>(height)); // positive: bottom-up rows
        // One plane, then 8 bits a pixel, which is what makes a pixel an index into the palette.
        QCOMPARE(le16(b, 26), 1u);
        QCOMPARE(le16(b, 28), 8u);
        QCOMPARE(le32(b, 30), 0u); // uncompressed
        // The header's count of colours used. At 8 bits a pixel, 0 stands for the full 256, so
        // both spellings describe the same palette.
        const std::uint32_t used = le32(b, 46);
        QVERIFY(used == 0 || used == 256);

        // Qt reads it back as the indexed picture it is.
        const QImage img(assetPath(file.toLatin1().constData()));
        QCOMPARE(img.size(), QSize(width, height));
        QCOMPARE(img.format(), QImage::Format_Indexed8);
        QCOMPARE(img.colorCount(), 256);
    }

    void iconFormat() {
        const QByteArray b = readAsset("vorlix.ico");
        QCOMPARE(b.size(), 766);
        QCOMPARE(le16(b, 0), 0u);
        QCOMPARE(le16(b, 2), 1u); // an icon, not a cursor
        QCOMPARE(le16(b, 4), 1u); // one image
        QCOMPARE(static_cast<std::uint8_t>(b[6]), 32);
        QCOMPARE(static_cast<std::uint8_t>(b[7]), 32);
        QCOMPARE(static_cast<std::uint8_t>(b[8]), 16);
        QCOMPARE(le16(b, 10), 1u);
        QCOMPARE(le16(b, 12), 4u);
        // The directory takes 6 + 16 = 22 bytes, and the image fills the rest: a header of 40, a
        // palette of 16 * 4 = 64, colour rows of 32 * 32 / 2 = 512 and a mask of 32 * 32 / 8 =
        // 128, together 744.
        QCOMPARE(le32(b, 14), 766u - 22u);
        QCOMPARE(le32(b, 18), 22u);
        QCOMPARE(le32(b, 22), 40u);
        QCOMPARE(le32(b, 26), 32u);
        QCOMPARE(le32(b, 30), 64u); // colour rows plus mask rows
        QCOMPARE(le16(b, 36), 4u);
        QCOMPARE(le32(b, 38), 0u);
        // The AND mask, the last 128 bytes, is all clear: fully opaque.
        QCOMPARE(b.right(128), QByteArray(128, '\0'));

        const QImage img(assetPath("vorlix.ico"));
        QCOMPARE(img.size(), QSize(32, 32));
        // Navy emblem on white: white corners, and plenty of dark blue ink.
        QCOMPARE(img.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
        int ink = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = img.pixel(x, y);
                QCOMPARE(qAlpha(c), 255);
                // Blue must be dark and also lead the other channels: (0, 0, 128) counts, while
                // white fails the first test and black or dark grey fails the other two.
                if (qBlue(c) < 140 && qBlue(c) > qRed(c) + 30 && qBlue(c) > qGreen(c) + 20) ++ink;
            }
        QVERIFY2(ink > 150, qPrintable(QString::number(ink)));
    }

    void pngIcons_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("32") << "vorlix.png" << 32;
        QTest::newRow("256") << "vorlix-256.png" << 256;
        // These names are built from the size, 16 giving vorlix-16.png. The 32-pixel picture has
        // no number in its name, so it needs its own row above.
        for (const int size : {16, 24, 48, 64, 128})
            QTest::newRow(qPrintable(QString::number(size)))
                << QStringLiteral("vorlix-%1.png").arg(size) << size;
    }

    void pngIcons() {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QImage img(assetPath(file.toLatin1().constData()));
        QCOMPARE(img.size(), QSize(size, size));
        // Drawn at that size, not an empty square: white corners, navy ink.
        QCOMPARE(img.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
        int ink = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (qBlue(img.pixel(x, y)) < 140) ++ink;
        // The threshold grows with the area: more than 25 dark pixels at size 16, more than 6553
        // at size 256.
        QVERIFY2(ink > size * size / 10, qPrintable(QString::number(ink)));
    }

    // The scalable icon: well-formed SVG over the same 32-unit square, with
    // the emblem's ring, "V" and three waves.
    void svgIcon() {
        QXmlStreamReader xml(readAsset("vorlix.svg"));
        int paths = 0;
        QString viewBox;
        // atEnd() also turns true on a parse error, so broken XML ends the loop and is reported by
        // hasError() below. A missing file arrives as empty data and fails there too.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("svg"))
                viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
            if (xml.name() == QLatin1String("path")) {
                ++paths;
                QVERIFY(!xml.attributes().value(QLatin1String("d")).isEmpty());
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(viewBox, QStringLiteral("0 0 32 32"));
        QCOMPARE(paths, 5);
    }

    // Every visible control has its red block at its place; the WVFilename and
    // AddVocWav pair shares one.
    void redBlocksUnderControls_data() {
        QTest::addColumn<QRect>("block");
        for (const Control& c : {kFile1, kCommand1, kText1, kSoundNames, kText2, kCreateRTS,
                                 kCommand4, kQuit, kLocateVocWav, kCommand2})
            QTest::newRow(c.name) << px(c);
        // united() gives the smallest rectangle holding both controls, so any gap between them is
        // measured as part of the block.
        QTest::newRow("WVFilename+AddVocWav") << px(kWVFilename).united(px(kAddVocWav));
    }

    void redBlocksUnderControls() {
        QFETCH(QRect, block);
        const QImage img(assetPath("background.bmp"));
        QVERIFY(!img.isNull());
        // The whole place is red, worn paint aside ...
        const double inside = redShare(img, block);
        QVERIFY2(inside > 0.85, qPrintable(QString::number(inside)));
        // ... and the block ends there: the strip just above is bare metal.
        const QRect above(block.left(), block.top() - 3, block.width(), 2);
        QVERIFY2(redShare(img, above) < 0.05, qPrintable(QString::number(redShare(img, above))));
    }

    void noRedWhereNothingIsMounted_data() {
        QTest::addColumn<QRect>("area");
        QTest::newRow("Label1") << px(kLabel1);
        QTest::newRow("below the order list") << QRect(488, 268, 53, 17);
        QTest::newRow("ImageSndRec") << px(kImageSndRec);
        QTest::newRow("ImageVoc2Wav") << px(kImageVoc2Wav);
        QTest::newRow("between Command1 and Text1") << QRect(40, 53, 120, 5);
        QTest::newRow("between the columns") << QRect(176, 30, 10, 200);
    }

    void noRedWhereNothingIsMounted() {
        QFETCH(QRect, area);
        const QImage img(assetPath("background.bmp"));
        QVERIFY(!img.isNull());
        // No tolerance here: a single red pixel makes the share non-zero and fails the row.
        QCOMPARE(redShare(img, area), 0.0);
    }

    void helpLineIsPlainMetal() {
        // White text must read on it: a mid-to-dark grey, never near white, and
        // grey rather than coloured.
        const QImage img(assetPath("background.bmp"));
        const QRect label = px(kLabel1);
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x) {
                const QRgb c = img.pixel(x, y);
                QVERIFY2(qGray(c) < 170, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                // The spread between the strongest and weakest channel measures colour: (120, 110,
                // 100) spreads 20 and passes, (150, 110, 100) spreads 50 and fails.
                QVERIFY2(std::max({qRed(c), qGreen(c), qBlue(c)}) -
                                 std::min({qRed(c), qGreen(c), qBlue(c)}) <
                             40,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }

    void nearBlackOutsideTheRoundedFrame() {
        const QImage img(assetPath("background.bmp"));
        // The picture is 573 by 367, so 572 and 366 are its last column and row. The last two
        // points lie slightly inside opposite corners, so the black must reach further than the
        // corner pixel.
        for (QPoint p : {QPoint(0, 0), QPoint(572, 0), QPoint(0, 366), QPoint(572, 366),
                         QPoint(2, 1), QPoint(570, 365)}) {
            const QRgb c = img.pixel(p);
            QVERIFY2(std::max({qRed(c), qGreen(c), qBlue(c)}) < 32,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
        // The frame itself is metal, not black.
        QVERIFY(qGray(img.pixel(286, 3)) > 60);
    }

    // OFF: rocker at the OFF end, red lamp lit, green dark; ON the other way round.
    void switchStates_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << "switch_off.bmp" << false;
        QTest::newRow("on") << "switch_on.bmp" << true;
    }

    void switchStates() {
        QFETCH(QString, file);
        QFETCH(bool, on);
        const QImage img(assetPath(file.toLatin1().constData()));
        QVERIFY(!img.isNull());
        const QRgb green = img.pixel(12, 13), red = img.pixel(12, 27);
        const bool greenLit = qGreen(green) > 170 && qGreen(green) > qRed(green) + 40;
        const bool redLit = qRed(red) > 170 && qRed(red) > qGreen(red) + 80;
        // Lit needs more than 170 and dark less than 90, with a gap between them. A half-lit lamp
        // at 130 is neither, so it fails one of the comparisons below whichever way the switch
        // stands.
        const bool greenDark = std::max({qRed(green), qGreen(green), qBlue(green)}) < 90;
        const bool redDark = std::max({qRed(red), qGreen(red), qBlue(red)}) < 90;
        QCOMPARE(greenLit, on);
        QCOMPARE(greenDark, !on);
        QCOMPARE(redLit, !on);
        QCOMPARE(redDark, on);
        // The rocker is the light part of the dark slot.
        auto meanGray = [&img](const QRect& r) {
            int sum = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    sum += qGray(img.pixel(x, y));
            return sum / (r.width() * r.height());
        };
        // Two equal areas on the same rows, the OFF end on the left and the ON end on the right,
        // so their means compare directly.
        const int offEnd = meanGray(QRect(24, 11, 14, 8)), onEnd = meanGray(QRect(42, 11, 14, 8));
        const QString ends = QStringLiteral("%1 %2").arg(offEnd).arg(onEnd);
        if (on)
            QVERIFY2(onEnd > 90 && offEnd < 40, qPrintable(ends));
        else
            QVERIFY2(offEnd > 90 && onEnd < 40, qPrintable(ends));
        // Yellow shows in the striped ground at the corner.
        bool yellow = false;
        // The ground is striped, so one fixed pixel could fall on a dark stripe; ten along the row
        // are tried until a yellow one turns up.
        for (int x = 0; x < 10 && !yellow; ++x) {
            const QRgb c = img.pixel(x, 2);
            yellow = qRed(c) > 150 && qGreen(c) > 110 && qBlue(c) < 80;
        }
        QVERIFY(yellow);
    }

    void resourceFileListsEveryPicture() {
        const QByteArray qrc = readAsset("vorlix.qrc");
        // With this prefix a listed file is reached as ":/" plus its name, the form used for the
        // pictures in plainPixelsAreTheirPictures().
        QVERIFY(qrc.contains("prefix=\"/\""));
        for (const char* name : {"background.bmp", "switch_off.bmp", "switch_on.bmp", "vorlix.ico",
                                 "vorlix.png", "vorlix-256.png"}) {
            // A plain text search: an entry with an alias attribute or spaces inside the tag would
            // not match.
            QVERIFY2(qrc.contains(QByteArray("<file>") + name + "</file>"), name);
            QVERIFY2(QFile::exists(assetPath(name)), name);
        }
    }

    // The window shows the plain copies: each must be its picture, pixel for pixel.
    void plainPixelsAreTheirPictures_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("pixels");
        QTest::newRow("background") << "background.bmp"
                                    << "background.pixels";
        QTest::newRow("switch off") << "switch_off.bmp"
                                    << "switch_off.pixels";
        QTest::newRow("switch on") << "switch_on.bmp"
                                   << "switch_on.pixels";
        QTest::newRow("icon") << "vorlix.png"
                              << "vorlix.pixels";
        QTest::newRow("icon 256") << "vorlix-256.png"
                                  << "vorlix-256.pixels";
    }
    void plainPixelsAreTheirPictures() {
        QFETCH(QString, picture);
        QFETCH(QString, pixels);
        // Kept ahead of the lookups below, whose ":/" paths name built-in resources and not files
        // in the source tree.
        vorlix::ui::initResources();
        const QImage drawn = QImage(QStringLiteral(":/") + picture);
        QVERIFY(!drawn.isNull());
        const QImage stored = vorlix::ui::storedImage(QStringLiteral(":/") + pixels);
        QCOMPARE(stored.format(), QImage::Format_RGB32);
        // The bitmaps load as palette indices, so the picture is converted to RGB32 first and the
        // comparison is between colours.
        QCOMPARE(stored, drawn.convertToFormat(QImage::Format_RGB32));
    }

    void plainPixelsOfAnyOtherShapeAreRefused() {
        const QByteArray good = readAsset("switch_on.pixels");
        // The untouched data must be accepted first, so that each refusal below comes from the one
        // change made to it. This also stops the test before bytes 4 to 7 are written if the file
        // is missing.
        QCOMPARE(vorlix::ui::pixelsImage(good).size(), QSize(67, 41));
        QByteArray noWidth = good;
        noWidth[4] = noWidth[5] = noWidth[6] = noWidth[7] = '\0';
        QByteArray huge = good;
        // Only the top byte of the width changes, so the low byte still holds 67 and the value is
        // 2147483715. Multiplied by 4 in 32 bits, that wraps round to 268, the same as 67 * 4, so
        // a narrow calculation could mistake it for the right size.
        huge[7] = '\x80'; // 2^31 wide: the size check must not overflow
        // In turn: cut to 11 bytes, one byte short, one byte too long, another opening tag at the
        // right length, no width, and the huge width. The length has to match exactly, in both
        // directions.
        for (const QByteArray& bad : {good.left(11), good.chopped(1), good + 'x',
                                      QByteArray("VXP2") + good.mid(4), noWidth, huge})
            QVERIFY(vorlix::ui::pixelsImage(bad).isNull());
    }
};

// Supplies main(). The class is declared in a .cpp file, so its moc code is included below;
// without that include the Q_OBJECT members would have no definitions at link time.
QTEST_MAIN(AssetsTest)
#include "assets_test.moc"
