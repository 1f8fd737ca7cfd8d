// The window's commands driven with no widget at all: a bank opened, its ten
// sounds sent, the new bank written and shut-down emptying the scratch
// folders; and the refusals each command reports instead of acting.

#include <QTest>
#include <functional>
#include <thread>

#include "app/file_list.h"
#include "flow/command_flow.h"
#include "gui_support.h"
#include "order/bank_report.h"
#include "rts/writer.h"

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
};

namespace {

// The folders of a Session, with no window opened on them.
struct Started {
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

QTEST_GUILESS_MAIN(CommandFlowTest)
#include "command_flow_test.moc"
