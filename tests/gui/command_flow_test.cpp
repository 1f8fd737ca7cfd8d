// The window's commands driven with no widget at all: a bank opened, its ten
// sounds sent, the new bank written and shut-down emptying the scratch
// folders; the refusals each command reports instead of acting; and the
// order list's model, which the window's list views, following each command.

#include <QAbstractItemModelTester>
#include <QTest>
#include <functional>
#include <thread>

#include "app/file_list.h"
#include "flow/command_flow.h"
#include "gui_support.h"
#include "order/bank_report.h"
#include "rts/writer.h"
#include "sound_bytes.h"

using namespace vorlix;
using namespace vorlix::test;

class CommandFlowTest : public QObject {
    Q_OBJECT
  private slots:
    void opensSendsCreatesAndShutsDown();
    void refusals_data();
    void refusals();
    void secondCopyOnTheSameFoldersIsRefused();
    void bankGoesIntoTheTempFolderHeld();
    void longStepsRunAwayFromTheCaller();
    void orderModelFollowsTheCommands_data();
    void orderModelFollowsTheCommands();
    void makePlayableChangesItsRow();
};

namespace {

// The folders of a Session, with no window opened on them.
struct Started {
    // Declared before flow so that it is built first: flow's initializer reads the current folder.
    // Destruction runs the other way round, so the flow ends while the Session still exists.
    Session s;
    CommandFlow flow{Platform{}, currentFolderText()};

    Started() {
        flow.loadSettings();
        if (auto refusal = flow.start()) qWarning("%s", refusal->text.c_str());
    }
    // Opens the bank written under fileName, as the dialog would choose it.
    std::optional<Message> open(const QString& fileName, const std::string& bytes) {
        const QString path = s.banks() + QLatin1Char('/') + fileName;
        writeFile(path, bytes);
        return flow.openBank([path] { return std::optional<std::string>(path.toStdString()); });
    }
    // What the order list's model tells its views, one line per signal.
    void logModelSignals() {
        QStringList* log = &signalLog;
        OrderModel* m = &flow.orderModel();
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m,
                         [log](const QModelIndex&, int a, int b) {
                             *log << QStringLiteral("inserted %1-%2").arg(a).arg(b);
                         });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, m,
                         [log](const QModelIndex&, int a, int b) {
                             *log << QStringLiteral("removed %1-%2").arg(a).arg(b);
                         });
        QObject::connect(m, &QAbstractItemModel::rowsMoved, m,
                         [log](const QModelIndex&, int a, int, const QModelIndex&, int to) {
                             *log << QStringLiteral("moved %1 before %2").arg(a).arg(to);
                         });
        QObject::connect(
            m, &QAbstractItemModel::dataChanged, m,
            [log](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                *log << QStringLiteral("%1 %2-%3")
                            .arg(roles == QList<int>{KeyLineRole} ? QStringLiteral("keys")
                                                                  : QStringLiteral("changed"))
                            .arg(a.row())
                            .arg(b.row());
            });
    }
    QStringList signalLog;
    Sending send(int i) {
        const std::vector<std::string> files =
            listMatchingFiles(flow.session().folders.temp, "*.VOC;*.WAV");
        return flow.sendFromBank(flow.session().folders.temp,
                                 files.at(static_cast<std::size_t>(i)));
    }
};

} // namespace

void CommandFlowTest::opensSendsCreatesAndShutsDown() {
    Started x;
    QVERIFY(x.flow.started());
    QCOMPARE(x.open(QStringLiteral("ten.rts"), bankOf(tenSounds())), std::nullopt);
    QCOMPARE(x.flow.contents().size(), std::size_t(10));
    for (int i = 0; i < 10; ++i) {
        const Sending sent = x.send(i);
        QVERIFY2(sent.added && !sent.message, sent.message ? sent.message->text.c_str() : "");
    }
    QCOMPARE(x.flow.buttons(), (OrderButtons{true, false, false, false}));
    QCOMPARE(x.flow.orderList().count(), 10);

    const BankCreation made = x.flow.createBank("Made");
    QVERIFY2(made.written, made.message.text.c_str());
    QCOMPARE(made.name, std::string("Made.rts"));
    QCOMPARE(made.message.title, std::string("Groovy!"));
    QVERIFY(made.message.text.starts_with(savedReport("Made.rts", currentFolderText())));
    // Entry names come back padded to their eight-character slots.
    auto sounds = tenSounds();
    for (auto& [name, bytes] : sounds)
        name.resize(8, ' ');
    QCOMPARE(readFile(x.s.start() + QStringLiteral("/Made.rts")), bankOf(sounds));

    x.flow.shutDown("Made.rts", std::nullopt, std::nullopt);
    QVERIFY(x.flow.ended());
    QCOMPARE(filesIn(x.s.temp()), QStringList());
    QCOMPARE(filesIn(x.s.working()), QStringList());
    // Nothing is reported once shut-down began.
    QVERIFY(x.flow.play().ok());
}

// The "what" value selects the branch in refusals() and has to match it letter for letter: an
// unknown value runs no branch, leaves told empty and fails there. Rows are built before a Session
// exists, so a folder in the text stands as %1 until its branch fills it in.
void CommandFlowTest::refusals_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing selected") << "send none"
                                      << "You want me to send what?"
                                      << "You're an inspiration for birth control!";
    QTest::newRow("sent twice")
        << "send twice"
        << "You already have a file named SND0    .wav!  All sounds must have a unique filename."
        << "This Sucks";
    QTest::newRow("not a bank") << "open junk"
                                << "This is not an RTS file"
                                << "Damn!";
    QTest::newRow("nine sounds")
        << "create nine"
        << "Nine.rts: cannot be created: a bank needs exactly 10 sounds\n\nNo bank was written."
        << "Damn!";
#ifndef _WIN32 // Windows refuses to remove a folder the program holds open
    QTest::newRow("temp folder gone") << "send after removal"
                                      << "The folder %1 was removed while Vorlix was running. It "
                                         "has been made again: send the sound once more."
                                      << "Damn!";
#endif
    QTest::newRow("nothing to hear") << "listen none"
                                     << "What sound file do you want to hear?"
                                     << "This really pisses me off!";
}

void CommandFlowTest::refusals() {
    QFETCH(QString, what);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Started x;
    QCOMPARE(x.open(QStringLiteral("ten.rts"), bankOf(tenSounds())), std::nullopt);
    std::optional<Message> told;
    bool changed = false;
    if (what == "send none") {
        const Sending r = x.flow.sendFromBank(x.flow.session().folders.temp, "");
        told = r.message;
        changed = r.added;
    } else if (what == "send twice") {
        QVERIFY(x.send(0).added);
        const Sending r = x.send(0);
        told = r.message;
        changed = r.added;
    } else if (what == "open junk") {
        told = x.open(QStringLiteral("junk.rts"), "not a bank at all");
        // The old bank's sounds went before the new file was read.
        changed = !x.flow.contents().empty() ||
                  !listMatchingFiles(x.flow.session().folders.temp, "*.VOC;*.WAV").empty();
    } else if (what == "create nine") {
        for (int i = 0; i < 9; ++i)
            QVERIFY(x.send(i).added);
        const BankCreation r = x.flow.createBank("Nine");
        told = r.message;
        changed = r.written || QFile::exists(x.s.start() + QStringLiteral("/Nine.rts"));
    } else if (what == "send after removal") {
        const std::string first =
            listMatchingFiles(x.flow.session().folders.temp, "*.VOC;*.WAV").at(0);
        QVERIFY(QDir(x.s.temp()).removeRecursively());
        text = text.arg(x.s.temp());
        const Sending r = x.flow.sendFromBank(x.flow.session().folders.temp, first);
        QVERIFY2(r.bankSoundsGone, "the contents list must be read again");
        QVERIFY2(QDir(x.s.working()).exists(), "the folders are made again");
        told = r.message;
        changed = r.added;
    } else if (what == "listen none") {
        told = x.flow.listen(x.flow.session().folders.temp, "");
    }
    QVERIFY(told);
    QCOMPARE(QString::fromStdString(told->text), text);
    QCOMPARE(QString::fromStdString(told->title), title);
    QVERIFY(!changed);
    if (what != "create nine" && what != "send twice") QCOMPARE(x.flow.orderList().count(), 0);
}

// The refusal, and the second copy's shut-down leaving the first copy's
// sounds where they are; once the first shuts down they go.
void CommandFlowTest::secondCopyOnTheSameFoldersIsRefused() {
    Started first;
    QCOMPARE(first.open(QStringLiteral("ten.rts"), bankOf(tenSounds())), std::nullopt);
    CommandFlow second{Platform{}, currentFolderText()};
    second.loadSettings();
    const std::optional<Message> refusal = second.start();
    QVERIFY(refusal);
    QCOMPARE(QString::fromStdString(refusal->title), QStringLiteral("Vorlix BETA"));
    QVERIFY2(refusal->text.starts_with("Vorlix is already running and using " +
                                       first.flow.session().folders.temp),
             refusal->text.c_str());
    QVERIFY(!second.started());
    second.shutDown("MyCool.rts", std::nullopt, std::nullopt);
    QCOMPARE(filesIn(first.s.temp()).size(), 10); // the first copy's ten sounds
    first.flow.shutDown("MyCool.rts", std::nullopt, std::nullopt);
    QCOMPARE(filesIn(first.s.temp()), QStringList());
}

// The temp folder swapped for a link while the bank's dialog is open: the
// sounds still go into the folder opened at start-up, and the link's target,
// some other folder of the user's, keeps its own file of the same name.
void CommandFlowTest::bankGoesIntoTheTempFolderHeld() {
#ifndef __linux__
    QSKIP("the folder is held through /proc");
#endif
    Started x;
    const QString bank = x.s.banks() + QStringLiteral("/ten.rts");
    writeFile(bank, bankOf(tenSounds()));
    const QString moved = x.s.scratchParent() + QStringLiteral("/moved");
    const QString elsewhere = x.s.scratchRoot() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const std::string mine = "the user's own file";
    writeFile(elsewhere + QStringLiteral("/SND0    .wav"), mine);
    const QString temp = QDir::cleanPath(x.s.temp());
    const auto chosen = [&]() -> std::optional<std::string> {
        if (!QDir().rename(temp, moved) || !QFile::link(elsewhere, temp)) return std::nullopt;
        return bank.toStdString();
    };
    QCOMPARE(x.flow.openBank(chosen), std::nullopt);
    QCOMPARE(x.flow.contents().size(), std::size_t(10));
    QCOMPARE(filesIn(elsewhere), QStringList{QStringLiteral("SND0    .wav")});
    QCOMPARE(readFile(elsewhere + QStringLiteral("/SND0    .wav")), mine);
    QCOMPARE(filesIn(moved).filter(QStringLiteral("SND")).size(), 10);
}

// Opening, each send and creating run their disk work as long steps, which the
// window runs as held work: on a thread of their own, so the window keeps
// painting. Each send's working copy is judged there, once.
void CommandFlowTest::longStepsRunAwayFromTheCaller() {
    Started x;
    int steps = 0;
    x.flow.setLongStepRunner([&steps](const std::function<void()>& step) {
        ++steps;
        std::thread away(step);
        away.join();
    });
    QCOMPARE(x.open(QStringLiteral("ten.rts"), bankOf(tenSounds())), std::nullopt);
    QCOMPARE(steps, 2); // the old sounds deleted, the bank extracted and judged
    for (int i = 0; i < 10; ++i) {
        QVERIFY(x.send(i).added);
        QCOMPARE(steps, 3 + i);
        QCOMPARE(x.flow.orderVerdicts().size(), static_cast<std::size_t>(i + 1));
    }
    QVERIFY(x.flow.createBank("Away").written);
    QCOMPARE(steps, 13);
    QVERIFY(QFile::exists(x.s.start() + QStringLiteral("/Away.rts")));
}

namespace {

// What a row of the order list's model holds.
QString rowData(const OrderModel& m, int row, int role) {
    return m.data(m.index(row), role).toString();
}

} // namespace

void CommandFlowTest::orderModelFollowsTheCommands_data() {
    QTest::addColumn<int>("listed"); // SND0 to this one less, sent first
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QList<int>>("after"); // the sounds listed then, by number
    QTest::addColumn<QStringList>("told"); // the model's signals
    const QList<int> three{0, 1, 2};
    const QList<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("add") << 3 << "send 3" << true << QList<int>{0, 1, 2, 3}
                         << QStringList{"inserted 3-3"};
    QTest::newRow("the tenth fills it")
        << 9 << "send 9" << true << ten << QStringList{"inserted 9-9"};
    QTest::newRow("an eleventh is refused") << 10 << "add loose" << false << ten << QStringList{};
    QTest::newRow("down") << 3 << "move 0 1" << true << QList<int>{1, 0, 2}
                          << QStringList{"moved 0 before 2", "keys 0-1"};
    QTest::newRow("up") << 3 << "move 2 1" << true << QList<int>{0, 2, 1}
                        << QStringList{"moved 2 before 1", "keys 1-2"};
    QTest::newRow("up at the top") << 3 << "move 0 -1" << false << three << QStringList{};
    QTest::newRow("down at the bottom") << 3 << "move 2 3" << false << three << QStringList{};
    QTest::newRow("onto itself") << 3 << "move 1 1" << false << three << QStringList{};
    QTest::newRow("dropped below the last") << 3 << "drop 0 3" << true << QList<int>{1, 2, 0}
                                            << QStringList{"moved 0 before 3", "keys 0-2"};
    QTest::newRow("dropped on the top")
        << 10 << "drop 9 0" << true << QList<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}
        << QStringList{"moved 9 before 0", "keys 0-9"};
    QTest::newRow("dropped where it was") << 3 << "drop 1 2" << false << three << QStringList{};
    QTest::newRow("remove") << 3 << "remove 1" << true << QList<int>{0, 2}
                            << QStringList{"removed 1-1", "keys 1-1"};
    QTest::newRow("remove the last")
        << 3 << "remove 2" << true << QList<int>{0, 1} << QStringList{"removed 2-2"};
    QTest::newRow("remove one of ten")
        << 10 << "remove 0" << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
        << QStringList{"removed 0-0", "keys 0-8"};
    QTest::newRow("remove past the end") << 3 << "remove 3" << false << three << QStringList{};
}

// Each command changes the one list the flow and the window's view share, and
// the model says so with the signals a view needs; a command that does nothing
// says nothing.
void CommandFlowTest::orderModelFollowsTheCommands() {
    QFETCH(int, listed);
    QFETCH(QString, command);
    QFETCH(bool, done);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, told);
    Started x;
    OrderModel& m = x.flow.orderModel();
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(x.open(QStringLiteral("ten.rts"), bankOf(tenSounds())), std::nullopt);
    for (int i = 0; i < listed; ++i)
        QVERIFY(x.send(i).added);
    x.logModelSignals();

    const QStringList words = command.split(QLatin1Char(' '));
    const int a = words.value(1).toInt(), b = words.value(2).toInt();
    bool did = false;
    if (words[0] == QLatin1String("send")) {
        did = x.send(a).added;
    } else if (words[0] == QLatin1String("add")) {
        const QString loose = x.s.banks() + QStringLiteral("/Loose.wav");
        writeFile(loose, wavBytes(1, 8));
        x.flow.sessionToSetUp().locatedPath = loose.toStdString();
        const Sending sent = x.flow.addLocated("Loose.wav");
        QVERIFY(sent.message && sent.message->text.find("already holds 10") != std::string::npos);
        did = sent.added;
    } else if (words[0] == QLatin1String("move")) {
        did = x.flow.moveSound(a, b);
    } else if (words[0] == QLatin1String("drop")) {
        did = m.moveRows(QModelIndex(), a, 1, QModelIndex(), b);
    } else if (words[0] == QLatin1String("remove")) {
        did = !x.flow.removeSound(a);
    }
    QCOMPARE(did, done);
    QCOMPARE(x.signalLog, told);

    // The rows are the flow's list, each with its working copy and its key.
    QCOMPARE(m.rowCount(), after.size());
    QCOMPARE(x.flow.orderList().count(), after.size());
    QCOMPARE(x.flow.orderVerdicts().size(), static_cast<std::size_t>(after.size()));
    QStringList files;
    for (int row = 0; row < after.size(); ++row) {
        const int n = after[row];
        const QString name = QStringLiteral("SND%1    .%2").arg(n).arg(n % 2 == 0 ? "wav" : "voc");
        files << name;
        QCOMPARE(rowData(m, row, Qt::DisplayRole), name);
        QCOMPARE(rowData(m, row, WorkingCopyRole), x.s.working() + name);
        QCOMPARE(rowData(m, row, KeyLineRole), QStringLiteral("ALT+F%1 in the game").arg(row + 1));
        QCOMPARE(x.flow.orderList().names[static_cast<std::size_t>(row)], name.toStdString());
        QCOMPARE(readFile(x.s.working() + name), tenSounds()[static_cast<std::size_t>(n)].second);
    }
    files.sort();
    QCOMPARE(filesIn(x.s.working()), files);
    QCOMPARE(x.flow.orderList().full(), after.size() == 10);
    QCOMPARE(x.flow.buttons().createBank, after.size() == 10);
    QCOMPARE(x.flow.buttons().sendFromBank, after.size() < 10);
}

// A working copy made playable changes its row in place: the new name and
// copy, no mark; one that cannot be leaves the row and says nothing to views.
void CommandFlowTest::makePlayableChangesItsRow() {
    Started x;
    OrderModel& m = x.flow.orderModel();
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(x.open(QStringLiteral("two.rts"),
                    bankOf({{"ADPCM4", vocBytes(1)}, {"STEREO", wavBytes(2, 16)}})),
             std::nullopt);
    QVERIFY(x.send(0).added);
    QVERIFY(x.send(1).added);
    x.logModelSignals();
    for (int row : {0, 1}) {
        QVERIFY(m.data(m.index(row), MarkRole).isValid());
        QVERIFY(m.data(m.index(row), FixableRole).toBool());
    }
    QCOMPARE(rowData(m, 0, Qt::DisplayRole), QStringLiteral("ADPCM4  .voc"));

    QCOMPARE(x.flow.makePlayable(0), std::nullopt);
    QCOMPARE(x.signalLog, QStringList{"changed 0-0"});
    QCOMPARE(rowData(m, 0, Qt::DisplayRole), QStringLiteral("ADPCM4  .wav"));
    QCOMPARE(rowData(m, 0, WorkingCopyRole), x.s.working() + QStringLiteral("ADPCM4  .wav"));
    QVERIFY(!m.data(m.index(0), MarkRole).isValid());
    QVERIFY(x.flow.orderVerdicts()[0].plays());
    QCOMPARE(x.flow.orderList().names[0], std::string("ADPCM4  .wav"));
    QCOMPARE(rowData(m, 0, KeyLineRole), QStringLiteral("ALT+F1 in the game"));

    // Its working copy gone: the reason, and the row as it was.
    x.signalLog.clear();
    const QString copy = rowData(m, 1, WorkingCopyRole);
    QVERIFY(QFile::remove(copy));
    QVERIFY(x.flow.makePlayable(1).has_value());
    QCOMPARE(x.signalLog, QStringList());
    QCOMPARE(rowData(m, 1, WorkingCopyRole), copy);
    QVERIFY(m.data(m.index(1), MarkRole).isValid());
}

// No widget is made, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(CommandFlowTest)
#include "command_flow_test.moc"
