// The window with its settings: what a first start and a restart show, where
// the window goes, the drag on the background and the help line, all through
// real events on an offscreen screen of 800 x 800 pixels.

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/settings.h"
#include "gui_support.h"
#include "ui/controls.h"
#include "ui/hover_help.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// A session whose window keeps its settings in the session's own folder.
struct Prefs : StoredSession {
    // The path handed to the base is where this window's settings file goes, and the tests read it
    // back through path. Its parent folder, config, is the place one test blocks with a plain
    // file.
    Prefs() : StoredSession(QStringLiteral("/config/Zembrock/Vorlix.ini")) {}
};

} // namespace

// Qt Test calls the private slots in the order they are declared and feeds each one the rows of
// the slot with the same name plus _data. Every test builds its own Prefs, so no stored setting or
// window passes from one test or row to the next.
class WindowPrefs : public QObject {
    Q_OBJECT
  private slots:
    // Runs before the other slots, and a failure here stops them. The expected positions below are
    // worked out for this geometry: 800 pixels at 15 twips each make the 12000 used in the sums.
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    }

    void firstRunIsCentredWithDefaults() {
        Prefs p;
        ui::MainWindow& w = p.open();
        QVERIFY(w.loaded());
        // (12000 - 8595) / 2 and (12000 - 5505) / 2 twips, to whole pixels.
        QCOMPARE(w.size(), QSize(573, 367));
        // The background covers the whole window from its top-left corner, so a point on it has
        // the same coordinates in both. The drag test relies on this.
        QCOMPARE(w.BackGround->geometry(), QRect(0, 0, 573, 367));
        // Both halves end on half a pixel and round up: 3405 / 2 = 1702.5 twips is 113.5 pixels,
        // giving 114, and 6495 / 2 = 3247.5 is 216.5, giving 217. These are also the fallback
        // coordinates in storedPosition.
        QCOMPARE(w.pos(), QPoint(114, 217));
        QCOMPARE(w.session().modes.soundRecorder, std::string("1"));
        QCOMPARE(w.session().modes.converter, std::string("1"));
        // Index 1 is the picture for mode "1". isHidden asks about the picture itself, so the
        // check holds although this test never shows the window.
        QVERIFY(w.ImageSndRec[0]->isHidden() && !w.ImageSndRec[1]->isHidden());
        QVERIFY(w.ImageVoc2Wav[0]->isHidden() && !w.ImageVoc2Wav[1]->isHidden());
        QCOMPARE(w.Text2->text(), QString("MyCool.rts"));
        // Remembered folders carry their trailing separator, so the expected value needs it too.
        const std::string start = p.s.start().toStdString() + kSep;
        QCOMPARE(w.session().lastSoundFolder, start);
        QCOMPARE(w.session().lastBankFolder, start);
    }

    // Closes one window and opens a second on the same Prefs. The file is examined in between, so
    // a failure tells whether saving or loading lost the value.
    void restartRestoresEverything() {
        Prefs p;
        {
            ui::MainWindow& w = p.open();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.Text2->setText("Mine.rts");
            // What the switch's click and the two dialogs leave behind.
            w.sessionToSetUp().modes.soundRecorder = "0";
            w.sessionToSetUp().lastSoundFolder = p.s.banks().toStdString() + kSep;
            // A folder that does not exist must come back unchanged: neither saving nor loading
            // may replace it with the start folder.
            w.sessionToSetUp().lastBankFolder = "/no/longer/there/";
            w.move(300, 50);
            // A move can take effect after the call returns, so this waits for it. Closing earlier
            // could store the old position.
            QTRY_COMPARE(w.pos(), QPoint(300, 50));
            p.closeWindow();
        }
        const QString saved = fileText(p.path);
        // Positions are stored in twips, 15 to the pixel: 300 becomes 4500 and 50 becomes 750. The
        // odd key spellings are the stored ones and must match exactly, or settings already saved
        // would no longer be found.
        for (const char* k : {"Form Left=4500", "Form Top=750", "ImageSndRec Visiblity=0",
                              "ImageVoc2Wav Visiblity=1", "Text2.text=Mine.rts",
                              "LastOpened=", "RTSLastOpened=/no/longer/there/"})
            QVERIFY2(saved.contains(QLatin1String(k)), qPrintable(saved));

        ui::MainWindow& w = p.open();
        QCOMPARE(w.pos(), QPoint(300, 50));
        QCOMPARE(w.Text2->text(), QString("Mine.rts"));
        QCOMPARE(w.session().modes.soundRecorder, std::string("0"));
        // Mode "0" shows picture 0 and hides picture 1, the reverse of the first start.
        QVERIFY(!w.ImageSndRec[0]->isHidden() && w.ImageSndRec[1]->isHidden());
        QCOMPARE(w.session().modes.converter, std::string("1"));
        QVERIFY(w.ImageVoc2Wav[0]->isHidden() && !w.ImageVoc2Wav[1]->isHidden());
        QCOMPARE(w.session().lastSoundFolder, p.s.banks().toStdString() + kSep);
        QCOMPARE(w.session().lastBankFolder, std::string("/no/longer/there/"));
    }

    // left and top are the stored texts in twips, and pos is the expected place in pixels. An
    // empty text means the key is not stored at all, and that axis alone is centred: 1500 gives
    // 100 while the top stays 217.
    void storedPosition_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("only Form Left") << "1500"
                                        << "" << QPoint(100, 217);
        QTest::newRow("only Form Top") << ""
                                       << "-45" << QPoint(114, -3);
        // Kept while any part of the window (573 x 367) is on the screen (800 x 800).
        QTest::newRow("partly off, unclamped") << "-7500"
                                               << "11000" << QPoint(-500, 733);
        // -8580 / 15 = -572, and with a width of 573 the window still covers column 0, so the
        // position is kept.
        QTest::newRow("one column on the screen") << "-8580"
                                                  << "" << QPoint(-572, 217);
        // 11985 / 15 = 799, the last row of the screen, so the position is kept.
        QTest::newRow("one row on the screen") << ""
                                               << "11985" << QPoint(114, 799);
        // Wholly off: centred, both ways.
        QTest::newRow("far off") << "-3000"
                                 << "99990" << QPoint(114, 217);
        // -8595 / 15 = -573 puts the right edge exactly at 0, with no column left on the screen.
        // The top of 300 would be usable, yet both axes are centred.
        QTest::newRow("just off the left") << "-8595"
                                           << "300" << QPoint(114, 217);
        QTest::newRow("just off the bottom") << "1500"
                                             << "12000" << QPoint(114, 217);
        // At (800, -367) the window meets the screen's corner without sharing a pixel with it,
        // which counts as off.
        QTest::newRow("just off the top-right corner") << "12000"
                                                       << "-5505" << QPoint(114, 217);
        // Neither value may be used, not even 1e99, which many number parsers would accept.
        QTest::newRow("not numbers") << "left"
                                     << "1e99" << QPoint(114, 217);
    }
    void storedPosition() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, pos);
        Prefs p;
        // Presets go in before the window opens, since it takes its place from the store while
        // opening. Skipping empty texts leaves the key absent, a different case from a key stored
        // with an empty value.
        if (!left.isEmpty()) p.preset("Form Left", left);
        if (!top.isEmpty()) p.preset("Form Top", top);
        p.preset("ImageVoc2Wav Visiblity", "7"); // unusable: the ON picture shows
        ui::MainWindow& w = p.open();
        QCOMPARE(w.pos(), pos);
        QCOMPARE(w.session().modes.converter, std::string("1"));
        QVERIFY(w.ImageVoc2Wav[0]->isHidden() && !w.ImageVoc2Wav[1]->isHidden());
    }

    // Here the key is present but its value is empty, and the name falls back just as it does on a
    // first start.
    void emptyStoredNameGivesTheDefault() {
        Prefs p;
        p.preset("Text2.text", "");
        p.preset("LastOpened", p.s.banks()); // no trailing separator
        ui::MainWindow& w = p.open();
        QCOMPARE(w.Text2->text(), QString("MyCool.rts"));
        // The missing separator is added on loading, so the folder has the same form as one the
        // window stored itself.
        QCOMPARE(w.session().lastSoundFolder, p.s.banks().toStdString() + kSep);
    }

    void unwritableStoreStillClearsTheScratchFiles() {
        Prefs p;
        // A plain file named config makes it impossible to create the folders below it, so saving
        // has to fail.
        writeFile(p.s.root.path() + "/config", "a file where the store's folder should be");
        ui::MainWindow& w = p.open();
        writeFile(p.s.temp() + "LEFT.wav", "RIFF");
        writeFile(p.s.start() + "/Sample.wav", "w");
        // The expected warning must be announced before the close that emits it. If it never
        // comes, the test fails, so this also proves that saving was tried.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("cannot write the settings to .*config/Zembrock/Vorlix.ini"));
        w.close();
        QCOMPARE(filesBesidesLock(p.s.temp()), QStringList());
        QCOMPARE(readFile(p.s.start() + "/Sample.wav"), std::string("w")); // not Vorlix's
    }

    // The expected end is start plus release minus press, held on each axis within 0 to 227 (800 -
    // 573) and 0 to 433 (800 - 367).
    void drag_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QPoint>("press"); // on the background, window pixels
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QPoint>("end");
        // The screen is 800 x 800: left at most 227, top at most 433.
        QTest::newRow("same point") << Qt::LeftButton << QPoint(100, 100) << QPoint(20, 300)
                                    << QPoint(20, 300) << QPoint(100, 100);
        // The travel is (30, -30), so (100, 100) becomes (130, 70). The next two rows repeat it
        // with the other buttons, which drag alike.
        QTest::newRow("by the travel") << Qt::LeftButton << QPoint(100, 100) << QPoint(20, 300)
                                       << QPoint(50, 270) << QPoint(130, 70);
        QTest::newRow("right button") << Qt::RightButton << QPoint(100, 100) << QPoint(20, 300)
                                      << QPoint(50, 270) << QPoint(130, 70);
        QTest::newRow("middle button") << Qt::MiddleButton << QPoint(100, 100) << QPoint(20, 300)
                                       << QPoint(50, 270) << QPoint(130, 70);
        // 10 - 30 = -20 is held at 0, while the untouched axis keeps its 100.
        QTest::newRow("past the left edge") << Qt::LeftButton << QPoint(10, 100) << QPoint(50, 300)
                                            << QPoint(20, 300) << QPoint(0, 100);
        QTest::newRow("past the top edge") << Qt::LeftButton << QPoint(100, 10) << QPoint(50, 300)
                                           << QPoint(50, 250) << QPoint(100, 0);
        QTest::newRow("past the right edge")
            << Qt::RightButton << QPoint(200, 100) << QPoint(10, 300) << QPoint(60, 300)
            << QPoint(227, 100);
        QTest::newRow("past the bottom edge")
            << Qt::LeftButton << QPoint(100, 400) << QPoint(10, 300) << QPoint(10, 350)
            << QPoint(100, 433);
        // 200 + 27 = 227 is the limit itself and is reached without being cut.
        QTest::newRow("onto the right edge exactly")
            << Qt::LeftButton << QPoint(200, 100) << QPoint(10, 300) << QPoint(37, 300)
            << QPoint(227, 100);
        // The axes are limited separately: 100 - 60 = 40 stands, while 100 + 400 = 500 is held at
        // 433.
        QTest::newRow("released outside the window")
            << Qt::LeftButton << QPoint(100, 100) << QPoint(10, 300) << QPoint(-50, 700)
            << QPoint(40, 433);
        // Even with no travel the release applies the limits, so a window at (-200, 900) is
        // brought back to (0, 433).
        QTest::newRow("from off the screen")
            << Qt::LeftButton << QPoint(-200, 900) << QPoint(10, 300) << QPoint(10, 300)
            << QPoint(0, 433);
    }
    void drag() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, start);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QPoint, end);
        Prefs p;
        ui::MainWindow& w = p.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.move(start);
        QTRY_COMPARE(w.pos(), start);
        // Makes sure the press point is bare background; a control lying there would make the row
        // test something else.
        QCOMPARE(w.childAt(press), w.BackGround);
        QTest::mousePress(w.BackGround, button, {}, press);
        QCOMPARE(w.pos(), start); // nothing moves before the release
        // The press is remembered in twips as floats: x = 20 pixels is kept as 300.
        QCOMPARE(w.dragFrom().x, press.x() * 15.0f);
        QCOMPARE(w.dragFrom().y, press.y() * 15.0f);
        QTest::mouseRelease(w.BackGround, button, {}, release);
        QTRY_COMPARE(w.pos(), end);
    }

    void pressOnAControlDoesNotDrag() {
        Prefs p;
        ui::MainWindow& w = p.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint start = w.pos();
        // The pointer travels (75, 55) between press and release, which would shift the window if
        // the background had received it.
        QTest::mousePress(w.Text2, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Text2, Qt::LeftButton, {}, QPoint(80, 60));
        QCOMPARE(w.pos(), start);
    }

    // Texts are compared in full, so wording, spelling and double spaces must change here and in
    // the program together. An empty text means the help line is cleared, as over a disabled
    // control.
    void helpLine_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        auto row = [](const char* tag, const char* control, const QString& text) {
            QTest::newRow(tag) << QString::fromLatin1(control) << text;
        };
        row("Command1", "Command1",
            "Locate any RTS File, and listen to any of the 10 sounds.  You are able to use any of "
            "these sounds for your new RTS.");
        row("Text1", "Text1", "This field displays the name of the currently opened RTS File.");
        row("File1 before a bank", "File1",
            "Alabetized list of all sounds found in RTS File.   You can double click an item on "
            "this list to hear the sound.");
        row("LocateVocWav", "LocateVocWav",
            "Locate any VOC, or WAV file.  You will hear the sound as you open it, and can use the "
            ">> Button to send the file to your Order List.");
        row("WVFilename", "WVFilename",
            "This is the name of the VOC, or WAV file that you Located using the Button above.");
        row("AddVocWav disabled", "AddVocWav", "");
        row("Command4 disabled", "Command4", "");
        row("Command2", "Command2",
            "You can use any of the sounds in an existing RTS File, by highlighting the sound from "
            "the list on the right, and selecting this button to put it in the Order List.");
        // Its words depend on the route the window takes: filled in below.
        row("ImageSndRec ON", "ImageSndRec", QString());
        row("ImageVoc2Wav ON", "ImageVoc2Wav", "Voc2Wav.exe is in 'Visible' Mode.");
        row("Quit", "Quit",
            "Exit Vorlix.  Any opened RTS files will be closed, and all temporary files will be "
            "erased upon exiting this program.");
        row("CreateRTS disabled", "CreateRTS", "");
        row("Text2", "Text2",
            "Name your RTS before you create it.\n%1MyCool.rts"); // %1: the start folder
        row("SoundNames", "SoundNames",
            "This is the Order List.  All of the sounds that you want to use will appear in this "
            "list, and will be recorded in this exact order.");
        row("BackGround", "BackGround", "");
        // The label has no help of its own. helpLine visits Quit first, so Quit's text is the one
        // that must remain.
        row("Label1 keeps the last text", "Label1",
            "Exit Vorlix.  Any opened RTS files will be closed, and all temporary files will be "
            "erased upon exiting this program.");
    }
    void helpLine() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Prefs p;
        ui::MainWindow& w = p.open();
        if (control == "ImageSndRec")
            text = QString::fromStdString(help::imageSndRec(false, w.playsItself()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Label1->text(), QString("Vorlix BETA Release"));
        // Start from Quit, whose text differs from every other. (A move to
        // where the pointer already is reports nothing: go by the background.)
        QTest::mouseMove(&w, QPoint(20, 300));
        QTest::mouseMove(&w, w.Quit->geometry().center());
        QCOMPARE(w.Label1->text().left(11), QString("Exit Vorlix"));
        // The two switches are pairs of pictures, so the one showing on a first start, index 1, is
        // taken directly. The other controls are found by object name.
        QWidget* c = control == "ImageSndRec"    ? w.ImageSndRec[1]
                     : control == "ImageVoc2Wav" ? w.ImageVoc2Wav[1]
                                                 : w.findChild<QWidget*>(control);
        QVERIFY(c);
        // The background lies behind the controls, so its centre may be covered; a bare point is
        // used instead.
        const QPoint at = control == "BackGround" ? QPoint(20, 300) : c->geometry().center();
        // childAt can return an inner part of a control, such as a list's viewport, so a direct
        // child of the control is accepted as well.
        QCOMPARE(w.childAt(at) == c || w.childAt(at)->parentWidget() == c, true);
        QTest::mouseMove(&w, at);
        // The folder is upper-cased where names are compared that way.
        const QString start = p.s.start() + QLatin1Char(kSep);
        QCOMPARE(w.Label1->text(),
                 text.contains("%1")
                     ? text.arg(kCaseInsensitiveFileSystem ? start.toUpper() : start)
                     : text);
    }

    // Composed texts are read when the pointer moves, not kept up to date.
    void composedTextsFollowTheirInputs() {
        Prefs p;
        ui::MainWindow& w = p.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint create = w.CreateRTS->geometry().center();
        const QPoint sw = w.ImageSndRec[1]->geometry().center();
        const QPoint bg(20, 300);
        // The button starts disabled, and a disabled control clears the help line, so it is
        // enabled by hand to get its text.
        w.CreateRTS->setEnabled(true);
        w.Text2->setText("");
        QTest::mouseMove(&w, create);
        QCOMPARE(w.Label1->text(),
                 QString("Create an RTS file named...   You can type in a new name before Creating "
                         "your RTS using the field just below this button."));
        w.Text2->setText("Big.rts");
        QVERIFY(w.Label1->text().contains("named...   You"));
        // One pixel further, because a move to the pointer's present place would report nothing
        // and leave the old text standing.
        QTest::mouseMove(&w, create + QPoint(1, 0));
        QVERIFY(w.Label1->text().contains("named... Big.rts  You"));

        QTest::mouseMove(&w, sw);
        QCOMPARE(w.Label1->text(),
                 QString::fromStdString(help::imageSndRec(false, w.playsItself())));
        // A click swaps the pictures: image 0 (OFF) shows.
        w.ImageSndRec[0]->show();
        w.ImageSndRec[1]->hide();
        // Leaves the switch first, so that returning to the same point counts as a new move and
        // the text is composed again.
        QTest::mouseMove(&w, bg);
        QTest::mouseMove(&w, sw);
        QCOMPARE(w.Label1->text(),
                 QString::fromStdString(help::imageSndRec(true, w.playsItself())));

        // With a bank open, its name takes the place of the general words "RTS File" in the list's
        // help.
        p.s.openBank("DUKE.RTS", bankOf(tenSounds()));
        QTest::mouseMove(&w, w.File1->geometry().center());
        QCOMPARE(w.Label1->text(),
                 QString("Alabetized list of all sounds found in DUKE.RTS.   You can double click "
                         "an item on this list to hear the sound."));
    }
};

// Supplies main with the application object. The class is defined in a source file, so its
// generated meta-object code has to be included after it.
QTEST_MAIN(WindowPrefs)
#include "window_prefs_test.moc"
