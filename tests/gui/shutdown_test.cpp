// Shut-down runs however the window closes and leaves both scratch folders in
// place and empty, and the preview's scratch files gone.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <csignal>

#include "base/fileio.h"
#include "gui_support.h"
#include "ui/termination.h"

using namespace vorlix;
using namespace vorlix::test;

class Shutdown : public QObject {
    Q_OBJECT
  private slots:
    void emptiesTheScratchFolders_data();
    void emptiesTheScratchFolders();
    void leftoversOfCutShortWritesGo();
    void endsWithTheWindowStillShown();
};

void Shutdown::emptiesTheScratchFolders_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit!") << "quit";
    QTest::newRow("window manager") << "close";
#ifndef _WIN32
    QTest::newRow("SIGTERM") << "SIGTERM";
    QTest::newRow("SIGINT") << "SIGINT";
#endif
}

void Shutdown::emptiesTheScratchFolders() {
    QFETCH(QString, how);

    Session s;
    ui::MainWindow& w = s.open();
    ui::TerminationNotice notice;
    connect(&notice, &ui::TerminationNotice::requested, qApp, &QApplication::closeAllWindows);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    w.File1->setCurrentRow(2);
    w.Command2_Click();
    writeFile(s.temp() + QStringLiteral("notes.txt"), "unlisted, deleted all the same");
    writeFile(s.start() + QStringLiteral("/Sample.voc"), "v");
    writeFile(s.start() + QStringLiteral("/Sample.wav"), "w");
    writeFile(s.start() + QStringLiteral("/Mine.rts"), "a bank of the user's");
    QCOMPARE(filesBesidesLock(s.temp()).size(), 11);
    QCOMPARE(filesIn(s.working()).size(), 1);

    if (how == QLatin1String("quit"))
        QTest::mouseClick(w.Quit, Qt::LeftButton);
    else if (how == QLatin1String("close"))
        w.close();
#ifndef _WIN32
    else
        std::raise(how == QLatin1String("SIGTERM") ? SIGTERM : SIGINT);
#endif
    QTRY_VERIFY(!w.isVisible());

    QVERIFY(QDir(s.temp()).exists());
    QVERIFY(QDir(s.working()).exists());
    QCOMPARE(filesIn(s.temp()), QStringList());
    QCOMPARE(filesIn(s.working()), QStringList());
    // Sample files Vorlix did not write are the user's.
    QCOMPARE(filesIn(s.start()),
             (QStringList{QStringLiteral("Mine.rts"), QStringLiteral("Sample.voc"),
                          QStringLiteral("Sample.wav")}));
    QVERIFY(s.script.boxes.empty());
}

// A write cut short (a kill during "Create RTS...", an extraction, a
// conversion) leaves a hidden temporary file: start-up and shut-down take
// those away, and only those.
void Shutdown::leftoversOfCutShortWritesGo() {
    Session s;
    const QString leftover = QString::fromStdString(temporaryName("MyCool.rts", 0xdead));
    QVERIFY(QDir().mkpath(s.working()));
    for (const QString& folder : {s.temp(), s.working(), s.start() + QLatin1Char('/')})
        writeFile(folder + leftover, "cut short");
    writeFile(s.start() + QStringLiteral("/.MyCool.rts.part"), "the user's own");
    writeFile(s.temp() + QStringLiteral("X.wav"), "RIFF of the last run");

    ui::MainWindow& w = s.open();
    QVERIFY(w.loaded());
    QCOMPARE(filesBesidesLock(s.temp()), QStringList{QStringLiteral("X.wav")});
    QCOMPARE(filesIn(s.working()), QStringList());
    QCOMPARE(filesIn(s.start()), QStringList{QStringLiteral(".MyCool.rts.part")});

    writeFile(s.start() + QLatin1Char('/') + leftover, "cut short while running");
    w.close();
    QCOMPARE(filesIn(s.start()), QStringList{QStringLiteral(".MyCool.rts.part")});
    QVERIFY(s.script.boxes.empty());
}

// The session's end quits the program with its window still on screen: the
// window goes while shown, right after a sound was sent (which leaves a note
// for screen readers on the focused control). Whatever the window's helpers
// do as the focus leaves must happen while the window is whole (the
// sanitizers catch what does not).
void Shutdown::endsWithTheWindowStillShown() {
    Session s;
    ui::MainWindow& w = s.open();
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    s.openBank(QStringLiteral("ten.rts"), bankOf(tenSounds()));
    w.File1->setCurrentRow(0);
    w.Command2->setFocus();
    QTest::keyClick(w.Command2, Qt::Key_Space);
    QCOMPARE(w.orderList().count(), 1);
    QVERIFY(w.isVisible());
    s.window.reset();
    QVERIFY(s.script.boxes.empty());
}

QTEST_MAIN(Shutdown)
#include "shutdown_test.moc"
