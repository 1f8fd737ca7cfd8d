// The preview commands in the window: "{ Listen }" and the double-click,
// the mode switches, and "Locate voc or wav file..." with ">>" after it.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/settings.h"
#include "flow/locate.h"
#include "gui_support.h"
#include "preview/preview.h"
#include "preview/process.h"
#include "recording_launcher.h"
#include "standin.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// A window that runs the stand-ins named in its settings file for real.
struct WithPrograms {
    // Holds the window that the constructor puts into s.window. Members are destroyed in reverse
    // order, so store goes before s, which is why the destructor resets the window by hand first.
    Session s;
    QString bin, log, ini;
    std::unique_ptr<SettingsStore> store;
    // Not owned: it points at what s.window holds and dangles once that is reset.
    ui::MainWindow* w = nullptr;

    WithPrograms(const QString& converterBody, const QString& playerBody) {
        bin = s.root.path() + "/bin";
        QDir().mkpath(bin);
        log = s.root.path() + "/runs.log";
        ini = s.root.path() + "/settings.ini";
        setPrograms(standin::write(bin, "conv", log, converterBody),
                    standin::write(bin, "play", log, playerBody));
        store = std::make_unique<SettingsStore>(ini);
        // Dialogs and message boxes stay scripted. Only the settings are exchanged, and the
        // platform gets a raw pointer, so the store must outlive the window.
        ui::Platform p = s.script.platform();
        p.settings = store.get();
        s.window = std::make_unique<ui::MainWindow>(p);
        w = s.window.get();
    }
    ~WithPrograms() {
        // The window goes while the store it points to still exists; left to the member
        // destructors, the store would go first.
        s.window.reset();
        // Qt keeps override cursors on a stack and each restore takes off one, so this loops until
        // none is left to leak into the next test.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    // Rewrites the settings file on disk, as the user would meanwhile.
    void setPrograms(const QString& converter, const QString& player) {
        writeFile(ini, ("[Vorlix]\nConverter=\"" + converter + "\" {in} {out}\nPlayer=\"" + player +
                        "\" {file}\n")
                           .toStdString());
    }
    QString loose(const QString& name, const std::string& bytes) {
        const QString path = s.banks() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    // True from the converter's first log entry until that entry gets its end time. It counts on
    // an empty log at the start and a sound that needs converting; once the player is logged as
    // well there are two runs and this is false.
    bool converterRunning() const {
        const auto runs = standin::read(log);
        return runs.size() == 1 && runs[0].endNs == 0;
    }
};

// Runs act from the event loop once the stand-in converter has begun (and,
// given a file, once that file holds something).
template <class Act>
void whenConverterRuns(const WithPrograms& x, Act act, const QString& file = {}) {
    // The window is the parent, so a timer that has not fired its act yet dies with it. The lambda
    // keeps x by reference, so x must outlive the timer.
    auto* poll = new QTimer(x.w);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &x, act, file] {
        // A number of 0 from the file counts as "not written yet", so a tick that comes too early
        // just waits for the next one, 10 ms later.
        if (!x.converterRunning() || (!file.isEmpty() && standin::numberIn(file) == 0)) return;
        // The timer is marked for deletion before act runs, since act may close the window.
        poll->deleteLater();
        act();
    });
    poll->start(10);
}

// Counts paint events of the object it is installed on. Child widgets get their own paint events,
// and those are not counted here.
class PaintCount : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False passes the event on, so counting does not stop the window from painting.
        return false;
    }
};

const QString kDamnText = QStringLiteral("This file is stored only temporarily, and will be "
                                         "overwritten by this program.  You must select another "
                                         "file, perferably from another folder.");

} // namespace

// QTest runs each private slot as a test, except the ones ending in _data, which supply the rows
// for the test of the same name. Each test builds its own World, Session or WithPrograms, so no
// window or folder carries over; override cursors belong to the application, so tests that leave
// one take it off themselves.
class PreviewWindow : public QObject {
    Q_OBJECT

    struct World {
        Session s;
        RecordingLauncher launcher;
        // Must stay the last member: its initialiser uses s and launcher, and members are
        // initialised in the order they are declared.
        ui::MainWindow* w = nullptr;
        World() : w(&s.open(launcher)) {}
        QString sep() const { return QString(QLatin1Char(kSep)); }
        QString loose(const QString& name, const std::string& bytes = "RIFF loose") {
            const QString path = s.banks() + sep() + name;
            writeFile(path, bytes);
            return path;
        }
    };

  private slots:
    void nothingSelected() {
        World x;
        x.w->Command4_Click();
        x.w->File1_DblClick();
        // A real double-click on the empty list, too.
        QTest::mouseDClick(x.w->File1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // One box for each way in: the button's handler, the list's handler called directly, and
        // the real double-click.
        QCOMPARE(x.s.script.boxes.size(), std::size_t(3));
        for (const ShownBox& b : x.s.script.boxes) {
            QCOMPARE(b.text, QStringLiteral("What sound file do you want to hear?"));
            QCOMPARE(b.title, QStringLiteral("This really pisses me off!"));
        }
        QVERIFY(x.launcher.calls.empty());
    }

    // The selected contents-list sound is played; SoundName stays.
    void listenPlaysSelection() {
        World x;
        x.s.openBank("ten.rts", bankOf(tenSounds()));
        // A marker that differs from the bank's sounds, so the last check of this part can tell
        // whether the preview overwrote the name.
        x.w->sessionToSetUp().sound.name = "KEEP.WAV";
        x.w->File1->setCurrentRow(1); // a VOC sound
        x.w->Command4_Click();
        // A VOC sound takes two launches, first the converter and then the player.
        QCOMPARE(x.launcher.calls.size(), std::size_t(2));
        // The limits handed to the converter are 600 seconds, the ten minutes named in the box for
        // a cut sound, and 115200000 bytes, which comes to 192000 bytes for each of those seconds.
        QCOMPARE(x.launcher.calls[0].cmd.arguments,
                 (QStringList{"--max-seconds", "600", "--max-bytes", "115200000",
                              x.s.sample("Sample.voc"), x.s.sample("Sample.wav")}));
        QCOMPARE(x.launcher.calls[0].folder, x.s.start());
        QCOMPARE(x.launcher.played(), x.s.sample("Sample.wav"));
        // The selected sound was copied byte for byte to the scratch name in the start folder, and
        // that copy is what the converter got as its input.
        QCOMPARE(readFile(x.s.start() + "/Sample.voc"), tenSounds()[1].second);
        // An arrow is still set as override cursor after the preview. The pointer would be null if
        // the window had taken it off, and the loop at the end of the test removes it.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QCOMPARE(x.w->session().sound.name, std::string("KEEP.WAV"));

        // A double-click on an item plays that one.
        QListWidgetItem* item = x.w->File1->item(0);
        const QPoint at = x.w->File1->visualItemRect(item).center();
        // The single click selects the item first, as a user's would, so that the double-click
        // finds row 0 current instead of row 1.
        QTest::mouseClick(x.w->File1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(x.w->File1->viewport(), Qt::LeftButton, {}, at);
        // This sound needs no conversion: the player gets the file in the temp folder itself, not
        // Sample.wav.
        QCOMPARE(x.launcher.played(), x.s.temp() + item->text());
        QCOMPARE(x.w->session().sound.path, (x.s.temp() + item->text()).toStdString());
        QVERIFY(x.s.script.boxes.empty());
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void switchesSwapAndGovernTheNextStart() {
        World x;
        // Of each pair exactly one picture is visible. Index 1 stands for ON and index 0 for OFF,
        // so clicking the visible one hides it and shows the other.
        QVERIFY(x.w->ImageSndRec[0]->isHidden() &&
                !x.w->ImageSndRec[1]->isHidden()); // ON at first start
        // Calls clicked directly with the picture's index, so this tests the wiring behind the
        // switch and not the mouse handling.
        x.w->ImageSndRec[1]->clicked(1);
        QVERIFY(!x.w->ImageSndRec[0]->isHidden() && x.w->ImageSndRec[1]->isHidden());
        QCOMPARE(x.w->session().modes.soundRecorder, std::string("0"));
        QCOMPARE(x.w->session().modes.converter, std::string("1"));
        // Off and on again: the converter mode must return to "1" while the sound recorder stays
        // at "0", so the two launches below have different modes to show.
        x.w->ImageVoc2Wav[1]->clicked(1);
        x.w->ImageVoc2Wav[0]->clicked(0);
        QVERIFY(x.w->ImageVoc2Wav[0]->isHidden() && !x.w->ImageVoc2Wav[1]->isHidden());
        QCOMPARE(x.w->session().modes.converter, std::string("1"));

        x.s.script.choose(x.loose("a.voc", "Creative"));
        x.w->LocateVocWav_Click();
        QCOMPARE(x.launcher.calls.size(), std::size_t(2));
        // Each switch governs its own program: ImageVoc2Wav the converter, ImageSndRec the player.
        // With equal modes a mix-up of the two would pass unseen.
        QCOMPARE(x.launcher.calls[0].mode, 1); // converter: ON
        QCOMPARE(x.launcher.calls[1].mode, 0); // player: OFF
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void refusesScratchFilesInAnyCase_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Sample.wav") << "Sample.wav";
        QTest::newRow("SAMPLE.VOC") << "SAMPLE.VOC";
        QTest::newRow("sample.Wav") << "sample.Wav";
    }
    void refusesScratchFilesInAnyCase() {
        QFETCH(QString, name);
        World x;
        // The stored folder ends in a separator, since the dialog's file name is made by appending
        // "*.wav" to it.
        x.w->sessionToSetUp().lastSoundFolder = (x.s.banks() + x.sep()).toStdString();
        // The test writes no file of this name; the refusal is expected from the folder and the
        // name, whatever its case.
        x.s.script.choose(x.s.start() + x.sep() + name, 1);
        x.w->LocateVocWav_Click();
        QCOMPARE(x.s.script.dialogs.size(), std::size_t(1));
        const ui::OpenFileDialog& d = x.s.script.dialogs[0];
        QCOMPARE(d.DialogTitle, QStringLiteral("Locate a Wav or Voc file..."));
        QCOMPARE(d.FileName, x.s.banks() + x.sep() + "*.wav");
        QCOMPARE(x.s.script.boxes.size(), std::size_t(1));
        QCOMPARE(x.s.script.boxes[0].text, kDamnText);
        QCOMPARE(x.s.script.boxes[0].title, QStringLiteral("Damn"));
        QVERIFY(x.w->WVFilename->text().isEmpty());
        QVERIFY(!x.w->AddVocWav->isEnabled());
        QVERIFY(x.launcher.calls.empty());
        // The script chose with index 1, so 0 here shows a reset even though the file was refused.
        QCOMPARE(x.w->cdLocateSound.FilterIndex, 0);
        // The folder is remembered although the file was not accepted: it moves from the banks
        // folder to the start folder.
        QCOMPARE(x.w->session().lastSoundFolder, (x.s.start() + x.sep()).toStdString());
    }

    // A file of a scratch name elsewhere is a sound like any other; ">>" is
    // enabled before the preview starts, and the next dialog opens in its
    // folder with the first filter.
    void acceptsSampleWavElsewhere() {
        World x;
        bool enabledAtPlay = false;
        QString nameAtPlay;
        // Runs at a launch, in the middle of LocateVocWav_Click. Checking the button only
        // afterwards could not tell whether it was enabled before or after the player started. A
        // WAV needs no converter, so the launch seen here is the player's.
        x.launcher.onStart = [&] {
            enabledAtPlay = x.w->AddVocWav->isEnabled();
            nameAtPlay = x.w->WVFilename->text();
        };
        const QString path = x.loose("sample.wav");
        x.s.script.choose(path, 1);
        x.w->LocateVocWav_Click();
        QVERIFY(x.s.script.boxes.empty());
        QVERIFY(enabledAtPlay);
        QCOMPARE(nameAtPlay, QStringLiteral("sample.wav"));
        QCOMPARE(x.launcher.played(), path);
        QCOMPARE(x.w->session().locatedPath, path.toStdString());
        QCOMPARE(x.w->session().sound.name, std::string("sample.wav"));
        QCOMPARE(x.w->session().lastSoundFolder, (x.s.banks() + x.sep()).toStdString());
        QCOMPARE(x.w->cdLocateSound.FilterIndex, 0);
        // Locating a sound in another folder must not move the process's current folder away from
        // the start folder.
        QCOMPARE(currentFolderText(), x.s.start().toStdString());

        x.s.script.cancel();
        x.w->LocateVocWav_Click();
        QCOMPARE(x.s.script.dialogs[1].FileName, x.s.banks() + x.sep() + "*.wav");
        QCOMPARE(x.s.script.dialogs[1].FilterIndex, 0);
    }

    // Cancel changes nothing but the filter index and LastSoundFolder.
    void cancelKeepsTheLocatedFile() {
        World x;
        const QString path = x.loose("boom.wav");
        x.s.script.choose(path);
        x.w->LocateVocWav_Click();
        // A copy, not a reference, so the second Locate cannot change what is compared against.
        const FlowState before = x.w->session();
        const std::size_t plays = x.launcher.calls.size();
        // Set away from 0 so that the check below proves a reset and not just an untouched value.
        x.w->cdLocateSound.FilterIndex = 1;
        x.s.script.cancel();
        x.w->LocateVocWav_Click();
        QVERIFY(x.s.script.boxes.empty());
        QCOMPARE(x.w->WVFilename->text(), QStringLiteral("boom.wav"));
        QVERIFY(x.w->AddVocWav->isEnabled());
        QCOMPARE(x.w->session().sound.path, before.sound.path);
        QCOMPARE(x.w->session().sound.name, before.sound.name);
        QCOMPARE(x.w->session().locatedPath, before.locatedPath);
        QCOMPARE(x.launcher.calls.size(), plays);
        QCOMPARE(x.w->cdLocateSound.FilterIndex, 0);
        // Qt's dialog leaves the current folder alone: that is the start folder.
        QCOMPARE(x.w->session().lastSoundFolder, (x.s.start() + x.sep()).toStdString());
    }

    void missingFolderFallsBackToStart() {
        World x;
        // This folder is not created, so the dialog has to open in the start folder instead.
        x.w->sessionToSetUp().lastSoundFolder = (x.s.banks() + "/gone" + x.sep()).toStdString();
        x.s.script.cancel();
        x.w->LocateVocWav_Click();
        QCOMPARE(x.s.script.dialogs[0].FileName, x.s.start() + x.sep() + "*.wav");
        QCOMPARE(x.w->session().lastSoundFolder, (x.s.start() + x.sep()).toStdString());
    }

    // ">>" sends the located file even after a contents-list preview made
    // another sound the current one.
    void sendAfterContentsPreview() {
        World x;
        const QString path = x.loose("Loose One.WAV", "RIFF the loose one");
        x.s.script.choose(path);
        x.w->LocateVocWav_Click();
        x.s.openBank("ten.rts", bankOf(tenSounds()));
        x.w->File1->setCurrentRow(0);
        x.w->Command4_Click();
        // Two paths are kept apart in the session: sound.path now names the contents-list sound,
        // while the located file is still waiting for ">>".
        QCOMPARE(x.w->session().sound.path,
                 (x.s.temp() + x.w->File1->item(0)->text()).toStdString());
        QVERIFY(x.w->AddVocWav->isEnabled());
        x.w->AddVocWav_Click();
        QCOMPARE(itemsOf(x.w->SoundNames), QStringList{"Loose One.WAV"});
        QCOMPARE(readFile(x.s.working() + "Loose One.WAV"), std::string("RIFF the loose one"));
        // Sending uses the located file up: the name is cleared and ">>" is disabled, so a second
        // click cannot send it again.
        QVERIFY(x.w->WVFilename->text().isEmpty());
        QVERIFY(!x.w->AddVocWav->isEnabled());
    }

    // A failing preview says so; after Locate the file stays accepted. A
    // player that fails right after its start is reported the same way.
    void failuresAreShown() {
        World x;
        // Makes the recording launcher report a failed conversion. The setting stays for the rest
        // of the test, but the second preview uses row 0, which is played without a converter.
        x.launcher.converterEnding.exitCode = 1;
        x.launcher.converterEnding.errorLine = "vorlix-voc2wav: Sample.voc: not a VOC file";
        const QString path = x.loose("bad.voc", "junk");
        x.s.script.choose(path);
        x.w->LocateVocWav_Click();
        QCOMPARE(x.s.script.boxes.size(), std::size_t(1));
        QVERIFY(x.s.script.boxes[0].text.contains("vorlix-voc2wav: Sample.voc: not a VOC file"));
        QCOMPARE(x.s.script.boxes[0].title, QString::fromLatin1(kPreviewFailedTitle));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QCOMPARE(x.w->WVFilename->text(), QStringLiteral("bad.voc"));
        QVERIFY(x.w->AddVocWav->isEnabled());
        QCOMPARE(x.w->session().locatedPath, path.toStdString());
        QCOMPARE(x.launcher.calls.size(), std::size_t(1)); // no player

        x.s.openBank("ten.rts", bankOf(tenSounds()));
        x.w->File1->setCurrentRow(0);
        x.w->Command4_Click();
        // The launcher keeps the callback that the window handed over for the player's end.
        // Calling it by hand stands for a player that dies after its start.
        QVERIFY(x.launcher.lastWatch);
        ProgramEnding died;
        died.exitCode = 1;
        died.errorLine = "aplay: audio open error: No such file or directory";
        x.launcher.lastWatch(died);
        QCOMPARE(x.s.script.boxes.size(), std::size_t(2));
        QVERIFY(x.s.script.boxes[1].text.contains("audio open error"));
        QCOMPARE(x.s.script.boxes[1].title, QString::fromLatin1(kPreviewFailedTitle));
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // The "Converter" and "Player" settings put other programs in place; they
    // run for real, the player only after the converter has ended, and a path
    // with blanks arrives whole. A change to the file while the window is open
    // counts from the next preview.
#ifndef _WIN32 // its stand-ins are shell scripts; tests/windows starts Windows programs
    void settingsNameThePrograms() {
        // Set up by hand instead of through WithPrograms because the template differs: with "--in"
        // and "--out" in it, the input is $2 and the output $4 in the script.
        Session s;
        const QString bin = s.root.path() + "/bin";
        QVERIFY(QDir().mkpath(bin));
        const QString log = s.root.path() + "/runs.log";
        // The 0.3 seconds of sleep make the order visible: a player started without waiting would
        // log a start before the converter's end.
        const QString conv = standin::write(bin, "conv", log, "sleep 0.3; cp \"$2\" \"$4\"");
        const QString play = standin::write(bin, "play", log);
        const QString ini = s.root.path() + "/settings.ini";
        writeFile(ini, ("[Vorlix]\nConverter=\"" + conv + "\" --in {in} --out {out}\nPlayer=\"" +
                        play + "\" {file}\n")
                           .toStdString());
        SettingsStore store(ini);
        ui::Platform p = s.script.platform();
        p.settings = &store;
        s.window = std::make_unique<ui::MainWindow>(p);

        const QString voc = s.banks() + "/My Sounds/Big Boom.VOC";
        QVERIFY(QDir().mkpath(s.banks() + "/My Sounds"));
        writeFile(voc, "Creative Voice File bytes");
        s.script.choose(voc);
        s.window->LocateVocWav_Click();
        QVERIFY2(s.script.boxes.empty(),
                 s.script.boxes.empty() ? "" : qPrintable(s.script.boxes[0].text));
        // One program at a time writes the log.
        QTRY_VERIFY_WITH_TIMEOUT(standin::read(log).size() == 2 && standin::read(log)[1].endNs != 0,
                                 5000);

        // The new player writes to a log of its own, so a run of the old one would show up as a
        // third entry in the first log. Its name has a blank to test the quoted program path.
        const QString otherLog = s.root.path() + "/other.log";
        const QString otherPlayer = standin::write(bin, "other player", otherLog);
        // No converter is named any more; the next sound is a WAV and needs none.
        writeFile(ini, ("[Vorlix]\nPlayer=\"" + otherPlayer + "\" --now {file}\n").toStdString());
        const QString wav = s.banks() + "/My Sounds/Quiet One.wav";
        writeFile(wav, "RIFF");
        s.script.choose(wav);
        s.window->LocateVocWav_Click();
        QTRY_VERIFY_WITH_TIMEOUT(
            standin::read(otherLog).size() == 1 && standin::read(otherLog)[0].endNs != 0, 5000);

        const auto runs = standin::read(log);
        // Canonical, because the folder a process reports for itself may have symbolic links
        // resolved, as where the temp folder is reached through one.
        const QString start = QFileInfo(s.start()).canonicalFilePath();
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].args,
                 (QStringList{"--in", s.sample("Sample.voc"), "--out", s.sample("Sample.wav")}));
        QCOMPARE(runs[0].cwd, start);
        QCOMPARE(runs[1].args, QStringList{s.sample("Sample.wav")});
        QCOMPARE(runs[1].cwd, start);
        QVERIFY(runs[1].startNs >= runs[0].endNs);
        QCOMPARE(standin::read(otherLog)[0].args, (QStringList{"--now", wav}));
        QCOMPARE(readFile(s.start() + "/Sample.voc"), std::string("Creative Voice File bytes"));
        QVERIFY(s.script.boxes.empty());
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // Our converter cut the sound at the preview's limit: it plays, and a box
    // says that only its start does.
    void cutPreviewIsSaid() {
        World x;
        // Exit code 3 is not treated as a failure like 1: the result is still played, and the box
        // is an ordinary notice under the program's own title.
        x.launcher.converterEnding.exitCode = 3;
        x.s.script.choose(x.loose("Long.voc", "Creative"));
        x.w->LocateVocWav_Click();
        QCOMPARE(x.launcher.played(), x.s.sample("Sample.wav"));
        QCOMPARE(x.s.script.boxes.size(), std::size_t(1));
        // The box names the file the user chose, not the scratch copy Sample.voc that the
        // converter worked on.
        QCOMPARE(x.s.script.boxes[0].text,
                 QStringLiteral("Only the first ten minutes of Long.voc are played."));
        QCOMPARE(x.s.script.boxes[0].title, QStringLiteral("Vorlix BETA"));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    // While the converter runs the window repaints, shows the hourglass, and
    // no click or key reaches a handler.
    void conversionKeepsPaintingHoldsInput() {
        // Two seconds leave room for the poll and the 300 ms timer below to fire while the
        // converter is still at work.
        WithPrograms x("sleep 2; cp \"$1\" \"$2\"", "");
        PaintCount count;
        x.w->installEventFilter(&count);
        x.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(x.w));
        x.s.script.choose(x.loose("a.voc", "Creative"));
        bool runningEarly = false, runningLate = false;
        // A shape that is not expected at any point, so a callback that did not run or found no
        // override cursor fails the comparison with the hourglass.
        Qt::CursorShape during = Qt::BitmapCursor;
        int paintsEarly = -1, paintsLate = -1;
        // This runs inside the LocateVocWav_Click call below, from the event loop that turns while
        // the converter runs. The locals captured by reference are therefore still alive.
        whenConverterRuns(x, [&] {
            runningEarly = true;
            during = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                       : Qt::BitmapCursor;
            paintsEarly = count.paints;
            // Asks for a repaint that can only be delivered if events are still handled; the later
            // count must be higher than the one just taken.
            x.w->update();
            QTest::mouseClick(x.w->ImageSndRec[1], Qt::LeftButton);
            QTest::keyClick(x.w->LocateVocWav, Qt::Key_Space);
            // The second look comes 300 ms later, so the repaint has time to arrive, and it notes
            // that the converter had not ended by then.
            QTimer::singleShot(300, x.w, [&] {
                runningLate = x.converterRunning();
                paintsLate = count.paints;
            });
        });
        x.w->LocateVocWav_Click();
        QVERIFY2(runningEarly && runningLate, "the timers did not run while the converter did");
        QVERIFY(paintsLate > paintsEarly);
        QCOMPARE(during, Qt::WaitCursor);
        QCOMPARE(x.w->session().modes.soundRecorder,
                 std::string("1"));                          // the switch was not clicked
        // A second dialog would mean that the space key had reached the Locate button.
        QCOMPARE(x.s.script.dialogs.size(), std::size_t(1)); // nor the button
        QTRY_VERIFY_WITH_TIMEOUT(
            standin::read(x.log).size() == 2 && standin::read(x.log)[1].endNs != 0, 5000);
        QVERIFY(x.s.script.boxes.empty());
    }

    // Closing the window while a sound is converted ends the converter and
    // everything it started at once; nothing it wrote stays, nothing plays,
    // nothing is said.
    void closeDuringConversion() {
        // The pid file lies outside the start folder, because that folder must be empty at the
        // end.
        QTemporaryDir elsewhere;
        const QString childPid = elsewhere.filePath("child.pid");
        // Leaves a partial output and a part file behind, then starts a child of its own and
        // writes down its pid before sleeping on. Stopping just the shell would leave the child
        // running for 30 seconds.
        WithPrograms x(
            QStringLiteral("echo partial > \"$2\"; echo part > .Sample.wav.0123456789abcdef.part; "
                           "sleep 30 & echo $! > '%1'; sleep 30")
                .arg(childPid),
            "");
        x.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(x.w));
        x.s.script.choose(x.loose("a.voc", "Creative"));
        // Waiting for the pid file matters: the script writes it last, so by then both partial
        // files and the child exist when the window closes.
        whenConverterRuns(
            x, [&] { x.w->close(); }, childPid);
        QElapsedTimer took;
        took.start();
        x.w->LocateVocWav_Click();
        // The converter would sleep for 30 seconds, so returning within 5 means that it was
        // stopped and not waited for.
        QVERIFY2(took.elapsed() < 5000, "the converter was not stopped at the close");
        QVERIFY(!x.w->isVisible());
        QVERIFY(standin::numberIn(childPid) > 0);
        QVERIFY2(!standin::running(standin::numberIn(childPid)),
                 "the converter's own child survived");
        // Covers the scratch copy of the sound as well as the partial files the script wrote.
        QCOMPARE(filesIn(x.s.start()), QStringList());
        QCOMPARE(standin::read(x.log).size(), 1); // no player
        // Gives a late message box or callback time to turn up before the check that there is
        // none.
        QTest::qWait(100);
        QVERIFY(x.s.script.boxes.empty());
    }

    // A player started before the window closes plays to its end, and how it
    // ends is not reported once the window is closing, gone or not.
    void playerOutlivesTheWindow_data() {
        // Crosses both endings with both states of the window. The failing rows matter most, since
        // a failure would be reported if the window were open.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("plays on, window gone") << "exit 0" << true;
        QTest::newRow("plays on, window closed") << "exit 0" << false;
        QTest::newRow("fails, window gone") << "exit 1" << true;
        QTest::newRow("fails, window closed") << "exit 1" << false;
    }
    void playerOutlivesTheWindow() {
        QFETCH(QString, ending);
        QFETCH(bool, destroyed);
        // The player plays until the test lets it end: no race with a loaded machine.
        QTemporaryDir gateDir;
        const QString gate = gateDir.filePath(QStringLiteral("go"));
        // The player loops until the gate file exists and then ends as the row says. The
        // converter's body is empty because a WAV does not use it.
        WithPrograms x(
            "", QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done; %2").arg(gate, ending));
        x.s.script.choose(x.loose("a.wav", "RIFF"));
        x.w->LocateVocWav_Click();
        QTRY_COMPARE_WITH_TIMEOUT(standin::read(x.log).size(), 1, 5000);
        x.w->close();
        // Closing alone leaves the window object alive, so a callback could still reach it; here
        // the object is gone while the player runs. x.w dangles from here on and must not be used.
        if (destroyed) x.s.window.reset();
        // Time for a wrongly stopped player to show an end in the log before the check.
        QTest::qWait(100);
        QVERIFY2(standin::read(x.log)[0].endNs == 0, "the player was stopped with the window");
        writeFile(gate, "");
        QTRY_VERIFY2_WITH_TIMEOUT(standin::read(x.log)[0].endNs != 0, "the player did not end",
                                  5000);
        // The log shows the end before the program's side may have noticed it, so this leaves time
        // for a wrong report to appear.
        QTest::qWait(200);
        QVERIFY2(x.s.script.boxes.empty(),
                 x.s.script.boxes.empty() ? "" : qPrintable(x.s.script.boxes[0].text));
    }
#endif
};

// Provides main. The class with Q_OBJECT is defined in this .cpp and not in a header, so its moc
// output has to be included after it.
QTEST_MAIN(PreviewWindow)
#include "preview_window_test.moc"
