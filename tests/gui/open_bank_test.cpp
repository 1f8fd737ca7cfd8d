// "Locate RTS...": a good bank fills the contents list; a file that is not a
// bank, a broken bank and a cancel each leave the list showing what the temp
// folder holds.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_support.h"

using namespace vorlix;
using namespace vorlix::test;

// Each test builds its own Session, scripts the answer to the next dialog, triggers the command
// and then compares the list, the temp folder, the buttons and the session with each other. Slots
// ending in _data supply the rows for the slot of the same name.
class OpenBank : public QObject {
    Q_OBJECT
  private slots:
    void opensTenSounds();
    void refusals_data();
    void refusals();
    void cancelIsSilentAndTheOldSoundsAreGone();
    void vanishedLastFolderFallsBackToTheStartFolder();
    void dotNamedSoundsAreListed();
    void bankNamedAtStart();
};

namespace {

// Names are padded with spaces to eight characters before the extension, even numbers being wav
// and odd ones voc: n = 2 gives "SND0    .wav" and "SND1    .voc". The four fixed spaces fit
// one-digit numbers, so n may be at most 10.
QStringList slotFiles(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("SND%1    .%2")
                     .arg(i)
                     .arg(i % 2 == 0 ? QStringLiteral("wav") : QStringLiteral("voc"));
    return names;
}

} // namespace

void OpenBank::opensTenSounds() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("Taunts.rts"), bankOf(tenSounds()));

    QVERIFY(s.script.boxes.empty());
    QCOMPARE(s.script.dialogs.size(), std::size_t(1));
    const ui::OpenFileDialog& shown = s.script.dialogs[0];
    QCOMPARE(shown.DialogTitle, QStringLiteral("Locate an RTS file..."));
    // No bank has been opened yet, so the dialog begins in the start folder.
    QCOMPARE(shown.FileName, s.start() + QLatin1Char(kSep) + QStringLiteral("*.rts"));
    QCOMPARE(shown.Filters, QStringList{QStringLiteral("*.rts")});
    QCOMPARE(shown.DefaultExt, QStringLiteral(".rts"));

    QCOMPARE(itemsOf(w.File1), slotFiles(10));
    // temp() already ends in a separator and is joined to names directly; start() and banks() do
    // not and need one added.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(readFile(s.temp() + slotFiles(10)[i]),
                 tenSounds()[static_cast<std::size_t>(i)].second);
    QVERIFY(w.Command4->isEnabled());
    QCOMPARE(w.Text1->text(), QStringLiteral("Taunts.rts"));
    QCOMPARE(w.session().bankPath, natStd(s.banks() + QStringLiteral("/Taunts.rts")));
    QCOMPARE(w.session().lastBankFolder, (s.banks() + QLatin1Char(kSep)).toStdString());
    // Opening a bank elsewhere must not move the process's current folder, which relative names
    // depend on.
    QCOMPARE(currentFolderText(), s.start().toStdString());

    // The next opening starts in that folder and replaces the sounds.
    s.openBank(QStringLiteral("One.rts"), bankOf({{"HELLO", "RIFFhello"}}));
    QCOMPARE(s.script.dialogs[1].FileName, s.banks() + QLatin1Char(kSep) + QStringLiteral("*.rts"));
    // A single name left proves that the ten earlier sounds were removed, not added to.
    QCOMPARE(itemsOf(w.File1), QStringList{QStringLiteral("HELLO   .wav")});
    QCOMPARE(w.Text1->text(), QStringLiteral("One.rts"));
}

void OpenBank::refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");     // the whole text, or a part of it after "~"
    QTest::addColumn<bool>("folderKept");  // LastRtsFolder takes the file's folder
    QTest::addColumn<QStringList>("left"); // sounds written before the failure

    // The size is passed explicitly because the banks contain zero bytes, at which a plain C
    // string would end.
    auto bytes = [](const std::string& s) {
        return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
    };
    std::vector<RawEntry> eleven;
    std::string data;
    // The offset is taken before the data grows: sounds start after the 12-byte header and are 2
    // bytes each, so entry 0 is at 12 and entry 10 at 32. Every entry is sound in itself; their
    // number, one above ten, is what gets the bank refused.
    for (int i = 0; i < 11; ++i) {
        eleven.push_back(
            {static_cast<std::uint32_t>(12 + data.size()), 2, "E" + std::to_string(i)});
        data += "xx";
    }

    // At 24 bytes it is long enough for a header, so the refusal must come from the first four
    // letters. The next row has the right beginning but ends after two bytes.
    QTest::newRow("not IWAD") << bytes("PWAD" + std::string(20, '\0')) << "This is not an RTS file"
                              << true << QStringList();
    QTest::newRow("too short") << bytes("IW") << "This is not an RTS file" << true << QStringList();
    // One entry, with its directory said to be at 5000 in a file of 16 bytes. The file does begin
    // as a bank, so a reason naming it is expected in place of the fixed text.
    QTest::newRow("directory past the end")
        << bytes("IWAD" + le32(1) + le32(5000) + "data") << "~broken.rts" << false << QStringList();
    QTest::newRow("eleven sounds")
        << bytes(buildBank(eleven, data)) << "~broken.rts" << false << QStringList();
}

void OpenBank::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, folderKept);
    QFETCH(QStringList, left);

    Session s;
    ui::MainWindow& w = s.open();
    // A good bank comes first, so there are old sounds to lose and a last folder to keep.
    s.openBank(QStringLiteral("good.rts"), bankOf(tenSounds()));
    QVERIFY(w.Command4->isEnabled());
    // A folder apart from banks(), or the two outcomes for the last folder could not be told
    // apart.
    QDir().mkpath(s.root.path() + QStringLiteral("/other"));
    const QString path = s.root.path() + QStringLiteral("/other/broken.rts");
    writeFile(path, bytes.toStdString());
    s.script.choose(path);
    w.Command1_Click();

    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    if (text.startsWith(QLatin1Char('~'))) {
        // The reason, naming the file.
        QVERIFY2(s.script.boxes[0].text.contains(text.mid(1)), qPrintable(s.script.boxes[0].text));
        // For "~broken.rts", 11 characters, the message must be longer than 15, so the bare file
        // name without a reason does not pass.
        QVERIFY(s.script.boxes[0].text.size() > text.size() + 4);
    } else {
        QCOMPARE(s.script.boxes[0].text, text);
    }
    // The first bank's sounds went before the dialog; the list shows what the
    // temp folder holds now.
    QCOMPARE(itemsOf(w.File1), left);
    QCOMPARE(filesBesidesLock(s.temp()), left);
    QCOMPARE(w.Command4->isEnabled(), !left.isEmpty());
    // The name shown is that of the refused file, even though none of its sounds are listed.
    QCOMPARE(w.Text1->text(), QStringLiteral("broken.rts"));
    // A file that is not a bank at all still moves the last folder to "other"; a bank that is
    // broken leaves it at the good bank's folder.
    const std::string folder = folderKept ? natStd(s.root.path() + QStringLiteral("/other/"))
                                          : (s.banks() + QLatin1Char(kSep)).toStdString();
    QCOMPARE(w.session().lastBankFolder, folder);
    QCOMPARE(currentFolderText(), s.start().toStdString());
}

void OpenBank::cancelIsSilentAndTheOldSoundsAreGone() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("good.rts"), bankOf(tenSounds()));
    // Emptying the temp folder is meant for sounds: a file of another kind must survive it.
    writeFile(s.temp() + QStringLiteral("keep.txt"), "not a sound");
    const std::string path = w.session().bankPath;

    s.script.cancel();
    w.Command1_Click();
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(s.script.unscripted, 0);
    QCOMPARE(w.File1->count(), 0);
    QCOMPARE(filesBesidesLock(s.temp()), QStringList{QStringLiteral("keep.txt")});
    QVERIFY(!w.Command4->isEnabled());
    // The name and path of the last bank stay after a cancel, although its sounds are gone from
    // the list and the temp folder.
    QCOMPARE(w.Text1->text(), QStringLiteral("good.rts"));
    QCOMPARE(w.session().bankPath, path);
    QCOMPARE(w.cdLocateRTS.FileName, s.banks() + QLatin1Char(kSep) + QStringLiteral("*.rts"));
}

void OpenBank::vanishedLastFolderFallsBackToTheStartFolder() {
    Session s;
    ui::MainWindow& w = s.open();
    // Set directly, to a folder that is not created, as if it had been deleted since the last bank
    // was opened.
    w.sessionToSetUp().lastBankFolder = (s.root.path() + QStringLiteral("/gone/")).toStdString();
    s.script.cancel();
    w.Command1_Click();
    QCOMPARE(s.script.dialogs.at(0).FileName,
             s.start() + QLatin1Char(kSep) + QStringLiteral("*.rts"));
    // The fallback is also stored, so the vanished folder does not remain in the session after the
    // cancel.
    QCOMPARE(w.session().lastBankFolder, (s.start() + QLatin1Char(kSep)).toStdString());
}

// Every sound extracted is listed, also when its name begins with ".".
void OpenBank::dotNamedSoundsAreListed() {
    Session s;
    ui::MainWindow& w = s.open();
    // Padding turns "." into ".       .wav", which is no longer the special folder name. The "/"
    // in "a/b" cannot be part of a file name, so it becomes "_" and the entry's position, 4, is
    // added. Content beginning with RIFF gives wav; the other two give voc.
    s.openBank(QStringLiteral("dots.rts"),
               bankOf({{".HIDDEN", "RIFFa"}, {"..", "Creative"}, {".", "RIFFc"}, {"a/b", "data"}}));
    QVERIFY(s.script.boxes.empty());
    // A name no file may have is listed under its entry's position.
    const QStringList names{QStringLiteral(".       .wav"), QStringLiteral("..      .voc"),
                            QStringLiteral(".HIDDEN .wav"),
                            QStringLiteral("a_b      (entry 4).voc")};
    QCOMPARE(filesBesidesLock(s.temp()), names);
    QCOMPARE(itemsOf(w.File1), names);
    QVERIFY(w.Command4->isEnabled());
    // The list is in name order, not bank order: a space sorts before "." and that before "H", so
    // .HIDDEN, first in the bank, is at row 2.
    w.File1->setCurrentRow(2);
    w.Command2_Click();
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral(".HIDDEN .wav")});
    QCOMPARE(readFile(s.working() + QStringLiteral(".HIDDEN .wav")), std::string("RIFFa"));
}

// The command line's bank: what "Locate RTS..." does with that choice, a
// relative name taken from the start folder, and no dialog.
void OpenBank::bankNamedAtStart() {
    Session s;
    ui::MainWindow& w = s.open();
    writeFile(s.banks() + QStringLiteral("/Taunts.rts"), bankOf(tenSounds()));
    // Relative to the start folder, beside which banks lies. The path stored below must come out
    // without the "..".
    w.openBankAtStart(QStringLiteral("../banks/Taunts.rts"));
    QVERIFY(s.script.dialogs.empty());
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(itemsOf(w.File1), slotFiles(10));
    QVERIFY(w.Command4->isEnabled());
    QCOMPARE(w.Text1->text(), QStringLiteral("Taunts.rts"));
    QCOMPARE(w.session().bankPath,
             (s.banks() + QLatin1Char(kSep) + QStringLiteral("Taunts.rts")).toStdString());
    QCOMPARE(w.session().lastBankFolder, (s.banks() + QLatin1Char(kSep)).toStdString());
    QCOMPARE(currentFolderText(), s.start().toStdString());

    // At 16 characters the file is longer than a header, so its beginning is what rules it out.
    // The good bank's sounds must be gone afterwards, just as when a dialog's choice is refused.
    writeFile(s.banks() + QStringLiteral("/Not.rts"), "RIFF, not a bank");
    w.openBankAtStart(s.banks() + QStringLiteral("/Not.rts"));
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].text, QStringLiteral("This is not an RTS file"));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QCOMPARE(w.File1->count(), 0);
    QVERIFY(!w.Command4->isEnabled());
}

QTEST_MAIN(OpenBank)
#include "open_bank_test.moc"
