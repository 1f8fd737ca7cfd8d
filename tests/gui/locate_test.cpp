// "Locate voc or wav file...": refusal of the scratch files, the acceptance
// steps and their order, and what LastSoundFolder becomes on every ending.

#include <filesystem>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/text.h"
#include "flow/locate.h"
#include "preview/preview.h"

using namespace vorlix;

namespace {

// Stands in for the window: a scripted dialog, recorded messages, and the
// state the command leaves behind, also at the moment the preview starts.
class FakeSite : public LocateSoundSite {
  public:
    // Holds a reference to the FlowState that the test also passes to locateLooseSound, so
    // playSound can copy the state in the middle of the command. The state must outlive this
    // object.
    explicit FakeSite(FlowState& v) : v_(v) {}

    // Returned unchanged for each dialog, so two runs on one site get the same answer unless the
    // test sets it anew.
    SoundDialogChoice next;
    int userFilter = 1; // the user picks "Voc Files" while the dialog is open
    // Starts at 0 and becomes userFilter, 1 by default, when a dialog is shown. A later 0
    // therefore proves that the command set the filter back.
    int filterIndex = 0;
    QStringList dialogsShown; // their initial file names
    QList<QPair<QString, QString>> messages;
    QString wv = QStringLiteral("OLD.WAV");
    bool addEnabled = true;
    // Empty means the preview succeeds; a text makes playSound fail with it.
    std::optional<QString> playFailure;

    // Copies, not references: what the command changes after the preview starts must not alter
    // what was seen at that moment.
    struct AtPlay {
        QString wv;
        bool addEnabled;
        std::string soundPath, soundName, locatedPath, lastFolder;
        int filterIndex;
        QString cwd;
    };
    // Stays empty until playSound is called, which is how a test tells that no preview was
    // started.
    std::optional<AtPlay> atPlay;

    SoundDialogChoice showSoundDialog(const QString& initialFileName) override {
        dialogsShown << initialFileName;
        filterIndex = userFilter;
        return next;
    }
    void setSoundFilterIndex(int index) override { filterIndex = index; }
    void showMessage(const QString& text, const QString& title) override {
        messages.append({text, title});
    }
    // Switches adding on for a non-empty name and leaves the flag alone for an empty one. A test
    // that wants to see the switch happen has to start with addEnabled false.
    void setLocatedName(const QString& text) override {
        wv = text;
        if (!text.isEmpty()) addEnabled = true; // as locatedNameChanged does
    }
    QString locatedName() const override { return wv; }
    Status playSound() override {
        // The values follow the member order of AtPlay. The snapshot is taken before the scripted
        // failure is looked at, so a failing preview leaves one too.
        atPlay = AtPlay{wv,
                        addEnabled,
                        v_.sound.path,
                        v_.sound.name,
                        v_.locatedPath,
                        v_.lastSoundFolder,
                        filterIndex,
                        QDir::currentPath()};
        if (playFailure) return Error{"", playFailure->toStdString()};
        return Done{};
    }

  private:
    FlowState& v_;
};

// Paths as the program and the real dialog spell them: "\\" on Windows.
QString nat(const QString& path) {
    return QDir::toNativeSeparators(path);
}

SoundDialogChoice chosen(const QString& path) {
    // For "/r/other sounds/Boom Box.wav" this gives a confirmed choice with that path, the name
    // "Boom Box.wav" and the folder "/r/other sounds". Nothing is normalised: "." and ".." in the
    // path reach the command as they stand.
    return {true, nat(path), QFileInfo(path).fileName(), nat(QFileInfo(path).path())};
}

} // namespace

// Qt Test uses one object for all the slots and calls init and cleanup around each data row, so
// whatever a row changes here, or in the process's current folder, has to be put back there.
class LocateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QString root_;
    QString start_;
    QString other_;
    QString savedCwd_;
    FlowState v_;

    // LastSoundFolder is kept with a separator at its end, while the folder members here have
    // none. Pass a folder without one, or the comparison gets two.
    std::string withSlash(const QString& folder) const {
        return (folder + QLatin1Char(kSep)).toStdString();
    }

    // Creates the file, or empties one that exists. A failed QVERIFY returns from this helper
    // only: the test is marked as failed, but its caller runs on.
    void touch(const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    // What a refusal or a cancel must leave as it was.
    void verifyUntouched(const FakeSite& site) {
        // The expected values are those set by init and by FakeSite's own defaults, so change them
        // together. LastSoundFolder is left to the callers, since a refusal or a cancel may change
        // it.
        QCOMPARE(site.wv, QStringLiteral("OLD.WAV"));
        QCOMPARE(v_.sound.path, std::string("/old/OLD.WAV"));
        QCOMPARE(v_.sound.name, std::string("OLD.WAV"));
        QCOMPARE(v_.locatedPath, std::string("/old/OLD.WAV"));
        QVERIFY(!site.atPlay);
        QCOMPARE(site.filterIndex, 0);
        QCOMPARE(nat(QDir::currentPath()), start_);
    }

  private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        // The current folder is reported with links resolved. If the temp path itself led through
        // a link, start_ would differ from QDir::currentPath() in every comparison. A path that
        // does not exist gives an empty string, hence the next check.
        root_ = nat(QFileInfo(tmp_->path()).canonicalFilePath());
        QVERIFY(!root_.isEmpty());
        start_ = root_ + nat("/start");
        other_ = root_ + nat("/other sounds");
        QVERIFY(QDir().mkpath(start_));
        QVERIFY(QDir().mkpath(other_));
        // Has to be read before setCurrent below, as cleanup returns to it.
        savedCwd_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(start_));
        v_ = FlowState{};
        v_.sound.path = v_.locatedPath = "/old/OLD.WAV";
        v_.sound.name = "OLD.WAV";
        // Differs from the start folder on purpose: a test can then tell a kept last folder from a
        // fall back to the start.
        v_.lastSoundFolder = withSlash(other_);
    }
    void cleanup() {
        // Leave the folder before deleting it: Windows does not remove a folder that is some
        // process's current one.
        QDir::setCurrent(savedCwd_);
        tmp_.reset();
    }

    void refusesOwnScratchFiles_data() {
        QTest::addColumn<QString>("path"); // relative to the root
        QTest::newRow("Sample.wav") << "start/Sample.wav";
        QTest::newRow("Sample.voc") << "start/Sample.voc";
        // Just Sample.wav and Sample.voc are created, so where letter case counts this path names
        // no file. It must be refused all the same.
        QTest::newRow("upper") << "start/SAMPLE.WAV";
        QTest::newRow("mixed") << "start/sAmPlE.VoC";
        QTest::newRow("folder spelled otherwise") << "other sounds/../start/./Sample.wav";
#ifndef _WIN32 // a link there is a shortcut file, which paths do not go through
        QTest::newRow("through a link") << "link to start/Sample.voc";
#endif
    }
    void refusesOwnScratchFiles() {
        QFETCH(QString, path);
        // Both files exist in every row, so a check that asks the file system has something to
        // find.
        touch(start_ + "/Sample.wav");
        touch(start_ + "/Sample.voc");
#ifndef _WIN32
        QVERIFY(QFile::link(start_, root_ + "/link to start"));
#endif
        FakeSite site(v_);
        site.next = chosen(root_ + "/" + path);
        locateLooseSound(v_, site);
        QCOMPARE(site.messages.size(), 1);
        QCOMPARE(
            site.messages[0].first,
            QStringLiteral(
                "This file is stored only temporarily, and will be overwritten by this program.  "
                "You must select another file, perferably from another folder."));
        QCOMPARE(site.messages[0].second, QStringLiteral("Damn"));
        verifyUntouched(site);
        // The row spelled "other sounds/../start/." must also end with the plain start folder. For
        // the link row the resulting text is not checked.
        if (!path.startsWith("link")) QCOMPARE(v_.lastSoundFolder, withSlash(start_));
    }

    // Files of those names elsewhere are sounds like any other; the acceptance
    // steps are all done before the preview starts.
    void acceptsOtherFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("sample.wav elsewhere") << "other sounds/sample.wav";
        QTest::newRow("SAMPLE.VOC elsewhere") << "other sounds/SAMPLE.VOC";
        // Lies in the start folder yet is accepted: the folder alone is no reason to refuse.
        QTest::newRow("near name in start") << "start/Sample2.wav";
        QTest::newRow("plain") << "other sounds/Boom Box.wav";
        // A folder of its own wherever names differ in letter case.
        QTest::newRow("START beside start") << "START/Sample.wav";
        QTest::newRow("Start beside start") << "Start/SAMPLE.VOC";
    }
    void acceptsOtherFiles() {
        QFETCH(QString, path);
        const QString full = root_ + nat("/" + path);
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        std::error_code ec;
        // Two different spellings that the file system calls one folder mean that START is start
        // itself, and the row would then name a real scratch file. With the error code passed, a
        // failed comparison returns false instead of throwing, and the test goes on.
        if (QFileInfo(full).path() != start_ &&
            std::filesystem::equivalent(QFileInfo(full).path().toStdString(), start_.toStdString(),
                                        ec))
            QSKIP("this file system ignores letter case in folder names");
        touch(full);
        const QString folder = nat(QFileInfo(full).path());
        FakeSite site(v_);
        // Begins switched off, so finding it on in the snapshot shows that the name was set before
        // the preview.
        site.addEnabled = false;
        site.next = chosen(full);
        locateLooseSound(v_, site);
        QVERIFY(site.messages.isEmpty());
        // Guards the dereference below: on failure the test returns here.
        QVERIFY(site.atPlay);
        const auto& at = *site.atPlay;
        QCOMPARE(at.wv, QFileInfo(full).fileName());
        QVERIFY(at.addEnabled);
        QCOMPARE(at.locatedPath, full.toStdString());
        QCOMPARE(at.soundPath, full.toStdString());
        QCOMPARE(at.soundName, QFileInfo(full).fileName().toStdString());
        QCOMPARE(at.lastFolder, withSlash(folder));
        QCOMPARE(at.filterIndex, 0);
        QCOMPARE(nat(at.cwd), start_);
        // After a preview that succeeds the sound's folder remains the last folder; compare
        // previewFailureIsShownFileStaysAccepted, where it does not.
        QCOMPARE(v_.lastSoundFolder, withSlash(folder));
        QCOMPARE(nat(QDir::currentPath()), start_);
    }

    void cancelChangesOnlyFilterAndFolder_data() {
        QTest::addColumn<QString>("folderAtEnd");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dialog folder known") << "other sounds"
                                             << "other sounds";
        QTest::newRow("browsed elsewhere") << "start"
                                           << "start";
        // An empty folder stands for a dialog that could not tell where it ended; the start folder
        // is then expected, not the previous last folder.
        QTest::newRow("unknown") << ""
                                 << "start";
    }
    void cancelChangesOnlyFilterAndFolder() {
        QFETCH(QString, folderAtEnd);
        QFETCH(QString, expected);
        FakeSite site(v_);
        site.next = SoundDialogChoice{
            false, {}, {}, folderAtEnd.isEmpty() ? QString() : root_ + nat("/" + folderAtEnd)};
        locateLooseSound(v_, site);
        QCOMPARE(site.dialogsShown, QStringList{other_ + nat("/*.wav")});
        QVERIFY(site.messages.isEmpty());
        QVERIFY(site.addEnabled);
        verifyUntouched(site);
        QCOMPARE(v_.lastSoundFolder, withSlash(root_ + nat("/" + expected)));
    }

    void missingFolderFallsBackToStart() {
        // This folder is not created, so the dialog has to open in the start folder.
        v_.lastSoundFolder = withSlash(root_ + nat("/gone"));
        FakeSite site(v_);
        site.next.confirmed = false;
        locateLooseSound(v_, site);
        QCOMPARE(site.dialogsShown, QStringList{start_ + nat("/*.wav")});
        QCOMPARE(v_.lastSoundFolder, withSlash(start_));

        v_.lastSoundFolder.clear(); // never set
        // The same site is used again, so its dialog list now has two entries and the newest is
        // the one to look at.
        locateLooseSound(v_, site);
        QCOMPARE(site.dialogsShown.back(), start_ + nat("/*.wav"));
    }

#ifndef _WIN32 // Windows (and wine) look at any name, even one too long or with <>|, and find
               // nothing
    // A folder that cannot even be looked at: no dialog, the failure path.
    void unreadableFolderShowsNoDialog() {
        // A single name of 5000 characters is beyond what POSIX systems accept, so looking it up
        // fails with an error other than "not found". That separates this case from a folder that
        // is merely missing.
        v_.lastSoundFolder = "/" + std::string(5000, 'a') + "/";
        QCOMPARE(soundFolderState(v_.lastSoundFolder), FolderState::Unreadable);
        FakeSite site(v_);
        // No dialog will run to change the filter, so it is set by hand; verifyUntouched then
        // shows that the failure path resets it to 0 as well.
        site.filterIndex = 1;
        locateLooseSound(v_, site);
        QVERIFY(site.dialogsShown.isEmpty());
        QCOMPARE(v_.lastSoundFolder, withSlash(start_));
        verifyUntouched(site);
    }
#endif

    // The file stays accepted; the failure is shown, and the failure path
    // leaves the start folder as the last folder.
    void previewFailureIsShownFileStaysAccepted() {
        const QString full = other_ + nat("/broken.voc");
        touch(full);
        FakeSite site(v_);
        site.next = chosen(full);
        site.playFailure = QStringLiteral("The VOC converter failed");
        locateLooseSound(v_, site);
        QCOMPARE(site.messages.size(), 1);
        QCOMPARE(site.messages[0].first, QStringLiteral("The VOC converter failed"));
        QCOMPARE(site.messages[0].second, QString::fromLatin1(kPreviewFailedTitle));
        QCOMPARE(site.wv, QStringLiteral("broken.voc"));
        QVERIFY(site.addEnabled);
        QCOMPARE(v_.locatedPath, full.toStdString());
        QCOMPARE(v_.sound.path, full.toStdString());
        // The file lies in other_, which was also the last folder beforehand, so the start folder
        // here can come only from the failure path.
        QCOMPARE(v_.lastSoundFolder, withSlash(start_));
        QCOMPARE(site.filterIndex, 0);
        QCOMPARE(nat(QDir::currentPath()), start_);
    }

    // The separator before the file name is dropped, except at a root, where it is part of the
    // folder: "/a b/c/boom.wav" gives "/a b/c", but "/boom.wav" gives "/".
    void dialogFolderText() {
        if (kCaseInsensitiveFileSystem) {
            QCOMPARE(dialogFolderOf("C:\\boom.wav"), std::string("C:\\"));
            QCOMPARE(dialogFolderOf("C:\\a b\\c\\boom.wav"), std::string("C:\\a b\\c"));
        } else {
            QCOMPARE(dialogFolderOf("/boom.wav"), std::string("/"));
            QCOMPARE(dialogFolderOf("/a b/c/boom.wav"), std::string("/a b/c"));
        }
    }
};

// Defines main, which runs the slots. The .moc include below is needed because a class with
// Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(LocateTest)
#include "locate_test.moc"
