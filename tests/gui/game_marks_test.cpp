// Sounds the original game would not play are marked in the contents list of
// a bank just opened and in the order list: a colour and the reason as a
// tooltip, the item's text untouched.

#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include "gui_support.h"
#include "preview/sound_check.h"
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
    for (const Case& c : cs) out.emplace_back(c.entry, c.bytes);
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

// The item shows its mark exactly when the original game would not play the
// file, and the tooltip gives the core's reason.
// An order-list item's tooltip goes on to say what to do: every marked sound
// here can be made playable.
void checkMark(const QListWidgetItem* item, const Case& c, const QString& file, bool orderList = false) {
    const QString where = item->text();
    const Verdict v = originalGamePlays(toPath(file.toStdString()));
    QCOMPARE(v.plays, c.reasonHas.isEmpty());
    if (v.plays) {
        QVERIFY2(!item->data(Qt::ForegroundRole).isValid(), qPrintable(where));
        QVERIFY2(item->toolTip().isEmpty(), qPrintable(where));
        return;
    }
    QCOMPARE(item->foreground().color(), ui::kWontPlayColour);
    const QString shown = shownToolTip(item->toolTip());
    QCOMPARE(shown, QString::fromStdString(printable(ui::kWontPlayPrefix + v.reason)) +
                        (orderList ? QStringLiteral(" \u2014 right-click: Make playable for the original game")
                                   : QString()));
    QVERIFY2(shown.contains(c.reasonHas), qPrintable(shown));
}

} // namespace

void GameMarks::contentsAndOrderListAreMarked() {
    Session s;
    ui::Vorlix& w = s.open();
    s.openBank(QStringLiteral("mixed.rts"), bankOf(soundsOf(cases())));
    QVERIFY(s.script.boxes.empty());

    QStringList expected;
    for (const Case& c : cases()) expected << fileNameOf(c);
    expected.sort();
    QCOMPARE(itemsOf(w.File1), expected); // names as extracted, nothing added

    for (int i = 0; i < w.File1->count(); ++i) {
        const QListWidgetItem* item = w.File1->item(i);
        checkMark(item, caseNamed(item->text()), s.temp() + item->text());
    }

    // Sent to the order list, each is checked again on its working copy.
    for (int i = 0; i < w.File1->count(); ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(itemsOf(w.SoundNames), expected);
    for (int i = 0; i < w.SoundNames->count(); ++i) {
        const QListWidgetItem* item = w.SoundNames->item(i);
        checkMark(item, caseNamed(item->text()), w.Container->item(i)->text(), true);
    }
}

void GameMarks::aLooseFileIsMarkedOnItsWorkingCopy() {
    Session s;
    ui::Vorlix& w = s.open();
    const QString path = s.banks() + QStringLiteral("/Talk.wav");
    writeFile(path, wavBytes(1, 16, listChunk()));
    w.vars().LocatedPath = path.toStdString();
    w.vars().SoundPath = path.toStdString();
    w.WVFilename->setText(QStringLiteral("Talk.wav"));
    w.vars().SoundName = "Talk.wav";
    w.AddVocWav_Click();

    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("Talk.wav")});
    QCOMPARE(w.Container->item(0)->text(), s.working() + QStringLiteral("Talk.wav"));
    checkMark(w.SoundNames->item(0), Case{"", "", "this file has \"LIST\" there"}, w.Container->item(0)->text(),
              true);
}

// The list is rebuilt for every bank: a name that comes back with playable
// data carries no old mark.
void GameMarks::marksFollowTheNextBank() {
    Session s;
    ui::Vorlix& w = s.open();
    s.openBank(QStringLiteral("a.rts"), bankOf({{"TAUNT", wavBytes(2, 8)}}));
    QCOMPARE(w.File1->item(0)->foreground().color(), ui::kWontPlayColour);
    s.openBank(QStringLiteral("b.rts"), bankOf({{"TAUNT", wavBytes(1, 8)}}));
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("TAUNT   .wav")});
    QVERIFY(!w.File1->item(0)->data(Qt::ForegroundRole).isValid());
    QVERIFY(w.File1->item(0)->toolTip().isEmpty());
}

void GameMarks::soundsLeftOverAtStartAreMarked() {
    Session s;
    QVERIFY(QDir().mkpath(s.temp()));
    writeFile(s.temp() + QStringLiteral("LEFT.wav"), wavBytes(2, 16));
    writeFile(s.temp() + QStringLiteral("OVER.voc"), vocBytes(0));
    ui::Vorlix& w = s.open();
    QCOMPARE(itemsOf(w.File1), (QStringList{QStringLiteral("LEFT.wav"), QStringLiteral("OVER.voc")}));
    checkMark(w.File1->item(0), Case{"", "", "stereo"}, s.temp() + QStringLiteral("LEFT.wav"));
    checkMark(w.File1->item(1), Case{"", "", ""}, s.temp() + QStringLiteral("OVER.voc"));
}

QTEST_MAIN(GameMarks)
#include "game_marks_test.moc"
