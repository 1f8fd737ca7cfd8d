// The help line's fifteen texts, written out in full, and the composed ones
// with the values they show.

#include <QFont>
#include <QLabel>
#include <QTest>

#include "base/text.h"
#include "ui/hover_help.h"

using namespace vorlix;

// Compares help line texts with literal strings, calling the help functions directly with no
// window open. The first test is driven by a table: one slot fills rows with a produced text and
// the expected one, and Qt Test then runs the comparing slot once per row. The second test lays
// out a label to show that a carriage return only becomes a visible line break after
// help::shown().
class HoverHelpTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs this slot with texts() by the _data suffix and runs it first, so every text is
    // produced while the table is built.
    void texts_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // The tag names the row in a failure report. Both sides are decoded as UTF-8 before they
        // are stored.
        auto row = [](const char* tag, const std::string& got, const char* expected) {
            QTest::newRow(tag) << QString::fromStdString(got) << QString::fromUtf8(expected);
        };
        // The comparison is exact, double spaces included, so a change of wording in the help
        // texts has to be made here too.
        row("Command1", help::kCommand1,
            "Locate any RTS File, and listen to any of the 10 sounds.  You are able to use any of "
            "these sounds for your new RTS.");
        row("Text1", help::kText1,
            "This field displays the name of the currently opened RTS File.");
        row("File1 before a bank", help::file1("RTS File"),
            "Alabetized list of all sounds found in RTS File.   You can double click an item on "
            "this list to hear the sound.");
        row("File1 with a bank", help::file1("DUKE.RTS"),
            "Alabetized list of all sounds found in DUKE.RTS.   You can double click an item on "
            "this list to hear the sound.");
        row("LocateVocWav", help::kLocateVocWav,
            "Locate any VOC, or WAV file.  You will hear the sound as you open it, and can use the "
            ">> Button to send the file to your Order List.");
        row("WVFilename", help::kWVFilename,
            "This is the name of the VOC, or WAV file that you Located using the Button above.");
        row("AddVocWav", help::kAddVocWav, "Send the Located VOC, or WAV file to your Order List.");
        row("Command4", help::kCommand4,
            "Listen to any of the sounds from an RTS file.  You can also double click any of the "
            "files from your RTS Contents list.");
        row("Command2", help::kCommand2,
            "You can use any of the sounds in an existing RTS File, by highlighting the sound from "
            "the list on the right, and selecting this button to put it in the Order List.");
        // The flag is true for 'Invisible', so the OFF rows pass true and the ON rows false.
        row("ImageSndRec OFF", help::imageSndRec(true), "Sound Recorder is in 'Invisible' Mode.");
        row("ImageSndRec ON", help::imageSndRec(false), "Sound Recorder is in 'Visible' Mode.");
        row("ImageVoc2Wav OFF", help::imageVoc2Wav(true), "Voc2Wav.exe is in 'Invisible' Mode.");
        row("ImageVoc2Wav ON", help::imageVoc2Wav(false), "Voc2Wav.exe is in 'Visible' Mode.");
        row("Quit", help::kQuit,
            "Exit Vorlix.  Any opened RTS files will be closed, and all temporary files will be "
            "erased upon exiting this program.");
        row("CreateRTS", help::createRts("MyCool.rts"),
            "Create an RTS file named... MyCool.rts  You can type in a new name before Creating "
            "your RTS using the field just below this button.");
        // With no name the spaces on both sides of it remain, which leaves three after the dots.
        row("CreateRTS empty Text2", help::createRts(""),
            "Create an RTS file named...   You can type in a new name before Creating your RTS "
            "using the field just below this button.");
        row("SoundNames", help::kSoundNames,
            "This is the Order List.  All of the sounds that you want to use will appear in this "
            "list, and will be recorded in this exact order.");
        row("BackGround", help::kBackGround, "");
        // Where case does not matter the folder is shown in upper case, but the file name keeps
        // its own.
        if (kCaseInsensitiveFileSystem) {
            row("Text2", help::text2("C:\\Games\\Sounds", "MyCool.rts"),
                "Name your RTS before you create it.\rC:\\GAMES\\SOUNDS\\MyCool.rts");
            // A root already ends in a separator, so no second one is added.
            row("Text2 at a root", help::text2("C:\\", "a.rts"),
                "Name your RTS before you create it.\rC:\\a.rts");
        } else {
            // Shown as it is: upper case would name another folder here.
            row("Text2", help::text2("/home/u/Games/Sounds", "MyCool.rts"),
                "Name your RTS before you create it.\r/home/u/Games/Sounds/MyCool.rts");
            row("Text2 at a root", help::text2("/", "a.rts"),
                "Name your RTS before you create it.\r/a.rts");
        }
        // Inserted names stand on the line as they are, control characters written out.
        row("File1 control characters", help::file1("a\x1b]0;x\x07.rts"),
            "Alabetized list of all sounds found in a\\x1b]0;x\\x07.rts.   You can double click an "
            "item on this list to hear the sound.");
        // The return inside the name becomes the four characters \x0d; the b after them belongs to
        // the name.
        row("CreateRTS carriage return", help::createRts("a\rb.rts"),
            "Create an RTS file named... a\\x0db.rts  You can type in a new name before Creating "
            "your RTS using the field just below this button.");
        // Only the inserted name is escaped: the return before the path stays a real one.
        row("Text2 line feed", help::text2(kCaseInsensitiveFileSystem ? "C:\\x" : "/x", "a\nb.rts"),
            kCaseInsensitiveFileSystem ? "Name your RTS before you create it.\rC:\\X\\a\\x0ab.rts"
                                       : "Name your RTS before you create it.\r/x/a\\x0ab.rts");
        // An empty name still leaves the separator at the end of the folder.
        row("Text2 empty", help::text2(kCaseInsensitiveFileSystem ? "C:\\x" : "/x", ""),
            kCaseInsensitiveFileSystem ? "Name your RTS before you create it.\rC:\\X\\"
                                       : "Name your RTS before you create it.\r/x/");
    }
    // The names and types fetched must match the columns added in texts_data().
    void texts() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // Qt's label ignores a lone carriage return; the shown text breaks there.
    void carriageReturnBreaksTheLine() {
        QLabel label;
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label.setFont(QFont("Liberation Sans", 12, QFont::Bold));
        const std::string text = help::text2("/a", "b.rts");
        // 361 after the division; the unbroken text has to fit this width on one line for the
        // height check below to hold.
        const int width = 5415 / 15;
        label.setText(QString::fromStdString(text));
        const int raw = label.heightForWidth(width);
        label.setText(help::shown(text));
        const int broken = label.heightForWidth(width);
        QCOMPARE(label.text(), kCaseInsensitiveFileSystem
                                   ? QString("Name your RTS before you create it.\n/A\\b.rts")
                                   : QString("Name your RTS before you create it.\n/a/b.rts"));
        QVERIFY2(broken > raw * 3 / 2, qPrintable(QString("%1 vs %2").arg(broken).arg(raw)));
        // A text without a carriage return comes through unchanged.
        QCOMPARE(help::shown(help::kQuit), QString(help::kQuit));
    }
};

// Supplies main() with the application object that the QLabel needs.
QTEST_MAIN(HoverHelpTest)
#include "hover_help_test.moc"
