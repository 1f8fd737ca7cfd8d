// Sending sounds to the order list from the window: the ten-sound switch-over,
// refusals, a located file through ">>", and a copy that fails.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_support.h"
#include "preview/process.h"

using namespace vorlix;
using namespace vorlix::test;

class OrderListWindow : public QObject {
    Q_OBJECT
private slots:
    void tenSendsEnableCreateAndSwitchAddingOff();
    void duplicates_data();
    void duplicates();
    void nothingSelected();
    void locatedFileGoesThroughSend();
    void failedCopyChangesNothing();
    void failedSendLeavesNothingForTheNextAdd_data();
    void failedSendLeavesNothingForTheNextAdd();
};

namespace {

struct Buttons {
    bool create, send, locate, add, listen;
    bool operator==(const Buttons&) const = default;
};
Buttons buttonsOf(const ui::Vorlix& w) {
    return {w.CreateRTS->isEnabled(), w.Command2->isEnabled(), w.LocateVocWav->isEnabled(),
            w.AddVocWav->isEnabled(), w.Command4->isEnabled()};
}

// What locating a loose file leaves behind: the located path, the current
// sound and the name in WVFilename.
void locate(ui::Vorlix& w, const QString& path) {
    w.vars().LocatedPath = path.toStdString();
    w.vars().SoundPath = path.toStdString();
    w.WVFilename->setText(QFileInfo(path).fileName());
    w.vars().SoundName = w.WVFilename->text().toStdString();
}

// Starts nothing; every program "runs" fine.
class QuietLauncher final : public ProcessLauncher {
  public:
    ProgramEnding run(const ProgramCommand&, const QString&, int, int) override { return {}; }
    QString start(const ProgramCommand&, const QString&, int, int,
                  std::function<void(const ProgramEnding&)>) override {
        return {};
    }
};

} // namespace

void OrderListWindow::tenSendsEnableCreateAndSwitchAddingOff() {
    Session s;
    ui::Vorlix& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    QStringList sent;
    for (int i = 0; i < 10; ++i) {
        // Reverse order: the list keeps the order of sending, not the alphabet.
        w.File1->setCurrentRow(9 - i);
        sent << w.File1->currentItem()->text();
        w.Command2_Click();
        QCOMPARE(itemsOf(w.SoundNames), sent);
        if (i < 9) QCOMPARE(buttonsOf(w), (Buttons{false, true, true, false, true}));
    }
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(buttonsOf(w), (Buttons{true, false, false, false, true}));

    QStringList copies;
    for (const QString& name : sent) copies << s.working() + name;
    QCOMPARE(itemsOf(w.Container), copies);
    QVERIFY(!w.Container->isVisible());
    for (int i = 0; i < 10; ++i)
        QCOMPARE(readFile(copies[i]), readFile(s.temp() + sent[i]));

    // Opening another bank empties the temp folder, not the working copies.
    s.openBank(QStringLiteral("one.rts"), bankOf({{"OTHER", "RIFF"}}));
    QCOMPARE(filesIn(s.working()).size(), 10);
    QCOMPARE(w.SoundNames->count(), 10);
}

void OrderListWindow::duplicates_data() {
    QTest::addColumn<bool>("located"); // through ">>" rather than "Send to Order List >>"
    QTest::addColumn<QString>("candidate");
    QTest::newRow("same name from the contents") << false << "SND0    .wav";
    QTest::newRow("other case, located") << true << "snd0    .WAV";
    QTest::newRow("same name, located") << true << "SND0    .wav";
}

void OrderListWindow::duplicates() {
    QFETCH(bool, located);
    QFETCH(QString, candidate);

    Session s;
    ui::Vorlix& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    QCOMPARE(w.SoundNames->count(), 1);

    if (located) {
        const QString path = s.root.path() + QStringLiteral("/") + candidate;
        writeFile(path, "RIFFloose");
        locate(w, path);
        QVERIFY(w.AddVocWav->isEnabled());
        w.AddVocWav_Click();
    } else {
        w.File1->setCurrentRow(0);
        w.Command2_Click();
    }
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("This Sucks"));
    QCOMPARE(s.script.boxes[0].text, QStringLiteral("You already have a file named ") + candidate +
                                         QStringLiteral("!  All sounds must have a unique filename."));
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(w.Container->count(), 1);
    QCOMPARE(filesIn(s.working()), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(w.AddVocWav->isEnabled(), located); // a refused located file can still be sent later
}

void OrderListWindow::nothingSelected() {
    Session s;
    ui::Vorlix& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    w.File1->clearSelection();
    w.Command2_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].text, QStringLiteral("You want me to send what?"));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("You're an inspiration for birth control!"));
    QCOMPARE(w.SoundNames->count(), 0);
    QCOMPARE(filesIn(s.working()), QStringList());
}

void OrderListWindow::locatedFileGoesThroughSend() {
    Session s;
    ui::Vorlix& w = s.open();
    const QString loose = s.root.path() + QStringLiteral("/Loose One.voc");
    writeFile(loose, "Creative loose");
    locate(w, loose);
    QVERIFY(w.AddVocWav->isEnabled());

    // A contents-list preview in between does not change what ">>" sends.
    w.vars().SoundPath = "/elsewhere/other.wav";
    w.AddVocWav_Click();
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("Loose One.voc")});
    QCOMPARE(readFile(s.working() + QStringLiteral("Loose One.voc")), std::string("Creative loose"));
    QCOMPARE(w.WVFilename->text(), QString());
    QVERIFY(!w.AddVocWav->isEnabled());

    // Sending from the contents list clears a located name that was waiting.
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    locate(w, loose);
    w.File1->setCurrentRow(3);
    w.Command2_Click();
    QCOMPARE(w.SoundNames->count(), 2);
    QCOMPARE(w.WVFilename->text(), QString());
    QVERIFY(!w.AddVocWav->isEnabled());
    QCOMPARE(w.vars().SoundPath, (s.temp() + QStringLiteral("SND3    .voc")).toStdString());
}

void OrderListWindow::failedCopyChangesNothing() {
    Session s;
    ui::Vorlix& w = s.open();
    const QString gone = s.root.path() + QStringLiteral("/gone.wav");
    writeFile(gone, "RIFF");
    locate(w, gone);
    QFile::remove(gone);
    w.AddVocWav_Click();

    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes[0].text.startsWith(gone), qPrintable(s.script.boxes[0].text));
    QVERIFY2(s.script.boxes[0].text.contains(QStringLiteral("No such file")), qPrintable(s.script.boxes[0].text));
    QCOMPARE(w.SoundNames->count(), 0);
    QCOMPARE(w.Container->count(), 0);
    QCOMPARE(w.WVFilename->text(), QStringLiteral("gone.wav"));
    QVERIFY(w.AddVocWav->isEnabled());
    QCOMPARE(filesIn(s.working()), QStringList());
}

void OrderListWindow::failedSendLeavesNothingForTheNextAdd_data() {
    QTest::addColumn<bool>("removeWorkingFolder"); // else the selected sound's file goes
    QTest::newRow("source gone") << false;
#ifndef _WIN32 // Windows refuses: the window holds its working folder without leave to delete
    QTest::newRow("working folder gone") << true;
#endif
}

// A located file named as a listed sound waits in WVFilename; a send from the
// contents list then fails. ">>" must still judge the located name, so the
// listed sound's working copy is never replaced by the loose file.
void OrderListWindow::failedSendLeavesNothingForTheNextAdd() {
    QFETCH(bool, removeWorkingFolder);
    Session s;
    QuietLauncher launcher;
    ui::Platform platform = s.script.platform();
    platform.processes = &launcher;
    s.window = std::make_unique<ui::Vorlix>(platform);
    ui::Vorlix& w = *s.window;
    const auto sounds = tenSounds();
    s.openBank(QStringLiteral("ten.rts"), bankOf(sounds));
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});

    const QString loose = s.banks() + QStringLiteral("/SND0    .wav");
    writeFile(loose, "RIFFloose");
    s.script.choose(loose);
    w.LocateVocWav_Click();
    QCOMPARE(w.WVFilename->text(), QStringLiteral("SND0    .wav"));
    QVERIFY(w.AddVocWav->isEnabled());
    const std::string pathBefore = w.vars().SoundPath, nameBefore = w.vars().SoundName;

    w.File1->setCurrentRow(1);
    if (removeWorkingFolder)
        QVERIFY(QDir(s.working()).removeRecursively());
    else
        QVERIFY(QFile::remove(s.temp() + QStringLiteral("SND1    .voc")));
    w.Command2_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QCOMPARE(w.vars().SoundPath, pathBefore);
    QCOMPARE(w.vars().SoundName, nameBefore);
    QCOMPARE(w.WVFilename->text(), QStringLiteral("SND0    .wav"));
    QVERIFY(w.AddVocWav->isEnabled());

    w.AddVocWav_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(2));
    QCOMPARE(s.script.boxes[1].title, QStringLiteral("This Sucks"));
    QVERIFY2(s.script.boxes[1].text.contains(QStringLiteral("SND0    .wav")),
             qPrintable(s.script.boxes[1].text));
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(w.Container->count(), 1);
    if (removeWorkingFolder) {
        // The folder took the first copy with it; nothing took its place.
        QCOMPARE(filesIn(s.working()), QStringList());
        return;
    }
    QCOMPARE(readFile(s.working() + QStringLiteral("SND0    .wav")), sounds[0].second);

    // The bank made next holds the bank's own ten sounds, each once.
    s.openBank(QStringLiteral("ten.rts"), bankOf(sounds));
    for (int i = 1; i < 10; ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    QCOMPARE(w.SoundNames->count(), 10);
    w.Text2->setText(QStringLiteral("Out.rts"));
    w.CreateRTS_Click();
    QCOMPARE(s.script.boxes.back().title, QStringLiteral("Groovy!"));
    std::string data;
    for (const auto& sound : sounds)
        data += sound.second;
    const std::string bank = readFile(s.start() + QStringLiteral("/Out.rts"));
    QCOMPARE(bank.substr(12, data.size()), data);
    QCOMPARE(bank.size(), 12 + data.size() + 12 * 16);
}

QTEST_MAIN(OrderListWindow)
#include "order_list_window_test.moc"
