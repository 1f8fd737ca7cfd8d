// "Make playable for the original game" on the order list's marked sounds,
// and "Create RTS..." naming the sounds the original would not play.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "base/fileio.h"
#include "gui_support.h"
#include "order/bank_report.h"
#include "rts/reader.h"
#include "rts/writer.h"
#include "sound/sound_check.h"
#include "sound_bytes.h"
#include "ui/game_marks.h"

using namespace vorlix;
using namespace vorlix::test;

// Drives the main window to check how sounds the original game will not play are marked, converted
// and reported. Each slot opens a Session of its own and fills the order list by opening a small
// made-up bank and sending its sounds over. It then converts rows or creates a bank, and compares
// what the window shows with the files on disk. Message boxes collect in the session's script, so
// their count also proves when nothing was said. Rows are addressed by number, so a step that adds
// or moves sounds changes what later checks read.
class PlayableWindow : public QObject {
    Q_OBJECT
  private slots:
    void marksAreMadePlayable();
    void theContextMenuOffersIt();
    void refusalsChangeNothing();
    void theReportNamesSilentSounds();
};

namespace {

// A VOC of Creative 4-bit ADPCM that decodes to 16 bits, in a new-format block.
std::string adpcm16Voc() {
    // The 32 data bytes hold 64 four-bit codes, enough for the converted sound to have a length
    // above zero.
    return header() + sound9(11025, 4, 1, 0x0200, std::string(32, '\x3A')) + kEnd;
}

// MPEG audio in a WAV: no decoder of Vorlix reads it.
std::string mpegWav() {
    // The format tag 0x55 is what the refusal in refusalsChangeNothing quotes as 0x0055.
    return wav(0x55, 1, 8000, 16, std::string(8, '\0'));
}

// The menu's "Make playable" action for the sound at row, or none.
QAction* makePlayableAction(ui::MainWindow& w, QMenu& menu, int row) {
    // The menu must be fresh for each row, since the search goes by text and would find an earlier
    // row's action first. A disabled action is returned too, so callers check isEnabled
    // themselves; null means the row was not offered it.
    w.addOrderListMenuActions(menu, row);
    for (QAction* a : menu.actions())
        if (a->text() == QString::fromLatin1(kMakePlayableText)) return a;
    return nullptr;
}

// Selects each row of the open bank in turn and sends it as the button would. The sounds join
// those already listed, so a second bank adds to the first.
void sendAll(ui::MainWindow& w) {
    for (int i = 0; i < w.File1->count(); ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
}

// The tooltip is HTML. Passing it through a document drops the tags and turns entities and line
// breaks into plain characters, so tests can compare the words shown.
QString tooltipText(const ShownItem& item) {
    QTextDocument d;
    d.setHtml(item.toolTip);
    return d.toPlainText();
}

// The mark's own line: the key line follows it.
QString markLine(const ShownItem& item) {
    return tooltipText(item).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// Converts each marked row through its menu action and checks the row, the order list and the
// files after each one. Then it builds a bank from the results to show that the conversions reach
// the saved file.
void PlayableWindow::marksAreMadePlayable() {
    Session s;
    ui::MainWindow& w = s.open();
    // The entries are given out of order because the window sorts them. LISTED differs from MONO
    // only in its extra chunk, so that chunk alone earns its mark.
    s.openBank(QStringLiteral("fix.rts"), bankOf({{"STEREO", wavBytes(2, 16)},
                                                  {"ADPCM16", adpcm16Voc()},
                                                  {"ADPCM4", vocBytes(1)},
                                                  {"LISTED", wavBytes(1, 8, listChunk())},
                                                  {"MONO", wavBytes(1, 8)}}));
    sendAll(w);
    // The contents' order: ADPCM16, ADPCM4, LISTED, MONO, STEREO.
    const QStringList before = itemsOf(w.SoundNames);
    // The row number indexes the expectations and the order list as well, so the count has to hold
    // before the loop.
    QCOMPARE(before.size(), 5);
    QVERIFY(s.script.boxes.empty());

    struct Expect {
        QString shownAfter;
        unsigned bits;
    };
    // Entry names are padded to eight characters before the extension, so ADPCM4 gets two spaces.
    // Sounds with 16-bit samples keep them and the others stay at 8. MONO's line is never
    // compared, but it keeps the later rows aligned.
    const std::vector<Expect> expected{{QStringLiteral("ADPCM16 .wav"), 16},
                                       {QStringLiteral("ADPCM4  .wav"), 8},
                                       {QStringLiteral("LISTED  .wav"), 8},
                                       {QStringLiteral("MONO    .wav"), 8},
                                       {QStringLiteral("STEREO  .wav"), 16}};
    for (int row = 0; row < 5; ++row) {
        // The extracted source is read before the conversion, so that the comparison afterwards
        // can show that only the working copy was rewritten.
        const QString source = s.temp() + before[row];
        const std::string sourceBytes = readFile(source);
        const QString oldCopy = workingCopyOf(w.SoundNames, row);
        QMenu menu;
        QAction* action = makePlayableAction(w, menu, row);
        if (before[row].startsWith(QStringLiteral("MONO"))) {
            QVERIFY(!action); // it plays: nothing to offer
            continue;
        }
        QVERIFY2(action && action->isEnabled(), qPrintable(before[row]));
        QVERIFY(markLine(shownItem(w.SoundNames, row))
                    .endsWith(QStringLiteral("right-click: Make playable for the original game")));
        action->trigger();
        // The message may be built even when the check passes, so the first box is read only if
        // there is one.
        QVERIFY2(s.script.boxes.empty(),
                 qPrintable(s.script.boxes.empty() ? QString() : s.script.boxes[0].text));

        const Expect& e = expected[static_cast<std::size_t>(row)];
        QCOMPARE(shownItem(w.SoundNames, row).text, e.shownAfter);
        // The name and path are held both in the widget and in the order list behind it. Both must
        // change together, or a bank would be created from stale names.
        QCOMPARE(w.orderList().names[static_cast<std::size_t>(row)], e.shownAfter.toStdString());
        const QString copy = workingCopyOf(w.SoundNames, row);
        QCOMPARE(copy, s.working() + e.shownAfter);
        QCOMPARE(w.orderList().workingCopies[static_cast<std::size_t>(row)], copy.toStdString());
        // The file itself is examined again, so a row that merely lost its mark would not pass.
        const SoundCheck c = checkSoundFile(toPath(copy.toStdString()));
        QVERIFY2(c.original.plays, c.original.reason.c_str());
        QCOMPARE(c.kind, std::string("WAV"));
        QCOMPARE(c.channels, 1u);
        QCOMPARE(c.bits, e.bits);
        QVERIFY(c.seconds > 0);
        // The mark went; the source stayed; the old working copy went with the old name.
        QVERIFY(!shownItem(w.SoundNames, row).foreground.isValid());
        QVERIFY(!tooltipText(shownItem(w.SoundNames, row))
                     .contains(QString::fromLatin1(kWontPlayPrefix)));
        QCOMPARE(readFile(source), sourceBytes);
        // STEREO and LISTED were .wav already and are replaced under the same path, so only a
        // former .voc has an old copy that must be gone.
        if (oldCopy != copy) QVERIFY(!QFileInfo::exists(oldCopy));
        // A screen reader hears what changed, then the row's key.
        QCOMPARE(shownItem(w.SoundNames, row).description,
                 QStringLiteral("Made playable for the original game.\nALT+F%1 in the game")
                     .arg(row + 1));
    }
    // Four converted copies and the untouched MONO: nothing left over from the conversions.
    QCOMPARE(filesIn(s.working()).size(), 5);
    // Each keeps its note until the list changes; then only the key is said.
    QVERIFY(shownItem(w.SoundNames, 0).description.startsWith(QStringLiteral("Made playable")));
    // Any change of the list drops the notes on all rows, not just on the moved one. STEREO goes
    // from row 4 to row 3 here and is moved back below, because the saved bank is later expected
    // to hold it at index 4.
    w.moveOrderRow(4, 3);
    for (int row = 0; row < 5; ++row)
        QVERIFY2(
            !shownItem(w.SoundNames, row).description.contains(QStringLiteral("Made playable")),
            qPrintable(shownItem(w.SoundNames, row).description));
    w.moveOrderRow(3, 4);

    // Ten sounds, and the bank holds the playable copies under the same entry names.
    const std::vector<std::pair<std::string, std::string>> more{{"A", wavBytes(1, 8)},
                                                                {"B", wavBytes(1, 8)},
                                                                {"C", wavBytes(1, 16)},
                                                                {"D", vocBytes(0)},
                                                                {"E", vocBytes(0)}};
    s.openBank(QStringLiteral("more.rts"), bankOf(more));
    sendAll(w);
    QVERIFY(w.CreateRTS->isEnabled());
    w.Text2->setText(QStringLiteral("Fixed.rts"));
    w.CreateRTS_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Groovy!"));
    // The whole text is compared: with ten playable sounds, no sentence about silent ones may
    // follow the report.
    QCOMPARE(s.script.boxes[0].text,
             QString::fromStdString(savedReport("Fixed.rts", s.start().toStdString())));
    // The saved bank is read back from disk and each entry checked, independently of what the
    // window believes.
    InFile bank;
    QVERIFY(bank.open(toPath(s.start().toStdString() + "/Fixed.rts")));
    const DirectoryResult d = readDirectory(bank, "Fixed.rts");
    QVERIFY(d.status);
    const std::vector<EntryCheck> entries = checkBank(bank, d.directory);
    QCOMPARE(entries.size(), std::size_t(10));
    for (const EntryCheck& e : entries)
        QVERIFY2(e.sound.original.plays, e.name.c_str());
    QCOMPARE(entries[0].name, std::string("ADPCM16 "));
    QCOMPARE(entries[4].name, std::string("STEREO  "));
}

// The real menu, as a right-click opens it.
void PlayableWindow::theContextMenuOffersIt() {
    // Opening the menu blocks until it closes, so the key press is queued beforehand and runs
    // inside the menu's own event loop. The timers are set only after the window is exposed, since
    // that wait handles events and could fire the first one too early.
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("one.rts"), bankOf({{"STEREO", wavBytes(2, 8)}}));
    sendAll(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList offered;
    QTimer::singleShot(0, &w, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            offered << a->text();
            // Return triggers the active action, so the wanted one has to be made active first.
            if (a->text() == QString::fromLatin1(kMakePlayableText)) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Whatever happens, the menu does not stay open.
    QTimer::singleShot(5000, &w, [] {
        if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    const QRect r = w.SoundNames->visualRect(w.SoundNames->rowAt(0));
    emit w.SoundNames->customContextMenuRequested(r.center());
    QVERIFY2(offered.contains(QString::fromLatin1(kMakePlayableText)),
             qPrintable(offered.join(',')));
    // The name is the same before and after, so only the check of the file below shows that the
    // conversion took place.
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("STEREO  .wav")});
    QVERIFY(originalGamePlays(toPath(workingCopyOf(w.SoundNames, 0).toStdString())).plays);
}

// Covers three refusals: a format that cannot be decoded, a name already listed, and a working
// copy that has vanished. After the last two, the list must be just as it was.
void PlayableWindow::refusalsChangeNothing() {
    Session s;
    ui::MainWindow& w = s.open();
    const QString loose = s.banks() + QStringLiteral("/TAUNT.wav");
    writeFile(loose, wavBytes(1, 8));
    // A loose file is added by setting its located path and typed name before the click. Doing
    // this before the bank is sent puts it at row 0, with MPEG at 1 and the bank's TAUNT at 2.
    w.sessionToSetUp().locatedPath = loose.toStdString();
    w.WVFilename->setText(QStringLiteral("TAUNT.wav"));
    w.AddVocWav_Click();
    s.openBank(QStringLiteral("two.rts"), bankOf({{"MPEG", mpegWav()}, {"TAUNT", vocBytes(1)}}));
    sendAll(w);
    QCOMPARE(itemsOf(w.SoundNames),
             (QStringList{QStringLiteral("TAUNT.wav"), QStringLiteral("MPEG    .wav"),
                          QStringLiteral("TAUNT   .voc")}));
    QVERIFY(s.script.boxes.empty());

    // Not decoded: offered, but not to be had, and the tooltip says why.
    {
        QMenu menu;
        QAction* a = makePlayableAction(w, menu, 1);
        QVERIFY(a && !a->isEnabled());
        const QString tip = markLine(shownItem(w.SoundNames, 1));
        QVERIFY2(tip.endsWith(QStringLiteral("is not PCM \u2014 it cannot be made playable: format "
                                             "0x0055 (MP3) cannot be decoded")),
                 qPrintable(tip));
    }

    // "TAUNT   .voc" becomes "TAUNT   .wav", not the listed "TAUNT.wav": allowed.
    // A name that would clash is refused with nothing changed.
    const QString loose2 = s.banks() + QStringLiteral("/TAUNT   .wav");
    writeFile(loose2, wavBytes(1, 8));
    w.sessionToSetUp().locatedPath = loose2.toStdString();
    // The typed extension is in capitals while the conversion would produce .wav, so the clash
    // must be found regardless of case.
    w.WVFilename->setText(QStringLiteral("TAUNT   .WAV"));
    w.AddVocWav_Click();
    QCOMPARE(w.SoundNames->count(), 4);
    const QStringList names = itemsOf(w.SoundNames);
    const std::string copyBytes = readFile(workingCopyOf(w.SoundNames, 2));
    {
        QMenu menu;
        QAction* a = makePlayableAction(w, menu, 2);
        // The action is enabled despite the clash: the name is checked only when the conversion is
        // asked for.
        QVERIFY(a && a->isEnabled());
        a->trigger();
    }
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QCOMPARE(
        s.script.boxes[0].text,
        QStringLiteral(
            "TAUNT   .voc: cannot be made playable as TAUNT   .wav: a sound of that name is listed "
            "already\n\nThe sound was not changed."));
    QCOMPARE(itemsOf(w.SoundNames), names);
    QCOMPARE(readFile(workingCopyOf(w.SoundNames, 2)), copyBytes);
    QCOMPARE(shownItem(w.SoundNames, 2).colour(), ui::kWontPlayColour);

    // A working copy gone meanwhile: the reason, and the list as it was.
    QVERIFY(QFile::remove(workingCopyOf(w.SoundNames, 1)));
    // Called directly because row 1's menu action is disabled. The missing file is reported before
    // its format comes into question.
    w.SoundNames_MakePlayable(1);
    QCOMPARE(s.script.boxes.size(), std::size_t(2));
    QVERIFY2(s.script.boxes[1].text.contains(QStringLiteral("cannot be opened")),
             qPrintable(s.script.boxes[1].text));
    QCOMPARE(itemsOf(w.SoundNames), names);
    QCOMPARE(w.orderList().workingCopies[1], workingCopyOf(w.SoundNames, 1).toStdString());
}

// Creates a bank with three sounds the original will not play among ten, and checks that it is
// saved all the same with those three named.
void PlayableWindow::theReportNamesSilentSounds() {
    Session s;
    ui::MainWindow& w = s.open();
    std::vector<std::pair<std::string, std::string>> sounds;
    for (int i = 0; i < 10; ++i)
        sounds.emplace_back("OK" + std::to_string(i), wavBytes(1, 8));
    // The bank holds them as STEREO, ADPCM, LISTED, but the list sorts by name, so the report must
    // give ADPCM, LISTED, STEREO.
    sounds[2] = {"STEREO", wavBytes(2, 16)};
    sounds[5] = {"ADPCM", vocBytes(1)};
    sounds[7] = {"LISTED", wavBytes(1, 8, listChunk())};
    s.openBank(QStringLiteral("ten.rts"), bankOf(sounds));
    sendAll(w);
    QVERIFY(w.CreateRTS->isEnabled());
    // No name is typed, so the bank is saved under the default, MyCool.rts.
    QTest::mouseClick(w.CreateRTS, Qt::LeftButton);
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Groovy!"));
    // In the list's order, after the report as it always was.
    QCOMPARE(
        s.script.boxes[0].text,
        QString::fromStdString(savedReport("MyCool.rts", s.start().toStdString())) +
            QStringLiteral(
                "\n\nThe original game will not play: ADPCM   .voc, LISTED  .wav, STEREO  .wav."));
    // A missing file would have size 0, so this also proves that the bank was written.
    QVERIFY(QFileInfo(s.start() + QStringLiteral("/MyCool.rts")).size() > 0);
}

QTEST_MAIN(PlayableWindow)
#include "playable_window_test.moc"
