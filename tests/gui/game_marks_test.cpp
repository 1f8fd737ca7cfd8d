// Sounds the original game would not play are marked in the contents list of
// a bank just opened and in the order list: a warning sign, a colour that
// keeps its contrast on the list's base, and the reason as a tooltip above
// the key line, the item's text untouched.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <cmath>

#include "base/printable.h"
#include "gui_support.h"
#include "sound/sound_check.h"
#include "sound_bytes.h"
#include "ui/game_marks.h"

using namespace vorlix;
using namespace vorlix::test;

class GameMarks : public QObject {
    Q_OBJECT
  private slots:
    void contentsAndOrderListAreMarked();
    void aLooseFileIsMarkedOnItsWorkingCopy();
    void marksFollowTheNextBank();
    void soundsLeftOverAtStartAreMarked();
    void markColourKeepsItsContrast_data();
    void markColourKeepsItsContrast();
    void marksKeepTheirContrastInLightAndDarkPalettes();
};

namespace {

// Entry name, bytes, and the words the reason must hold ("" when it plays).
struct Case {
    std::string entry;
    std::string bytes;
    QString reasonHas;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> c{
        {"MONO8", wavBytes(1, 8), ""},
        {"MONO16", wavBytes(1, 16), ""},
        {"STEREO", wavBytes(2, 16), "stereo"},
        {"LISTED", wavBytes(1, 8, listChunk()), "this file has \"LIST\" there"},
        {"PCMVOC", vocBytes(0), ""},
        {"ADPCM", vocBytes(1), "ADPCM"},
        {"NOEND", vocBytes(0, false), "no terminator"},
        // A chunk ID is the file's own bytes: shown as they are, never as markup.
        {"MARKUP", wavBytes(1, 8, "<h1>" + le32(0)), "this file has \"<h1>\" there"},
        {"ESCAPE", wavBytes(1, 8, "\x1b[2J" + le32(0)), "this file has \"\\x1b[2J\" there"},
    };
    return c;
}

std::vector<std::pair<std::string, std::string>> soundsOf(const std::vector<Case>& cs) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Case& c : cs)
        out.emplace_back(c.entry, c.bytes);
    return out;
}

// The extracted file name of an entry: eight characters, blank-filled.
QString fileNameOf(const Case& c) {
    QString n = QString::fromStdString(c.entry).leftJustified(8, QLatin1Char(' '));
    return n + (c.bytes.rfind("RIFF", 0) == 0 ? QStringLiteral(".wav") : QStringLiteral(".voc"));
}

const Case& caseNamed(const QString& fileName) {
    for (const Case& c : cases())
        if (fileNameOf(c) == fileName) return c;
    static const Case none{};
    return none;
}

// A tooltip's text as Qt shows it: it takes a text that looks like markup for
// rich text.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument d;
    d.setHtml(tip);
    return d.toPlainText();
}

// Contrast as accessibility guidelines reckon it, from 8-bit sRGB.
double luminance(const QColor& c) {
    auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The item shows its mark (sign and colour) exactly when the original game
// would not play the file, and the tooltip gives the core's reason, then the
// item's key line. An order-list item's tooltip goes on to say what to do:
// every marked sound here can be made playable.
void checkMark(const ShownItem& item, const Case& c, const QString& file, const QString& key,
               bool orderList = false) {
    const QString where = item.text;
    const Verdict v = originalGamePlays(toPath(file.toStdString()));
    QCOMPARE(v.plays, c.reasonHas.isEmpty());
    const QString shown = shownToolTip(item.toolTip);
    // What the ports make of it follows, whenever they do not all simply play it.
    const SoundCheck sc = checkSoundFile(toPath(file.toStdString()));
    QString ports;
    if (!v.plays || !sc.ports.plays || sc.jfduke)
        ports = QLatin1Char('\n') + QString::fromStdString(printable(portsLine(sc)));
    if (v.plays) {
        QVERIFY2(!item.foreground.isValid(), qPrintable(where));
        QVERIFY2(item.icon.isNull(), qPrintable(where));
        QCOMPARE(shown, ports.isEmpty() ? key : ports.mid(1) + (key.isEmpty() ? "" : "\n" + key));
        return;
    }
    QCOMPARE(item.colour(), ui::markColour(item.base));
    QVERIFY2(contrast(item.colour(), item.base) >= 4.5, qPrintable(where));
    QVERIFY2(!item.icon.isNull(), qPrintable(where));
    QString expected = QString::fromStdString(printable(kWontPlayPrefix + v.reason));
    if (orderList)
        expected += QStringLiteral(" \u2014 right-click: Make playable for the original game");
    expected += ports;
    if (!key.isEmpty()) expected += QLatin1Char('\n') + key;
    QCOMPARE(shown, expected);
    QVERIFY2(shown.contains(c.reasonHas), qPrintable(shown));
}

QString entryKey(const QString& fileName) {
    for (std::size_t i = 0; i < cases().size(); ++i)
        if (fileNameOf(cases()[i]) == fileName)
            return QStringLiteral("Entry %1: ALT+F%1 in the game").arg(i + 1); // after the marker
    return {};
}

} // namespace

void GameMarks::contentsAndOrderListAreMarked() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("mixed.rts"), bankOf(soundsOf(cases())));
    QVERIFY(s.script.boxes.empty());

    QStringList expected;
    for (const Case& c : cases())
        expected << fileNameOf(c);
    expected.sort();
    QCOMPARE(itemsOf(w.File1), expected); // names as extracted, nothing added

    for (int i = 0; i < w.File1->count(); ++i) {
        const QListWidgetItem* item = w.File1->item(i);
        checkMark(shownItem(item), caseNamed(item->text()), s.temp() + item->text(),
                  entryKey(item->text()));
    }

    // Sent to the order list, each is checked again on its working copy.
    for (int i = 0; i < w.File1->count(); ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(itemsOf(w.SoundNames), expected);
    for (int i = 0; i < w.SoundNames->count(); ++i) {
        const ShownItem item = shownItem(w.SoundNames, i);
        checkMark(item, caseNamed(item.text), workingCopyOf(w.SoundNames, i),
                  QStringLiteral("ALT+F%1 in the game").arg(i + 1), true);
    }
}

void GameMarks::aLooseFileIsMarkedOnItsWorkingCopy() {
    Session s;
    ui::MainWindow& w = s.open();
    const QString path = s.banks() + QStringLiteral("/Talk.wav");
    writeFile(path, wavBytes(1, 16, listChunk()));
    w.sessionToSetUp().locatedPath = path.toStdString();
    w.sessionToSetUp().sound.path = path.toStdString();
    w.WVFilename->setText(QStringLiteral("Talk.wav"));
    w.sessionToSetUp().sound.name = "Talk.wav";
    w.AddVocWav_Click();

    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("Talk.wav")});
    QCOMPARE(workingCopyOf(w.SoundNames, 0), s.working() + QStringLiteral("Talk.wav"));
    checkMark(shownItem(w.SoundNames, 0), Case{"", "", "this file has \"LIST\" there"},
              workingCopyOf(w.SoundNames, 0), QStringLiteral("ALT+F1 in the game"), true);
}

// The list is rebuilt for every bank: a name that comes back with playable
// data carries no old mark.
void GameMarks::marksFollowTheNextBank() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("a.rts"), bankOf({{"TAUNT", wavBytes(2, 8)}}));
    QVERIFY(ui::isMarked(*w.File1->item(0)));
    s.openBank(QStringLiteral("b.rts"), bankOf({{"TAUNT", wavBytes(1, 8)}}));
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("TAUNT   .wav")});
    checkMark(shownItem(w.File1->item(0)), Case{"", "", ""},
              s.temp() + QStringLiteral("TAUNT   .wav"),
              QStringLiteral("Entry 1: ALT+F1 in the game"));
}

void GameMarks::soundsLeftOverAtStartAreMarked() {
    Session s;
    QVERIFY(QDir().mkpath(s.temp()));
    writeFile(s.temp() + QStringLiteral("LEFT.wav"), wavBytes(2, 16));
    writeFile(s.temp() + QStringLiteral("OVER.voc"), vocBytes(0));
    ui::MainWindow& w = s.open();
    QCOMPARE(itemsOf(w.File1),
             (QStringList{QStringLiteral("LEFT.wav"), QStringLiteral("OVER.voc")}));
    // No bank was opened in this run: no entry, no key line.
    checkMark(shownItem(w.File1->item(0)), Case{"", "", "stereo"},
              s.temp() + QStringLiteral("LEFT.wav"), QString());
    checkMark(shownItem(w.File1->item(1)), Case{"", "", ""}, s.temp() + QStringLiteral("OVER.voc"),
              QString());
}

void GameMarks::markColourKeepsItsContrast_data() {
    QTest::addColumn<QColor>("base");
    QTest::addColumn<bool>("asDesigned"); // the designed colour is kept
    QTest::newRow("white") << QColor(255, 255, 255) << true;
    QTest::newRow("light grey") << QColor(0xEF, 0xEF, 0xEF) << true;
    QTest::newRow("dark") << QColor(30, 30, 32) << false;
    QTest::newRow("black") << QColor(0, 0, 0) << false;
    QTest::newRow("mid grey") << QColor(118, 118, 118) << false;
    QTest::newRow("the mark's own colour") << ui::kWontPlayColour << false;
    QTest::newRow("navy") << QColor(0, 0, 128) << false;
}

void GameMarks::markColourKeepsItsContrast() {
    QFETCH(QColor, base);
    QFETCH(bool, asDesigned);
    QVERIFY(std::abs(contrast(Qt::white, Qt::black) - 21.0) < 1e-9);
    const QColor c = ui::markColour(base);
    QVERIFY2(contrast(c, base) >= 4.5,
             qPrintable(
                 QStringLiteral("%1 on %2: %3").arg(c.name(), base.name()).arg(contrast(c, base))));
    QCOMPARE(c == ui::kWontPlayColour, asDesigned);
    // Still the warning's hue, unless only black or white will do.
    if (c != QColor(Qt::black) && c != QColor(Qt::white))
        QVERIFY2(std::abs(c.hslHue() - ui::kWontPlayColour.hslHue()) <= 3, qPrintable(c.name()));
}

// Marks made under a light and then a dark desktop palette, and a palette
// changed while the window is open: the sign on marked items only, the colour
// readable on the list's base each time.
void GameMarks::marksKeepTheirContrastInLightAndDarkPalettes() {
    const QPalette saved = QApplication::palette();
    QPalette light = saved;
    light.setColor(QPalette::Base, QColor(255, 255, 255));
    light.setColor(QPalette::Text, QColor(0, 0, 0));
    QPalette dark = saved;
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));

    auto check = [](const ui::MainWindow& w) {
        std::vector<ShownItem> items;
        for (int i = 0; i < w.File1->count(); ++i)
            items.push_back(shownItem(w.File1->item(i)));
        for (int i = 0; i < w.SoundNames->count(); ++i)
            items.push_back(shownItem(w.SoundNames, i));
        QCOMPARE(items.size(), std::size_t(4));
        for (const ShownItem& item : items) {
            const bool marked = item.text.startsWith(QLatin1String("STEREO"));
            QCOMPARE(item.marked, marked);
            QCOMPARE(!item.icon.isNull(), marked);
            if (!marked) continue;
            QVERIFY2(contrast(item.colour(), item.base) >= 4.5,
                     qPrintable(item.colour().name() + QLatin1String(" on ") + item.base.name()));
        }
    };
    for (const QPalette* p : {&light, &dark}) {
        QApplication::setPalette(*p);
        Session s;
        ui::MainWindow& w = s.open();
        s.openBank(QStringLiteral("two.rts"),
                   bankOf({{"MONO", wavBytes(1, 8)}, {"STEREO", wavBytes(2, 16)}}));
        for (int i = 0; i < 2; ++i) {
            w.File1->setCurrentRow(i);
            w.Command2_Click();
        }
        QCOMPARE(w.SoundNames->count(), 2);
        QCOMPARE(w.File1->palette().color(QPalette::Base), p->color(QPalette::Base));
        check(w);
        // A palette change reaches a window that is shown.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setPalette(p == &light ? dark : light);
        QTRY_COMPARE_WITH_TIMEOUT(w.File1->palette().color(QPalette::Base),
                                  (p == &light ? dark : light).color(QPalette::Base), 2000);
        check(w);
    }
    QApplication::setPalette(saved);
}

QTEST_MAIN(GameMarks)
#include "game_marks_test.moc"
