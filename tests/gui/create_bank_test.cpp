// "Create RTS...": the exact bank in the start folder, the ".rts" suffix, the
// report, a second bank under another name, the question before a file there
// is replaced, and failures that leave no file.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_support.h"

using namespace vorlix;
using namespace vorlix::test;

class CreateBank : public QObject {
    Q_OBJECT
  private slots:
    void writesTheExactBankAndCanRepeat();
    void failures_data();
    void failures();
    void replacingAsksFirst_data();
    void replacingAsksFirst();
    void noQuestionForAnUnusableName();
    void neverIntoAScratchFolder_data();
    void neverIntoAScratchFolder();
};

namespace {

// The ten sounds of tenSounds() as they come back from a bank: each entry name
// is the eight-character slot, blanks included.
std::string expectedBank() {
    auto sounds = tenSounds();
    for (auto& [name, bytes] : sounds)
        name.resize(8, ' ');
    return bankOf(sounds);
}

QString report(const QString& name, const QString& folder) {
    const bool upper = kCaseInsensitiveFileSystem;
    return QStringLiteral("Finished Saving ") + (upper ? name.toUpper() : name) +
           QStringLiteral("!  This file was saved in ") + (upper ? folder.toUpper() : folder);
}

// None of the ten stand-in sounds is one the game plays: the report names them all.
QString silent(const QStringList& names) {
    return QStringLiteral("\n\nThe original game will not play: ") +
           names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace

void CreateBank::writesTheExactBankAndCanRepeat() {
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    QVERIFY(w.CreateRTS->isEnabled());
    const QStringList names = itemsOf(w.SoundNames);

    w.Text2->setText(QStringLiteral("MyBank"));
    QTest::mouseClick(w.CreateRTS, Qt::LeftButton);
    QCOMPARE(w.Text2->text(), QStringLiteral("MyBank.rts"));
    const std::string bank = readFile(s.start() + QStringLiteral("/MyBank.rts"));
    std::size_t total = 0;
    for (const auto& sound : tenSounds())
        total += sound.second.size();
    QCOMPARE(bank.size(), 12 + total + 192);
    QCOMPARE(bank, expectedBank());
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Groovy!"));
    QCOMPARE(s.script.boxes[0].text,
             report(QStringLiteral("MyBank.rts"), s.start()) + silent(names));

    // Again at once, under a name that already ends in the suffix.
    w.Text2->setText(QStringLiteral("Second.RTS"));
    w.CreateRTS_Click();
    QCOMPARE(w.Text2->text(), QStringLiteral("Second.RTS"));
    QCOMPARE(readFile(s.start() + QStringLiteral("/Second.RTS")), expectedBank());
    QCOMPARE(s.script.boxes.at(1).text,
             report(QStringLiteral("Second.RTS"), s.start()) + silent(names));
    QCOMPARE(readFile(s.start() + QStringLiteral("/MyBank.rts")), expectedBank());

    // The list, the copies and the buttons are as they were.
    QCOMPARE(itemsOf(w.SoundNames), names);
    QCOMPARE(filesIn(s.working()).size(), 10);
    QVERIFY(w.CreateRTS->isEnabled());
    QVERIFY(!w.Command2->isEnabled() && !w.LocateVocWav->isEnabled() && !w.AddVocWav->isEnabled());

    // The new bank opens again with the same sounds.
    s.script.choose(s.start() + QStringLiteral("/MyBank.rts"));
    w.Command1_Click();
    QCOMPARE(itemsOf(w.File1), names);
    QCOMPARE(currentFolderText(), s.start().toStdString());
}

void CreateBank::failures_data() {
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("shownAs");  // Text2 afterwards
    QTest::addColumn<QString>("mentions"); // in the message
    QTest::addColumn<QString>("copy");     // what becomes of a working copy: gone, link, or kept

    QTest::newRow("name with a folder") << "../up"
                                        << "../up.rts"
                                        << "../up.rts"
                                        << "";
    QTest::newRow("name with a colon") << "a:b.rts"
                                       << "a:b.rts"
                                       << "a:b.rts"
                                       << "";
    QTest::newRow("a working copy gone") << "MyCool.rts"
                                         << "MyCool.rts"
                                         << "SND4    .wav"
                                         << "gone";
#ifndef _WIN32
    // Whatever the link leads to is not the sound that was sent.
    QTest::newRow("a working copy swapped for a link")
        << "MyCool.rts"
        << "MyCool.rts"
        << "SND4    .wav: cannot be read: it is a link"
        << "link";
#endif
    QTest::newRow("a folder of that name") << "taken.rts"
                                           << "taken.rts"
                                           << "taken.rts"
                                           << "";
}

void CreateBank::failures() {
    QFETCH(QString, text2);
    QFETCH(QString, shownAs);
    QFETCH(QString, mentions);
    QFETCH(QString, copy);

    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    QDir(s.start()).mkdir(QStringLiteral("taken.rts"));
    writeFile(s.start() + QStringLiteral("/MyCool.rts"), "an older bank");
    if (!copy.isEmpty()) QFile::remove(s.working() + QStringLiteral("SND4    .wav"));
    if (copy == QLatin1String("link")) {
        writeFile(s.start() + QStringLiteral("/private.txt"), "not for any bank");
        QVERIFY(QFile::link(s.start() + QStringLiteral("/private.txt"),
                            s.working() + QStringLiteral("SND4    .wav")));
    }
    const QStringList before = filesIn(s.start());
    const QStringList names = itemsOf(w.SoundNames);

    w.Text2->setText(text2);
    s.script.answer(true); // MyCool.rts may be replaced
    w.CreateRTS_Click();
    QCOMPARE(w.Text2->text(), shownAs);
    const std::size_t asked = shownAs == QLatin1String("MyCool.rts") ? 1 : 0;
    QCOMPARE(s.script.boxes.size(), asked + 1);
    QCOMPARE(s.script.boxes.back().title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes.back().text.contains(mentions), qPrintable(s.script.boxes.back().text));
    QVERIFY(!s.script.boxes.back().text.startsWith(QStringLiteral("Finished")));

    // No partial file, the older bank untouched, nothing written outside.
    QCOMPARE(filesIn(s.start()), before);
    QCOMPARE(readFile(s.start() + QStringLiteral("/MyCool.rts")), std::string("an older bank"));
    QCOMPARE(filesIn(s.root.path()), QStringList());
    QCOMPARE(itemsOf(w.SoundNames), names);
    QVERIFY(w.CreateRTS->isEnabled());
    QVERIFY(!w.Command2->isEnabled());
}

// A file already there is replaced only after a Yes, the question naming it
// (and saying so when it is the bank open now); No, or no answer, writes
// nothing and says nothing more.
void CreateBank::replacingAsksFirst_data() {
    QTest::addColumn<QString>("name");  // typed; "ten" is the bank opened
    QTest::addColumn<int>("answer");    // 1 Yes, 0 No, -1 not answered
    QTest::addColumn<bool>("openBank"); // the question says it is the open bank
    QTest::newRow("another file, No") << "Old" << 0 << false;
    QTest::newRow("another file, no answer") << "Old" << -1 << false;
    QTest::newRow("another file, Yes") << "Old" << 1 << false;
    QTest::newRow("the open bank, No") << "ten" << 0 << true;
    QTest::newRow("the open bank, Yes") << "ten" << 1 << true;
}

void CreateBank::replacingAsksFirst() {
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, openBank);
    Session s;
    ui::MainWindow& w = s.open();
    // The bank opened from the start folder itself, so that its name is the
    // one typed.
    const QString opened = s.start() + QStringLiteral("/ten.rts");
    writeFile(opened, bankOf(tenSounds()));
    s.script.choose(opened);
    w.Command1_Click();
    for (int i = 0; i < 10; ++i) {
        w.File1->setCurrentRow(i);
        w.Command2_Click();
    }
    const QString target = s.start() + QLatin1Char('/') + name + QStringLiteral(".rts");
    if (!openBank) writeFile(target, "the user's own file");
    const std::string before = readFile(target);
    s.script.boxes.clear();

    if (answer >= 0) s.script.answer(answer == 1);
    w.Text2->setText(name);
    w.CreateRTS_Click();

    QVERIFY(!s.script.boxes.empty());
    const ShownBox& q = s.script.boxes.front();
    QVERIFY(q.question);
    QVERIFY2(q.text.contains(name + QStringLiteral(".rts already exists in ") + s.start()),
             qPrintable(q.text));
    QCOMPARE(q.text.contains(QStringLiteral("the bank that is open")), openBank);
    QCOMPARE(w.Text2->text(), name + QStringLiteral(".rts"));
    if (answer == 1) {
        QCOMPARE(s.script.boxes.size(), std::size_t(2));
        QCOMPARE(s.script.boxes[1].title, QStringLiteral("Groovy!"));
        QCOMPARE(readFile(target), expectedBank());
    } else {
        QCOMPARE(s.script.boxes.size(), std::size_t(1));
        QCOMPARE(readFile(target), before);
        QCOMPARE(filesIn(s.start()).size(), openBank ? 1 : 2); // nothing half-written either
    }
}

// A name that cannot be written is refused before anything is asked: a Yes
// would only lead to the refusal.
void CreateBank::noQuestionForAnUnusableName() {
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    QVERIFY(QDir(s.start()).mkdir(QStringLiteral("sub")));
    const QString target = s.start() + QStringLiteral("/sub/Old.rts");
    writeFile(target, "the user's own file");
    s.script.boxes.clear();
    s.script.answer(true);
    w.Text2->setText(QStringLiteral("sub/Old"));
    w.CreateRTS_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QVERIFY(!s.script.boxes[0].question);
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes[0].text.contains(QStringLiteral("not a usable file name")),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(readFile(target), std::string("the user's own file"));
}

// Shut-down empties the scratch folders: a bank created there would be gone
// right after "Finished Saving".
void CreateBank::neverIntoAScratchFolder_data() {
    QTest::addColumn<bool>("working");
    QTest::newRow("temp folder") << false;
    QTest::newRow("working folder") << true;
}

void CreateBank::neverIntoAScratchFolder() {
    QFETCH(bool, working);
    Session s;
    ui::MainWindow& w = s.open();
    s.fillOrderList();
    const QString folder = working ? s.working() : s.temp();
    const QStringList before = filesIn(folder);
    std::filesystem::current_path(toPath(folder.toStdString()));
    w.Text2->setText(QStringLiteral("Lost"));
    w.CreateRTS_Click();
    std::filesystem::current_path(toPath(s.start().toStdString()));
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QCOMPARE(s.script.boxes[0].title, QStringLiteral("Damn!"));
    QVERIFY2(s.script.boxes[0].text.contains(QStringLiteral("scratch folder")) &&
                 s.script.boxes[0].text.endsWith(QStringLiteral("No bank was written.")),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(filesIn(folder), before);
}

QTEST_MAIN(CreateBank)
#include "create_bank_test.moc"
