// Sending sounds to the order list from the window: the ten-sound switch-over,
// refusals, a located file through ">>", and a copy that fails. Editing it:
// removing and moving sounds by key, context menu and drag, and the keys the
// tooltips name.

#include <algorithm>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "gui_support.h"
#include "preview/process.h"
#include "recording_launcher.h"
#include "sound_bytes.h"
#include "ui/game_marks.h"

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
    void removeInTheMiddleThenSendAgain_data();
    void removeInTheMiddleThenSendAgain();
    void removeThatFailsChangesNothing();
    void moves_data();
    void moves();
    void dragMovesThroughTheModel();
    void menuFollowsTheRow();
    void tooltipsNameTheKeys();
    void modelRulesHoldThroughAnEditingSession();
    void movedRowStaysInSight();
    void oddNamesShowPrintable();
};

namespace {

struct Buttons {
    bool create, send, locate, add, listen;
    bool operator==(const Buttons&) const = default;
};
Buttons buttonsOf(const ui::MainWindow& w) {
    return {w.CreateRTS->isEnabled(), w.Command2->isEnabled(), w.LocateVocWav->isEnabled(),
            w.AddVocWav->isEnabled(), w.Command4->isEnabled()};
}

// What locating a loose file leaves behind: the located path, the current
// sound and the name in WVFilename.
void locate(ui::MainWindow& w, const QString& path) {
    w.sessionToSetUp().locatedPath = path.toStdString();
    w.sessionToSetUp().sound.path = path.toStdString();
    w.WVFilename->setText(QFileInfo(path).fileName());
    w.sessionToSetUp().sound.name = w.WVFilename->text().toStdString();
}

// A tooltip's text as shown: Qt takes the program's tooltips for rich text.
QString shownTip(const ShownItem& item) {
    QTextDocument d;
    d.setHtml(item.toolTip);
    return d.toPlainText();
}

// The last line of an item's tooltip: its key, below a mark's reason.
QString keyLine(const ShownItem& item) {
    return shownTip(item).split(QLatin1Char('\n')).last();
}
QString keyLine(const QListWidgetItem* item) {
    return keyLine(shownItem(item));
}

// The names and working copies of tenSounds() in the given order.
QStringList namesIn(const std::vector<int>& order) {
    QStringList n;
    for (int i : order)
        n << QStringLiteral("SND%1    .%2").arg(i).arg(i % 2 == 0 ? "wav" : "voc");
    return n;
}

// The order list's view, the flow's list and the working folder hold the
// sounds in this order, and each order-list row names the key it gets.
void expectListed(const Session& s, const ui::MainWindow& w, const std::vector<int>& order) {
    const QStringList names = namesIn(order);
    QCOMPARE(itemsOf(w.SoundNames), names);
    QStringList copies;
    for (const QString& n : names)
        copies << s.working() + n;
    QCOMPARE(workingCopiesOf(w.SoundNames), copies);
    std::vector<std::string> shown, held;
    for (const QString& n : names)
        shown.push_back(n.toStdString());
    QCOMPARE(w.orderList().names, shown);
    for (const QString& c : copies)
        held.push_back(c.toStdString());
    QCOMPARE(w.orderList().workingCopies, held);
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(filesIn(s.working()), sorted);
    const auto sounds = tenSounds();
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(readFile(copies[i]),
                 sounds[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].second);
        // These sounds are marked: the reason comes first, the key below it.
        QCOMPARE(keyLine(shownItem(w.SoundNames, i)),
                 QStringLiteral("ALT+F%1 in the game").arg(i + 1));
    }
}

// "Create RTS..." writes exactly the bank of these sounds in this order.
void expectBankInOrder(Session& s, ui::MainWindow& w, const std::vector<int>& order) {
    QVERIFY(w.CreateRTS->isEnabled());
    w.Text2->setText(QStringLiteral("Edited.rts"));
    const std::size_t before = s.script.boxes.size();
    w.CreateRTS_Click();
    QCOMPARE(s.script.boxes.size(), before + 1);
    QCOMPARE(s.script.boxes.back().title, QStringLiteral("Groovy!"));
    const auto sounds = tenSounds();
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i : order)
        expected.emplace_back(sounds[static_cast<std::size_t>(i)].first + "    ",
                              sounds[static_cast<std::size_t>(i)].second);
    QCOMPARE(readFile(s.start() + QStringLiteral("/Edited.rts")), bankOf(expected));
}

std::vector<int> inOrder() {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

} // namespace

void OrderListWindow::tenSendsEnableCreateAndSwitchAddingOff() {
    Session s;
    ui::MainWindow& w = s.open();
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
    for (const QString& name : sent)
        copies << s.working() + name;
    QCOMPARE(workingCopiesOf(w.SoundNames), copies);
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
    ui::MainWindow& w = s.open();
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
    QCOMPARE(s.script.boxes[0].text,
             QStringLiteral("You already have a file named ") + candidate +
                 QStringLiteral("!  All sounds must have a unique filename."));
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(workingCopiesOf(w.SoundNames).size(), 1);
    QCOMPARE(filesIn(s.working()), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(w.AddVocWav->isEnabled(), located); // a refused located file can still be sent later
}

void OrderListWindow::nothingSelected() {
    Session s;
    ui::MainWindow& w = s.open();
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
    ui::MainWindow& w = s.open();
    const QString loose = s.root.path() + QStringLiteral("/Loose One.voc");
    writeFile(loose, "Creative loose");
    locate(w, loose);
    QVERIFY(w.AddVocWav->isEnabled());

    // A contents-list preview in between does not change what ">>" sends.
    w.sessionToSetUp().sound.path = "/elsewhere/other.wav";
    w.AddVocWav_Click();
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("Loose One.voc")});
    QCOMPARE(readFile(s.working() + QStringLiteral("Loose One.voc")),
             std::string("Creative loose"));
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
    QCOMPARE(w.session().sound.path, (s.temp() + QStringLiteral("SND3    .voc")).toStdString());
}

void OrderListWindow::failedCopyChangesNothing() {
    Session s;
    ui::MainWindow& w = s.open();
    const QString gone = s.root.path() + QStringLiteral("/gone.wav");
    writeFile(gone, "RIFF");
    locate(w, gone);
    QFile::remove(gone);
    w.AddVocWav_Click();

    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes[0].text.startsWith(gone), qPrintable(s.script.boxes[0].text));
    QVERIFY2(s.script.boxes[0].text.contains(QStringLiteral("No such file")),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(w.SoundNames->count(), 0);
    QCOMPARE(workingCopiesOf(w.SoundNames).size(), 0);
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
    VORLIX_SKIP_WITHOUT_PLAYER();
    QFETCH(bool, removeWorkingFolder);
    Session s;
    RecordingLauncher launcher;
    ui::MainWindow& w = s.open(launcher);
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
    const std::string pathBefore = w.session().sound.path, nameBefore = w.session().sound.name;

    w.File1->setCurrentRow(1);
    if (removeWorkingFolder)
        QVERIFY(QDir(s.working()).removeRecursively());
    else
        QVERIFY(QFile::remove(s.temp() + QStringLiteral("SND1    .voc")));
    w.Command2_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QCOMPARE(w.session().sound.path, pathBefore);
    QCOMPARE(w.session().sound.name, nameBefore);
    QCOMPARE(w.WVFilename->text(), QStringLiteral("SND0    .wav"));
    QVERIFY(w.AddVocWav->isEnabled());

    w.AddVocWav_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(2));
    QCOMPARE(s.script.boxes[1].title, QStringLiteral("This Sucks"));
    QVERIFY2(s.script.boxes[1].text.contains(QStringLiteral("SND0    .wav")),
             qPrintable(s.script.boxes[1].text));
    QCOMPARE(itemsOf(w.SoundNames), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(workingCopiesOf(w.SoundNames).size(), 1);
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

void OrderListWindow::removeInTheMiddleThenSendAgain_data() {
    QTest::addColumn<bool>("byMenu"); // else by the Delete key
    QTest::newRow("Delete key") << false;
    QTest::newRow("context menu") << true;
}

void OrderListWindow::removeInTheMiddleThenSendAgain() {
    QFETCH(bool, byMenu);
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    expectListed(s, w, inOrder());

    w.SoundNames->setCurrentRow(4);
    if (byMenu) {
        QMenu menu;
        w.buildOrderListMenu(menu, 4);
        menu.actions().at(0)->trigger();
    } else {
        QTest::keyClick(w.SoundNames, Qt::Key_Delete);
    }
    QVERIFY(s.script.boxes.empty());
    expectListed(s, w, {0, 1, 2, 3, 5, 6, 7, 8, 9});
    QCOMPARE(buttonsOf(w), (Buttons{false, true, true, false, true}));
    QCOMPARE(w.SoundNames->currentRow(), 4); // the next sound, ready for another Delete

    // The sound can come back, at the end; a bank then follows the list.
    w.File1->setCurrentRow(4);
    w.Command2_Click();
    QVERIFY(s.script.boxes.empty());
    expectListed(s, w, {0, 1, 2, 3, 5, 6, 7, 8, 9, 4});
    QCOMPARE(buttonsOf(w), (Buttons{true, false, false, false, true}));
    expectBankInOrder(s, w, {0, 1, 2, 3, 5, 6, 7, 8, 9, 4});
}

void OrderListWindow::removeThatFailsChangesNothing() {
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    // A folder in the copy's place cannot go as a copy would.
    const QString copy = s.working() + QStringLiteral("SND2    .wav");
    QVERIFY(QFile::remove(copy));
    QVERIFY(QDir().mkpath(copy));
    writeFile(copy + QStringLiteral("/inside"), "x");
    w.SoundNames->setCurrentRow(2);
    QTest::keyClick(w.SoundNames, Qt::Key_Delete);
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes[0].text.startsWith(copy + QStringLiteral(": cannot be deleted")),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(w.SoundNames->count(), 10);
    QCOMPARE(workingCopiesOf(w.SoundNames).size(), 10);
    QCOMPARE(w.orderList().count(), 10);
    QCOMPARE(buttonsOf(w), (Buttons{true, false, false, false, true}));
    QCOMPARE(readFile(copy + QStringLiteral("/inside")), std::string("x"));
}

void OrderListWindow::moves_data() {
    QTest::addColumn<bool>("byMenu"); // else by Alt+Up and Alt+Down
    QTest::newRow("keys") << false;
    QTest::newRow("context menu") << true;
}

void OrderListWindow::moves() {
    QFETCH(bool, byMenu);
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    // Moves the current sound; false when there was no way to.
    auto move = [&](bool up) {
        const int row = w.SoundNames->currentRow();
        if (!byMenu) {
            QTest::keyClick(w.SoundNames, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
            return true;
        }
        QMenu menu;
        w.buildOrderListMenu(menu, row);
        QAction* a = menu.actions().at(up ? 1 : 2);
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    };

    // At the edges nothing moves, and the selection stays.
    w.SoundNames->setCurrentRow(0);
    QCOMPARE(move(true), !byMenu);
    QCOMPARE(w.SoundNames->currentRow(), 0);
    w.SoundNames->setCurrentRow(9);
    QCOMPARE(move(false), !byMenu);
    QCOMPARE(w.SoundNames->currentRow(), 9);
    expectListed(s, w, inOrder());

    // The selection goes with the sound, so it can be moved on.
    w.SoundNames->setCurrentRow(3);
    QVERIFY(move(false));
    QCOMPARE(w.SoundNames->currentRow(), 4);
    QVERIFY(move(false));
    expectListed(s, w, {0, 1, 2, 4, 5, 3, 6, 7, 8, 9});
    w.SoundNames->setCurrentRow(9);
    QVERIFY(move(true));
    QVERIFY(move(true));
    QCOMPARE(w.SoundNames->currentRow(), 7);
    expectListed(s, w, {0, 1, 2, 4, 5, 3, 6, 9, 7, 8});
    QVERIFY(s.script.boxes.empty());
    QCOMPARE(buttonsOf(w), (Buttons{true, false, false, false, true})); // moving changes no button
    expectBankInOrder(s, w, {0, 1, 2, 4, 5, 3, 6, 9, 7, 8});
}

// A drop within the list moves the model's row, as the view does it.
void OrderListWindow::dragMovesThroughTheModel() {
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    QVERIFY(w.SoundNames->dragEnabled());
    QCOMPARE(w.SoundNames->dragDropMode(), QAbstractItemView::InternalMove);
    QVERIFY(w.SoundNames->model()->moveRow(QModelIndex(), 1, QModelIndex(), 9)); // before the last
    expectListed(s, w, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9});
    QVERIFY(w.SoundNames->model()->moveRow(QModelIndex(), 9, QModelIndex(), 0));
    expectListed(s, w, {9, 0, 2, 3, 4, 5, 6, 7, 8, 1});
    expectBankInOrder(s, w, {9, 0, 2, 3, 4, 5, 6, 7, 8, 1});
}

void OrderListWindow::menuFollowsTheRow() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    for (int i = 0; i < 3; ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    struct Case {
        int row;
        bool remove, up, down;
    };
    for (const Case& c :
         {Case{0, true, false, true}, Case{1, true, true, true}, Case{2, true, true, false}}) {
        QMenu menu;
        w.buildOrderListMenu(menu, c.row);
        QStringList texts;
        QList<bool> enabled;
        for (QAction* a : menu.actions()) {
            texts << a->text();
            enabled << a->isEnabled();
        }
        // A marked sound adds its fix below a separator.
        QCOMPARE(texts.mid(0, 4),
                 (QStringList{QStringLiteral("Remove"), QStringLiteral("Move up"),
                              QStringLiteral("Move down"), QStringLiteral("Listen")}));
        QCOMPARE(enabled.mid(0, 4), (QList<bool>{c.remove, c.up, c.down, c.remove}));
        const bool marked = ui::isMarked(w.SoundNames->rowAt(c.row));
        QCOMPARE(texts.size(), marked ? 6 : 4);
        if (marked) QCOMPARE(texts[5], QStringLiteral("Make playable for the original game"));
    }
    // Below ten, a remove leaves sending on and creating off.
    QMenu menu;
    w.buildOrderListMenu(menu, 0);
    menu.actions().at(0)->trigger();
    expectListed(s, w, {1, 2});
    QCOMPARE(buttonsOf(w), (Buttons{false, true, true, false, true}));
    // Delete with nothing selected removes nothing.
    w.SoundNames->clearSelection();
    QTest::keyClick(w.SoundNames, Qt::Key_Delete);
    expectListed(s, w, {1, 2});
}

// The contents list names each sound's entry and key; the order list the key
// each sound will get, kept up to date.
void OrderListWindow::tooltipsNameTheKeys() {
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(keyLine(w.File1->item(i)),
                 QStringLiteral("Entry %1: ALT+F%1 in the game").arg(i + 1));

    // Without markers the first sound is entry 0, which no key plays, and
    // one past ten has none either; of two entries with one name the later
    // one is in the file.
    const auto sounds = tenSounds();
    std::vector<RawEntry> dir;
    std::string data;
    auto entry = [&](const std::string& name, int sound) {
        if (sound < 0) {
            dir.push_back({0, 0, name});
            return;
        }
        const std::string& bytes = sounds[static_cast<std::size_t>(sound)].second;
        dir.push_back({static_cast<std::uint32_t>(12 + data.size()),
                       static_cast<std::uint32_t>(bytes.size()), name});
        data += bytes;
    };
    entry("SND1", 1);
    entry("SND0", 0);
    entry("PAD", -1);
    entry("SND0", 0);
    entry("PAD", -1);
    for (int i = 2; i <= 8; ++i)
        entry("SND" + std::to_string(i), i);
    s.openBank(QStringLiteral("bare.rts"), buildBank(dir, data));
    QCOMPARE(itemsOf(w.File1), namesIn({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(keyLine(w.File1->item(0)), QStringLiteral("Entry 3: ALT+F3 in the game"));
    QCOMPARE(keyLine(w.File1->item(1)), QStringLiteral("Entry 0: no key plays it in the game"));
    QCOMPARE(keyLine(w.File1->item(2)), QStringLiteral("Entry 5: ALT+F5 in the game"));
    QCOMPARE(keyLine(w.File1->item(7)), QStringLiteral("Entry 10: ALT+F10 in the game"));
    QCOMPARE(keyLine(w.File1->item(8)), QStringLiteral("Entry 11: no key plays it in the game"));

    // Order-list keys follow sends, moves and removes.
    for (int i : {3, 5, 7}) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    expectListed(s, w, {3, 5, 7}); // with the keys ALT+F1 to ALT+F3
    w.SoundNames->setCurrentRow(2);
    QTest::keyClick(w.SoundNames, Qt::Key_Up, Qt::AltModifier);
    expectListed(s, w, {3, 7, 5});
    w.SoundNames->setCurrentRow(0);
    QTest::keyClick(w.SoundNames, Qt::Key_Delete);
    expectListed(s, w, {7, 5});
}

// Every change a user can make, with Qt's model checker on the flow's model
// and on the rows the view shows; after each, the view, the flow and the
// working folder hold the same sounds.
void OrderListWindow::modelRulesHoldThroughAnEditingSession() {
    Session s;
    ui::MainWindow& w = s.open();
    QAbstractItemModel* shown = w.SoundNames->model();
    QAbstractItemModel* held = qobject_cast<QIdentityProxyModel*>(shown)->sourceModel();
    QVERIFY(held);
    QAbstractItemModelTester checkShown(shown,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester checkHeld(held,
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto inStep = [&] {
        QStringList names, copies;
        for (std::size_t i = 0; i < w.orderList().names.size(); ++i) {
            names << QString::fromStdString(w.orderList().names[i]);
            copies << QString::fromStdString(w.orderList().workingCopies[i]);
        }
        QCOMPARE(itemsOf(w.SoundNames), names);
        QCOMPARE(workingCopiesOf(w.SoundNames), copies);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(filesIn(s.working()), sorted);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(keyLine(shownItem(w.SoundNames, i)),
                     QStringLiteral("ALT+F%1 in the game").arg(i + 1));
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        QKeyEvent e(QEvent::KeyPress, k, mods, QString(), repeat);
        QApplication::sendEvent(w.SoundNames, &e);
    };

    s.fillOrderList();
    w.File1->setCurrentRow(0);
    w.Command2_Click(); // an eleventh: refused
    QCOMPARE(s.script.boxes.size(), std::size_t{1});
    inStep();
    QCOMPARE(w.SoundNames->count(), 10);

    // Held down: Alt+Down repeats past the end, Alt+Up past the top.
    w.SoundNames->setCurrentRow(0);
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_Down, Qt::AltModifier, i > 0);
    QCOMPARE(w.SoundNames->currentRow(), 9);
    expectListed(s, w, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_Up, Qt::AltModifier, i > 0);
    QCOMPARE(w.SoundNames->currentRow(), 0);
    expectListed(s, w, inOrder());

    // Drops at both edges, onto itself and right below itself.
    QVERIFY(shown->moveRow(QModelIndex(), 0, QModelIndex(), 10));
    QVERIFY(shown->moveRow(QModelIndex(), 8, QModelIndex(), 0));
    QVERIFY(!shown->moveRow(QModelIndex(), 4, QModelIndex(), 4));
    QVERIFY(!shown->moveRow(QModelIndex(), 4, QModelIndex(), 5));
    QVERIFY(!shown->moveRow(QModelIndex(), 9, QModelIndex(), 11));
    expectListed(s, w, {9, 1, 2, 3, 4, 5, 6, 7, 8, 0});
    expectBankInOrder(s, w, {9, 1, 2, 3, 4, 5, 6, 7, 8, 0});

    // Delete of a sound just moved, then of the last, then of all.
    w.SoundNames->setCurrentRow(5);
    key(Qt::Key_Up, Qt::AltModifier);
    key(Qt::Key_Delete);
    expectListed(s, w, {9, 1, 2, 3, 4, 6, 7, 8, 0});
    QCOMPARE(w.SoundNames->currentRow(), 4);
    w.SoundNames->setCurrentRow(8);
    key(Qt::Key_Delete);
    QCOMPARE(w.SoundNames->currentRow(), 7);
    while (w.SoundNames->count() > 0)
        key(Qt::Key_Delete);
    key(Qt::Key_Delete);
    key(Qt::Key_Down, Qt::AltModifier);
    inStep();
    QCOMPARE(s.script.boxes.size(), std::size_t{2}); // the eleventh's refusal, "Groovy!"
    QCOMPARE(s.script.boxes[1].title, QStringLiteral("Groovy!"));

    // Another bank opened: the list keeps its sounds. One made playable,
    // then moved: it keeps its new name and copy.
    s.fillOrderList();
    for (int i = 0; i < 9; ++i) {
        w.SoundNames->setCurrentRow(0);
        key(Qt::Key_Delete);
    }
    s.openBank(QStringLiteral("fix.rts"), bankOf({{"ADPCM4", vocBytes(1)}}));
    w.File1->setCurrentRow(0);
    w.Command2_Click();
    QCOMPARE(itemsOf(w.SoundNames),
             (QStringList{QStringLiteral("SND9    .voc"), QStringLiteral("ADPCM4  .voc")}));
    QMenu menu;
    w.addOrderListMenuActions(menu, 1);
    QAction* fix = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("Make playable for the original game")) fix = a;
    QVERIFY(fix);
    fix->trigger();
    QCOMPARE(s.script.boxes.size(), std::size_t{2});
    key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(itemsOf(w.SoundNames),
             (QStringList{QStringLiteral("ADPCM4  .wav"), QStringLiteral("SND9    .voc")}));
    QVERIFY(!ui::isMarked(w.SoundNames->rowAt(0)));
    inStep();
}

// A sound moved by key to a row out of sight is scrolled to, as a cursor
// key would.
void OrderListWindow::movedRowStaysInSight() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    s.fillOrderList();
    w.SoundNames->scrollToTop();
    const QRect inSight = w.SoundNames->viewport()->rect();
    int row = 0;
    while (inSight.contains(w.SoundNames->visualRect(w.SoundNames->rowAt(row + 1))))
        ++row;
    QVERIFY(row < 9); // the list shows fewer than ten whole rows
    w.SoundNames->setCurrentRow(row);
    QTest::keyClick(w.SoundNames, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(w.SoundNames->currentRow(), row + 1);
    QVERIFY(inSight.contains(w.SoundNames->visualRect(w.SoundNames->rowAt(row + 1))));
    // And back up to the top from below.
    w.SoundNames->setCurrentRow(9);
    w.SoundNames->scrollToBottom();
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(w.SoundNames, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(w.SoundNames->currentRow(), 0);
    QVERIFY(inSight.contains(w.SoundNames->visualRect(w.SoundNames->rowAt(0))));
}

// A loose file's name is listed as it is, but shown, and told to a screen
// reader, with its control and direction characters spelled out: a name
// must not break the row into lines or read backwards. Markup stays text.
void OrderListWindow::oddNamesShowPrintable() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    struct Case {
        QString name, shown;
    };
    const std::vector<Case> cases{
        {QStringLiteral("a\x01"
                        "b.wav"),
         QStringLiteral("a\\x01b.wav")},
        {QStringLiteral("n\nl.wav"), QStringLiteral("n\\x0al.wav")},
        {QString::fromUtf8("\u202E"
                           "evil.wav"),
         QStringLiteral("\\u{202e}evil.wav")},
        {QString::fromUtf8("q\u200F"
                           "r.wav"),
         QStringLiteral("q\\u{200f}r.wav")},
        {QStringLiteral("<i>&amp;.wav"), QStringLiteral("<i>&amp;.wav")},
    };
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.SoundNames);
    QVERIFY(list);
    std::size_t i = 0;
    for (const Case& c : cases) {
#ifdef Q_OS_WIN
        // Windows has no file names with control characters or "<".
        if (std::any_of(c.name.begin(), c.name.end(),
                        [](QChar ch) { return ch < u' ' || ch == u'<'; }))
            continue;
#endif
        const QString path = s.banks() + QLatin1Char('/') + c.name;
        writeFile(path, tenSounds()[0].second);
        locate(w, path);
        w.AddVocWav->setFocus();
        w.AddVocWav_Click();
        QVERIFY2(s.script.boxes.empty(), qPrintable(c.shown));
        const int row = static_cast<int>(i);
        QCOMPARE(w.orderList().names[i], c.name.toStdString()); // listed as it is
        QCOMPARE(shownItem(w.SoundNames, row).text, c.shown);
        QAccessibleInterface* item = list->child(row);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), c.shown);
        // The announcement of the send names it the same way.
        QWidget* told = QApplication::focusWidget();
        QVERIFY(told);
        QVERIFY2(told->accessibleDescription().startsWith(c.shown + QStringLiteral(" added")),
                 qPrintable(told->accessibleDescription()));
        ++i;
    }
}

QTEST_MAIN(OrderListWindow)
#include "order_list_window_test.moc"
