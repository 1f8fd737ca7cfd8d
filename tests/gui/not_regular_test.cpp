// POSIX only: named pipes and devices as files; the Windows file layer has its own core test.
// A named pipe or a device chosen in the window, as a bank or as a sound, is
// refused at once with its reason; the window never waits on it.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "gui_support.h"
#include "recording_launcher.h"

using namespace vorlix;
using namespace vorlix::test;

class NotRegular : public QObject {
    Q_OBJECT
  private slots:
    // A blocked open would hang the test for good: end it instead.
    void initTestCase() { ::alarm(60); }
    void chosenAsABank_data();
    void chosenAsABank();
    void locatedAndSentAsASound_data();
    void locatedAndSentAsASound();
};

void NotRegular::chosenAsABank_data() {
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << true << QString() << "it is a named pipe, not a regular file";
    QTest::newRow("/dev/zero") << false << "/dev/zero"
                               << "it is a device, not a regular file";
}

void NotRegular::chosenAsABank() {
    QFETCH(bool, fifo);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    Session s;
    ui::MainWindow& w = s.open();
    s.openBank(QStringLiteral("good.rts"), bankOf(tenSounds()));
    QCOMPARE(w.File1->count(), 10);
    if (fifo) {
        path = s.banks() + QStringLiteral("/pipe.rts");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    }

    s.script.choose(path);
    QElapsedTimer clock;
    clock.start();
    w.Command1_Click();
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QVERIFY2(s.script.boxes[0].text.contains(path) && s.script.boxes[0].text.contains(reason),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(w.File1->count(), 0);
    QVERIFY(!w.Command4->isEnabled());
    QCOMPARE(filesBesidesLock(s.temp()), QStringList());
}

void NotRegular::locatedAndSentAsASound_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("as a VOC") << "pipe.voc";
    QTest::newRow("as a WAV") << "pipe.wav";
}

void NotRegular::locatedAndSentAsASound() {
    QFETCH(QString, name);
    Session s;
    RecordingLauncher programs;
    ui::MainWindow& w = s.open(programs);
    const QString pipe = s.banks() + QLatin1Char('/') + name;
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString reason = QStringLiteral("it is a named pipe, not a regular file");

    // The preview refuses it (a VOC sound in its copy), nothing is started.
    s.script.choose(pipe, 1);
    QElapsedTimer clock;
    clock.start();
    w.LocateVocWav_Click();
    QCOMPARE(s.script.boxes.size(), std::size_t(1));
    QVERIFY2(s.script.boxes[0].text.contains(pipe) && s.script.boxes[0].text.contains(reason),
             qPrintable(s.script.boxes[0].text));
    QCOMPARE(filesIn(s.start()), QStringList());
    QCOMPARE(programs.lines(), QStringList());

    // ">>" makes the working copy: refused the same way, nothing listed.
    QCOMPARE(w.WVFilename->text(), name);
    w.AddVocWav_Click();
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(s.script.boxes.size(), std::size_t(2));
    QVERIFY2(s.script.boxes[1].text.contains(pipe) && s.script.boxes[1].text.contains(reason),
             qPrintable(s.script.boxes[1].text));
    QCOMPARE(w.SoundNames->count(), 0);
    QCOMPARE(filesIn(s.working()), QStringList());
}

QTEST_MAIN(NotRegular)
#include "not_regular_test.moc"
