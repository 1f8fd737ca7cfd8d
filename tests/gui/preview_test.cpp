// The sound preview: which programs run, with what, in which order, and what
// the user is told when it fails. Stand-ins record what reached them.

#include <memory>
#ifndef _WIN32
#include <signal.h>
#endif

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "preview/preview.h"
#include "preview/programs.h"
#include "recording_launcher.h"
#include "standin.h"
#include "voc_wav_bytes.h"

using namespace vorlix;
using vorlix::test::RecordingLauncher;

namespace {

// The preview's failure text; nothing when it played.
std::optional<QString> failureOf(const Status& played) {
    // A Status is true on success. Returning an optional lets a test write
    // QCOMPARE(failureOf(...), std::nullopt), which covers success and failure in one comparison.
    if (played) return std::nullopt;
    return QString::fromStdString(played.error().message());
}

// A file that cannot be opened reads as empty, just like a file with nothing in it. Tests that
// care about absence ask QFile::exists instead.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Old content is cut off first, and a short write counts as failure. Parent folders are not
// created, so callers run mkpath before they write into a new one.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Program settings are command lines that are split into words, so a path with blanks has to stand
// in quotes to stay one word. A quote inside s is not escaped.
QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Every byte value, so a copy that translates anything shows.
QByteArray allBytes() {
    QByteArray b;
    // 512 bytes are two rounds of 0 to 255, so values such as NUL, CR, LF and 0x1a each occur
    // twice.
    for (int i = 0; i < 512; ++i)
        b.append(static_cast<char>(i % 256));
    return b;
}

// A small VOC file: one sound-data block of 8-bit unsigned samples at 8 kHz.
QByteArray smallVoc(int samples) {
    // The explicit length 20 is the 19 letters and blanks plus the 0x1a byte, without the
    // literal's closing NUL.
    QByteArray v("Creative Voice File\x1a", 20);
    // Numbers in a VOC file are little-endian: 0x1a 0x00 is 26, which is 20 bytes of text plus
    // three two-byte fields.
    v.append('\x1a').append('\0');   // first block at 26
    v.append('\x0a').append('\x01'); // version 1.10
    // The check word is 0x1234 plus the complement of the version, in 16 bits: 0x1234 + 0xfef5
    // gives 0x1129, stored as 29 11. It has to change together with the version above.
    v.append('\x29').append('\x11'); // check word
    // The block length covers the rate byte and the codec byte as well as the samples. For 800
    // samples it is 802, or 0x322, written as the three bytes 22 03 00.
    const int len = samples + 2;
    v.append('\x01');
    v.append(static_cast<char>(len & 0xff))
        .append(static_cast<char>((len >> 8) & 0xff))
        .append(static_cast<char>(len >> 16));
    // The rate byte is 256 minus the microseconds per sample: 1000000 / 8000 is 125, so 131 is
    // stored. The 0 after it selects plain 8-bit unsigned samples.
    v.append(static_cast<char>(256 - 1000000 / 8000)).append('\0');
    // A sawtooth around the midpoint 128, running from 112 (i % 32 is 0) to 143 (i % 32 is 31).
    for (int i = 0; i < samples; ++i)
        v.append(static_cast<char>(128 + (i % 32) - 16));
    // Block type 0 ends the file and has no length field.
    v.append('\0');
    return v;
}

// Gives the shape on top of Qt's override stack. BitmapCursor serves as the mark for an empty
// stack, so tests can compare shapes without handling a null pointer.
Qt::CursorShape pointer() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::BitmapCursor; // "none in force"
}

// Qt keeps override cursors as a stack, and one restore takes off one entry, so this repeats until
// none is left. Otherwise an entry from one test would show up in the next.
void clearPointer() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QString start_; // the start folder
    // A scratch file of the start folder, as the programs get it: whole.
    QString at(const char* name) const {
        // Arguments are compared as text, so the separators must be those of the platform:
        // backslashes on Windows, unchanged elsewhere.
        return QDir::toNativeSeparators(QDir(start_).filePath(QLatin1String(name)));
    }
    QString bin_; // where stand-ins live
    QString log_;
    // The PATH as it was before the test; cleanup() puts it back.
    QByteArray savedPath_;

    // play() takes the start folder as a std::string, while the fixture keeps it as a QString.
    std::string startText() const { return start_.toStdString(); }

    // The player shown, the converter hidden.
    const PreviewModes modes_{"1", "0"};

    // body is shell text in which $1 and $2 are the first two arguments the converter was given.
    // The result is the script's path, which goes through quoted() to become a setting.
    QString converter(const QString& body) {
        return standin::write(bin_, QStringLiteral("conv"), log_, body);
    }
    QString player(const QString& body = {}) {
        return standin::write(bin_, QStringLiteral("play"), log_, body);
    }

    // The usual pair: a converter that takes its time and writes its output,
    // and a player that only records.
    PreviewOptions standIns() {
        PreviewOptions o;
        // The 0.3 seconds give the order check something to catch: a player started without
        // waiting for the converter would have a start time before the converter's end time.
        o.converterSetting =
            quoted(converter(QStringLiteral("sleep 0.3; cp \"$1\" \"$2\""))) + " {in} {out}";
        o.playerSetting = quoted(player()) + " {file}";
        return o;
    }

    // Lets a recording program that is still running finish its notes.
    void settle() {
        (void)QTest::qWaitFor(
            [&] { return standin::read(log_).isEmpty() || standin::read(log_).back().endNs != 0; },
            3000);
    }

  private slots:
    // QTest calls this before each data row, not once per test function. A failed QVERIFY here
    // keeps the row from running.
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        // The blank in the folder's name is deliberate: the whole paths of Sample.voc and
        // Sample.wav then contain one, so a path that got split on the way to a program would
        // show.
        start_ = QDir(tmp_->path()).filePath(QStringLiteral("start folder"));
        bin_ = QDir(tmp_->path()).filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(start_));
        QVERIFY(QDir().mkpath(bin_));
        log_ = QDir(tmp_->path()).filePath(QStringLiteral("runs.log"));
        // Has to be read before a test body changes the PATH.
        savedPath_ = qgetenv("PATH");
        clearPointer();
    }

    // Runs after failed rows too, so a test that returns early from a QCOMPARE does not leave its
    // PATH or pointer behind. Resetting tmp_ deletes the whole scratch tree.
    void cleanup() {
        qputenv("PATH", savedPath_);
        clearPointer();
        tmp_.reset();
    }

    void routeFollowsLastFourCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("voc");
        QTest::newRow("lower voc") << "a.voc" << true;
        QTest::newRow("upper VOC") << "BOOM.VOC" << true;
        QTest::newRow("mixed") << "x.VoC" << true;
        // Here the ending is the whole name, so the four-character comparison starts at the name's
        // first character.
        QTest::newRow("only the ending") << ".voc" << true;
        QTest::newRow("wav") << "a.wav" << false;
        QTest::newRow("upper WAV") << "A.WAV" << false;
        // Only the end counts: the last four characters are ".wav", although ".voc" occurs earlier
        // in the name.
        QTest::newRow("voc before wav") << "a.voc.wav" << false;
        QTest::newRow("longer ending") << "a.vocx" << false;
        // The last four characters are "avoc". Without the dot the name does not count as a VOC
        // file.
        QTest::newRow("no dot") << "avoc" << false;
        QTest::newRow("other") << "a.mp3" << false;
    }
    void routeFollowsLastFourCharacters() {
        QFETCH(QString, name);
        QFETCH(bool, voc);
        const QString path = QDir(tmp_->path()).filePath(name);
        // The content is arbitrary, since no real converter or player reads it; the VOC branch
        // below checks that it was copied to Sample.voc.
        QVERIFY(writeBytes(path, "sound"));
        RecordingLauncher l;
        // Plays the converter's part. A VOC preview fails when no Sample.wav appears, so without
        // this the player call would not be reached.
        l.onRun = [&] { writeBytes(QDir(start_).filePath("Sample.wav"), "RIFF"); };
        SoundPreview p(l);
        p.setOptions(standIns());
        QCOMPARE(failureOf(p.play(path.toStdString(), modes_, startText())), std::nullopt);
        // isVocPath() and the route that play() really took are held against the same expected
        // value, so the two cannot drift apart.
        QCOMPARE(isVocPath(path.toStdString()), voc);
        if (voc) {
            // The converter is waited for and the player is not. The player's argument is the
            // converted scratch file, not the user's sound.
            QCOMPARE(l.calls.size(), 2);
            QVERIFY(l.calls[0].waited);
            QCOMPARE(l.calls[0].cmd.arguments, (QStringList{at("Sample.voc"), at("Sample.wav")}));
            // The "0" and "1" in modes_ arrive at the launcher as the numbers 0 and 1, the
            // converter's with the first call and the player's with the last.
            QCOMPARE(l.calls[0].mode, 0); // Voc2WavMode
            QCOMPARE(l.calls[1].cmd.arguments, QStringList{at("Sample.wav")});
            QCOMPARE(readAll(QDir(start_).filePath("Sample.voc")), QByteArray("sound"));
        } else {
            // A WAV is handed to the player where it lies: one call, no scratch copy, and the
            // user's own path as the argument.
            QCOMPARE(l.calls.size(), 1);
            QVERIFY(!l.calls[0].waited);
            QCOMPARE(l.calls[0].cmd.arguments, QStringList{QDir::toNativeSeparators(path)});
            QVERIFY(!QFile::exists(QDir(start_).filePath("Sample.voc")));
        }
        QCOMPARE(l.calls.back().mode, 1); // SndRecMode
        for (const auto& c : l.calls)
            QCOMPARE(c.folder, start_);
    }

#ifndef _WIN32 // real processes here are shell-script stand-ins: tests/windows runs the Windows
               // route
    // The whole VOC route through real processes: the exact arguments, the
    // folder, the order in time, and a byte-exact Sample.voc over stale files.
    void vocRouteRunsConverterThenPlayer() {
        // Covers an upper-case ending and a blank in the folder's name in one go.
        const QString sound = QDir(tmp_->path()).filePath(QStringLiteral("My Bank/BOOM.VOC"));
        QVERIFY(QDir().mkpath(QFileInfo(sound).path()));
        QVERIFY(writeBytes(sound, allBytes()));
        // Leftovers of an earlier preview. Their text differs from allBytes(), so the comparisons
        // at the end would show it if either one were kept.
        QVERIFY(writeBytes(QDir(start_).filePath("Sample.voc"), "stale voc"));
        QVERIFY(writeBytes(QDir(start_).filePath("Sample.wav"), "stale wav"));

        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(standIns());
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        // Checked right after play() returns, since the arrow must be back without waiting for the
        // player.
        QCOMPARE(pointer(), Qt::ArrowCursor);
        // play() returns while the player may still be starting, so its log entry is polled for.
        // settle() then waits until that entry also has its end time.
        QTRY_COMPARE_WITH_TIMEOUT(standin::read(log_).size(), 2, 5000);
        settle();

        const auto runs = standin::read(log_);
        // A process sees its working folder with symbolic links resolved, and the temporary folder
        // may lie behind one, so the expected path is resolved too.
        const QString here = QFileInfo(start_).canonicalFilePath();
        QCOMPARE(runs[0].args, (QStringList{at("Sample.voc"), at("Sample.wav")}));
        QCOMPARE(runs[0].cwd, here);
        QCOMPARE(runs[1].args, QStringList{at("Sample.wav")});
        QCOMPARE(runs[1].cwd, here);
        QVERIFY2(runs[1].startNs >= runs[0].endNs, "the player started before the converter ended");
        QCOMPARE(readAll(QDir(start_).filePath("Sample.voc")), allBytes());
        QCOMPARE(readAll(QDir(start_).filePath("Sample.wav")), allBytes()); // the stand-in's copy
    }

    // No file name can change what runs: blanks, quotes and shell syntax
    // arrive as one argument, and nothing of it is executed.
    void wavPathArrivesAsOneArgument_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my great  sound.wav";
        // If a shell saw this name, it would create a file called PWNED in its working folder.
        QTest::newRow("shell syntax") << "a $(touch PWNED); `touch PWNED` & b.wav";
        // The double quotes would end a quoted word if the name were put into the setting before
        // the setting is split into words.
        QTest::newRow("quotes") << "say \"hi\" it's.WAV";
    }
    void wavPathArrivesAsOneArgument() {
        QFETCH(QString, name);
        const QString sound = QDir(tmp_->path()).filePath(name);
        QVERIFY(writeBytes(sound, "RIFF"));
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(standIns());
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(standin::read(log_).size(), 1, 5000);
        settle();
        // One argument, equal to the path to the last character: the double blank in the first row
        // must not have shrunk to one.
        QCOMPARE(standin::read(log_)[0].args, QStringList{sound});
        QCOMPARE(pointer(), Qt::BitmapCursor); // the WAV route leaves the pointer alone
        QVERIFY(!QFile::exists(QDir(start_).filePath("Sample.voc")));
        // The start folder is the player's working folder, and the other candidate is the folder
        // of the sound itself, so both are searched for the file.
        QVERIFY(!QFile::exists(QDir(start_).filePath("PWNED")));
        QVERIFY(!QFile::exists(QDir(tmp_->path()).filePath("PWNED")));
    }

    void defaultPrograms() {
        // Our converter next to the running program wins over the PATH.
        const QString appDir = QDir(tmp_->path()).filePath("app");
        QVERIFY(QDir().mkpath(appDir));
        const QString beside = standin::write(appDir, "vorlix-voc2wav", log_);
        const QString onPath = standin::write(bin_, "vorlix-voc2wav", log_);
        // The PATH is now this one folder, so converters and players installed on the machine
        // cannot influence the lookups below.
        qputenv("PATH", bin_.toUtf8());
        // An empty setting asks for the default program. The second argument is the folder that is
        // searched before the PATH.
        auto c = converterCommand({}, appDir);
        QVERIFY(c.command);
        QCOMPARE(c.command->program, beside);
        // Ours is told the preview's limit; a converter the user names is not.
        QCOMPARE(c.command->arguments, (QStringList{"--max-seconds", "600", "--max-bytes",
                                                    "115200000", "Sample.voc", "Sample.wav"}));
        QVERIFY(c.ownConverter);
        // The same file counts as the user's converter once the setting names it: what decides is
        // where the choice came from, not the program's path.
        QVERIFY(!converterCommand(quoted(beside), appDir).ownConverter);
        // A folder that does not exist is no error; the lookup goes on to the PATH.
        c = converterCommand({}, QDir(tmp_->path()).filePath("nowhere"));
        QVERIFY(c.command);
        QCOMPARE(c.command->program, onPath);
        // With the last copy gone there is no command, and the missing text names the program that
        // was looked for.
        QFile::remove(onPath);
        c = converterCommand({}, QDir(tmp_->path()).filePath("nowhere"));
        QVERIFY(!c.command);
        QVERIFY(c.missing.contains("vorlix-voc2wav"));

        // The player is the first of pw-play, paplay, aplay -q on the PATH.
        const QString file = "/music/a b.wav";
        auto p = playerCommand({}, file);
        QVERIFY(!p.command);
        QVERIFY2(p.missing.contains("install alsa-utils", Qt::CaseInsensitive),
                 qPrintable(p.missing));
        // The players are added from last choice to first. Each newcomer has to displace the one
        // before it, which proves the order without removing anything in between.
        const QString aplay = standin::write(bin_, "aplay", log_);
        p = playerCommand({}, file);
        QCOMPARE(p.command->program, aplay);
        QCOMPARE(p.command->arguments, (QStringList{"-q", file}));
        const QString paplay = standin::write(bin_, "paplay", log_);
        QCOMPARE(playerCommand({}, file).command->program, paplay);
        QCOMPARE(playerCommand({}, file).command->arguments, QStringList{file});
        const QString pwplay = standin::write(bin_, "pw-play", log_);
        QCOMPARE(playerCommand({}, file).command->program, pwplay);
    }

#endif

    void settingsOverridePrograms_data() {
        QTest::addColumn<bool>("isConverter");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        // A placeholder is replaced inside its word too: "--to={out}" becomes the one argument
        // "--to=Sample.wav".
        QTest::newRow("converter placeholders")
            << true << "my-conv --from {in} --to={out}"
            << "my-conv" << QStringList{"--from", "Sample.voc", "--to=Sample.wav"};
        QTest::newRow("converter appended") << true << "sox"
                                            << "sox" << QStringList{"Sample.voc", "Sample.wav"};
        // Quotes keep the blank in the program's path and are then dropped; the placeholders keep
        // the order the user gave them.
        QTest::newRow("quoted program")
            << true << "\"/opt/my tools/conv\" {out} {in}"
            << "/opt/my tools/conv" << QStringList{"Sample.wav", "Sample.voc"};
        // The file name holds a blank, a semicolon and a $(...), and must still come out as one
        // argument.
        QTest::newRow("player placeholder")
            << false << "aplay -D null {file}"
            << "aplay" << QStringList{"-D", "null", "/m/a b;$(x).wav"};
        QTest::newRow("player appended") << false << "mpv --no-video"
                                         << "mpv" << QStringList{"--no-video", "/m/a b;$(x).wav"};
    }
    void settingsOverridePrograms() {
        QFETCH(bool, isConverter);
        QFETCH(QString, setting);
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        const auto c =
            isConverter ? converterCommand(setting, {}) : playerCommand(setting, "/m/a b;$(x).wav");
        // None of these programs has to exist: a setting is turned into a command without looking
        // for the program. A wrong name shows up when it is started, as in the "converter missing"
        // row below.
        QVERIFY(c.command);
        QCOMPARE(c.command->program, program);
        QCOMPARE(c.command->arguments, args);
    }

#ifndef _WIN32 // shell-script stand-ins, and the player looked up on the PATH
    // Each failing step ends the preview with a message that says what failed,
    // the player never runs, and the pointer is the arrow again.
    void failuresAreReported_data() {
        QTest::addColumn<QString>(
            "converterBody"); // empty: the converter setting names a missing program
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("converter exit code") << "exit 3"
                                             << ""
                                             << "exit code 3";
        // The converter succeeds but writes nothing, so success is judged by the output file as
        // well as by the exit code.
        QTest::newRow("no Sample.wav") << "true"
                                       << ""
                                       << "without writing";
        QTest::newRow("converter missing") << ""
                                           << ""
                                           << "Could not start the VOC converter";
        // With exec, sleep takes the place of the shell, so the process that has to be stopped at
        // the time limit is the sleep itself.
        QTest::newRow("time limit") << "exec sleep 5"
                                    << ""
                                    << "did not finish";
        // A marker in the sound's name is not filled in with the time.
        QTest::newRow("time limit, %3 in the name") << "exec sleep 5"
                                                    << "marker"
                                                    << "converting a%3.voc within 0.5 seconds";
        QTest::newRow("sound gone") << "true"
                                    << "gone"
                                    << "Could not copy";
        QTest::newRow("scratch not deletable") << "true"
                                               << "wav folder"
                                               << "Could not delete";
    }
    void failuresAreReported() {
        QFETCH(QString, converterBody);
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        const QString sound = QDir(tmp_->path()).filePath(setup == "marker" ? "a%3.voc" : "a.voc");
        if (setup != "gone") QVERIFY(writeBytes(sound, "voc bytes"));
        // A folder named Sample.wav with something in it cannot be removed as a file, so clearing
        // the old output fails before the converter is run.
        if (setup == "wav folder") QVERIFY(QDir().mkpath(QDir(start_).filePath("Sample.wav/x")));
        PreviewOptions o;
        o.converterSetting = converterBody.isEmpty() ? QDir(bin_).filePath("no-such-conv")
                                                     : quoted(converter(converterBody));
        o.playerSetting = quoted(player());
        // 500 ms is what the message gives as "0.5 seconds". The other rows get ten seconds, so a
        // slow machine does not turn their failure into a time-out.
        o.converterTimeoutMs = converterBody == "exec sleep 5" ? 500 : 10000;

        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        // Starts from a pointer that is neither absent nor the arrow, so the check below passes
        // only if play() itself set the arrow.
        setProgramPointer(Qt::IBeamCursor);
        const auto failure = failureOf(p.play(sound.toStdString(), modes_, startText()));
        QVERIFY(failure);
        QVERIFY2(failure->contains(expected), qPrintable(*failure));
        QCOMPARE(pointer(), Qt::ArrowCursor);
        settle();
        // The player's sole argument would be Sample.wav, while the converter gets two, so a run
        // with just that argument would mean that the player was started.
        for (const auto& r : standin::read(log_))
            QVERIFY(r.args.isEmpty() || r.args != QStringList{at("Sample.wav")});
    }

    // With a converter named and no player, the players found on the PATH are
    // tried in turn, the next when one fails at once (paplay without a sound
    // server), and the built-in player when none is left.
    void defaultPlayersFallBackInTurn_data() {
        QTest::addColumn<QStringList>("players"); // name=body, in the PATH
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("none") << QStringList{} << QStringList{} << true;
        // "sleep 2" outlasts the one-second watch, so aplay counts as playing. paplay's exit code
        // 1 comes at once and moves the preview on.
        QTest::newRow("paplay fails, aplay plays")
            << QStringList{"paplay=echo 'Connection failure' >&2; exit 1", "aplay=sleep 2"}
            << QStringList{"paplay", "aplay"} << false;
        QTest::newRow("paplay alone fails")
            << QStringList{"paplay=exit 1"} << QStringList{"paplay"} << true;
        // aplay would work too, but must stay unused: its log has to be empty because pw-play is
        // still running.
        QTest::newRow("pw-play plays")
            << QStringList{"pw-play=sleep 2", "aplay=true"} << QStringList{"pw-play"} << false;
    }
    void defaultPlayersFallBackInTurn() {
        QFETCH(QStringList, players);
        QFETCH(QStringList, ran);
        QFETCH(bool, builtIn);
        const QString sound = QDir(tmp_->path()).filePath("a.voc");
        // The stand-in converter copies, so Sample.wav is this WAV.
        QVERIFY(writeBytes(sound, QByteArray::fromStdString(
                                      vorlix::test::wav(1, 1, 8000, 8, "\1\2\3\4\5\6\7\x08"))));
        PreviewOptions o;
        o.converterSetting = quoted(converter(QStringLiteral("cp \"$1\" \"$2\"")));
        o.playerWatchMs = 1000;
        const QString path = QDir(tmp_->path()).filePath("players");
        QVERIFY(QDir().mkpath(path));
        // The text before the first "=" is the program's name and the rest its body. Each player
        // gets a log of its own, so the logs tell which ones ran.
        for (const QString& p : players)
            standin::write(path, p.section('=', 0, 0),
                           QDir(tmp_->path()).filePath(p.section('=', 0, 0) + ".log"),
                           p.section('=', 1));
        // Players installed on the machine are out of reach now; the converter is unaffected,
        // since its setting holds a whole path.
        qputenv("PATH", path.toUtf8());
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        // Both spies have to exist before play(), or a signal sent during the call would be
        // missed.
        QSignalSpy failed(&p, &SoundPreview::playerFailed);
        QSignalSpy started(&p.player(), &Player::started);
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        if (builtIn) QVERIFY(QTest::qWaitFor([&] { return started.count() == 1; }, 3000));
        QTest::qWait(1200); // past the watch: a player still running is not replaced
        // This loop goes through the names in lookup order, not in order of time, so seen tells
        // which players ran but not when.
        QStringList seen;
        for (const char* name : {"pw-play", "paplay", "aplay"})
            if (!standin::read(QDir(tmp_->path()).filePath(name + QStringLiteral(".log")))
                     .isEmpty())
                seen << name;
        QCOMPARE(seen, ran);
        QCOMPARE(started.count(), builtIn ? 1 : 0);
        // A player that fails is not reported as long as something else takes over, even if that
        // is the built-in player.
        QCOMPARE(failed.count(), 0);
        p.stop();
    }

    // The converter's error output reaches the box as its first line, cut to
    // a sane length, with control characters and broken bytes made visible;
    // what the converter wrote is gone.
    void converterErrorLineAsShown_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line")
            << "echo 'conv: Sample.voc: bad block at 26' >&2; echo 'conv: giving up' >&2; exit 1"
            << "conv: Sample.voc: bad block at 26";
        // A line of blanks alone counts as empty as well; the first line with text in it is the
        // one that is shown.
        QTest::newRow("blank lines first") << "printf '\\n  \\nconv: late\\n' >&2; exit 1"
                                           << "conv: late";
        // The escape character becomes \x1b and the tab \x09 as visible text, while the carriage
        // return at the end of the line is dropped.
        QTest::newRow("control characters") << "printf 'bad\\033[2J red\\tx\\r\\n' >&2; exit 1"
                                            << "bad\\x1b[2J red\\x09x";
        // Octal 351 is the byte 0xe9, which is not valid UTF-8 on its own here, so it appears as
        // \xe9. The tags stay as they are.
        QTest::newRow("broken bytes") << "printf 'caf\\351 <b>x</b>\\n' >&2; exit 1"
                                      << "caf\\xe9 <b>x</b>";
        // A million characters without a line end come out as 200 plus an ellipsis.
        QTest::newRow("endless line") << "head -c 1000000 /dev/zero | tr '\\0' a >&2; exit 1"
                                      << QString(200, QLatin1Char('a')) + QChar(0x2026);
    }
    void converterErrorLineAsShown() {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QString sound = QDir(tmp_->path()).filePath("a.voc");
        QVERIFY(writeBytes(sound, "voc bytes"));
        PreviewOptions o;
        // The converter leaves a partial Sample.wav before it fails, which gives the check for its
        // removal something to find. $2 is the output, because the setting has no placeholders.
        o.converterSetting = quoted(converter("echo partial > \"$2\"; " + body));
        o.playerSetting = quoted(player());
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        const auto failure = failureOf(p.play(sound.toStdString(), modes_, startText()));
        QVERIFY(failure);
        // Takes all that follows the first line break of the message, so a second line from the
        // converter would fail the comparison.
        QCOMPARE(failure->section(QLatin1Char('\n'), 1), expected);
        QVERIFY(!QFile::exists(QDir(start_).filePath("Sample.wav")));
    }

    // A converter out of time is ended with everything it started, and
    // nothing it wrote stays in the start folder; other files there do.
    void stoppedConverterLeavesNothing() {
        const QString sound = QDir(tmp_->path()).filePath("a.voc");
        QVERIFY(writeBytes(sound, "voc bytes"));
        const QString childPid = QDir(tmp_->path()).filePath("child.pid");
        // Near misses that must survive: one has the right prefix but a different kind of middle
        // part, one belongs to another file, and one is an ordinary WAV.
        const QString keep[] = {".Sample.wav.notours.part", ".Other.rts.0123456789abcdef.part",
                                "keep.wav"};
        for (const QString& name : keep)
            QVERIFY(writeBytes(QDir(start_).filePath(name), "the user's"));
        PreviewOptions o;
        // Writes a partial output and a part file, then starts a child in the background and notes
        // its process id. The part file's name is relative, so it lands in the start folder, which
        // is the converter's working folder.
        o.converterSetting = quoted(converter(
            QStringLiteral("echo partial > \"$2\"; echo part > .Sample.wav.0123456789abcdef.part; "
                           "sleep 30 & echo $! > '%1'; sleep 30")
                .arg(childPid)));
        o.playerSetting = quoted(player());
        // Long enough for the script to write its files and start its child, and far below the 30
        // seconds it would sleep.
        o.converterTimeoutMs = 1500;
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        QElapsedTimer took;
        took.start();
        const auto failure = failureOf(p.play(sound.toStdString(), modes_, startText()));
        QVERIFY(failure && failure->contains("did not finish"));
        QVERIFY2(took.elapsed() < 6000, "the converter was not stopped in time");
        const qint64 child = standin::numberIn(childPid);
        // Makes sure that the child was started and noted; without this the next check would prove
        // nothing.
        QVERIFY(child > 0);
        QVERIFY2(!standin::running(child), "the converter's own child survived");
        // The Hidden filter is needed for the names that begin with a dot. Sample.voc stays, since
        // it is the preview's copy and not the converter's output.
        QStringList left = QDir(start_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left, (QStringList{".Other.rts.0123456789abcdef.part", ".Sample.wav.notours.part",
                                    "Sample.voc", "keep.wav"}));
        QCOMPARE(standin::read(log_).size(), 1); // no player
    }

    // Our converter stopped at the preview's limit: what it wrote is played,
    // and the user is told that only the start plays.
    void cutPreviewPlaysAndSaysSo() {
        const QString appDir = QDir(tmp_->path()).filePath("app");
        QVERIFY(QDir().mkpath(appDir));
        // The two limit options take up $1 to $4, so input and output are $5 and $6. Exit code 3
        // from the default converter means a cut preview, while the same code from a converter
        // named in the settings is a failure, as in failuresAreReported().
        standin::write(appDir, "vorlix-voc2wav", log_, "cp \"$5\" \"$6\"; exit 3");
        const QString sound = QDir(tmp_->path()).filePath("Long One.voc");
        QVERIFY(writeBytes(sound, "hours of sound"));
        PreviewOptions o;
        o.appDir = appDir;
        o.playerSetting = quoted(player());
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        QSignalSpy notices(&p, &SoundPreview::notice);
        // A cut preview counts as success; the news of the cut comes through the notice signal
        // instead of the returned Status.
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(),
                 QStringLiteral("Only the first ten minutes of Long One.voc are played."));
        QCOMPARE(notices[0][1].toString(), QStringLiteral("Vorlix BETA"));
        QTRY_COMPARE_WITH_TIMEOUT(standin::read(log_).size(), 2, 5000);
        settle();
        const auto runs = standin::read(log_);
        // Here the bare Sample.voc and Sample.wav of converterCommand() have become whole paths in
        // the start folder.
        QCOMPARE(runs[0].args, (QStringList{"--max-seconds", "600", "--max-bytes", "115200000",
                                            at("Sample.voc"), at("Sample.wav")}));
        QCOMPARE(runs[1].args, QStringList{at("Sample.wav")});
        QCOMPARE(readAll(QDir(start_).filePath("Sample.wav")), QByteArray("hours of sound"));
    }

    // A player that fails at once (no sound device) is reported later, from
    // the event loop; one that plays, or fails only after the watch, is not.
    void earlyPlayerFailureIsReported_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // empty: nothing reported
        QTest::newRow("no device")
            << "echo 'ALSA lib pcm.c: Unknown PCM default' >&2; echo 'aplay: audio open error: No "
               "such file or directory' >&2; exit 1"
            << "aplay: audio open error: No such file or directory";
        // The script kills itself with a signal, so it ends without an exit code or any error
        // output, and the message has to say so in words.
        QTest::newRow("killed") << "kill -9 $$"
                                << "crashed";
        // Ends well inside the one-second watch but with success, so a short sound is not mistaken
        // for a failure.
        QTest::newRow("plays") << "sleep 0.1"
                               << "";
        QTest::newRow("fails after the watch") << "sleep 2; exit 1"
                                               << "";
    }
    void earlyPlayerFailureIsReported() {
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QString sound = QDir(tmp_->path()).filePath("a.wav");
        QVERIFY(writeBytes(sound, "RIFF"));
        // The player notes its process id, to tell when it has ended.
        const QString pidFile = QDir(tmp_->path()).filePath("player.pid");
        QFile::remove(pidFile);
        PreviewOptions o;
        o.playerSetting = quoted(player(QStringLiteral("echo $$ > '%1'; ").arg(pidFile) + body));
        o.playerWatchMs = 1000;
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        QSignalSpy spy(&p, &SoundPreview::playerFailed);
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())),
                 std::nullopt); // returns before the player ends
        if (expected.isEmpty()) {
            // Until the player is gone as Qt sees it: reaped, its id answers no
            // signal, and its end has been handled.
            QVERIFY(QTest::qWaitFor(
                [&pidFile] {
                    QFile f(pidFile);
                    const qint64 pid =
                        f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
                    // Signal 0 delivers nothing and just asks whether the process exists. Before
                    // the script has written its id, pid is 0 and the wait goes on.
                    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0;
                },
                10000));
            QCOMPARE(spy.count(), 0);
        } else {
            // Waiting runs the event loop, which the report needs in order to arrive.
            QVERIFY(spy.wait(3000));
            const QString message = spy.at(0).at(0).toString();
            QVERIFY2(message.contains(expected) && message.contains("a.wav"), qPrintable(message));
        }
    }

#endif

    // The pointer is one setting, not a stack: two previews leave one arrow.
    void pointerIsOneExplicitArrow() {
        const QString sound = QDir(tmp_->path()).filePath("a.voc");
        QVERIFY(writeBytes(sound, "voc"));
        RecordingLauncher l;
        Qt::CursorShape during = Qt::BitmapCursor;
        // Called in place of the converter, so it sees the pointer as the user would during the
        // conversion. It also writes the Sample.wav that play() goes on to need.
        l.onRun = [&] {
            during = pointer();
            writeBytes(QDir(start_).filePath("Sample.wav"), "RIFF");
        };
        SoundPreview p(l);
        p.setOptions(standIns());
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        QCOMPARE(during, Qt::WaitCursor);
        QCOMPARE(failureOf(p.play(sound.toStdString(), modes_, startText())), std::nullopt);
        QCOMPARE(pointer(), Qt::ArrowCursor);
        // One restore must empty the stack. Had the second preview pushed another arrow instead of
        // changing the existing one, an override would still be left here.
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void switches_data() {
        QTest::addColumn<bool>("soundRecorder");
        QTest::addColumn<bool>("image0Visible");
        QTest::addColumn<bool>("image0After");
        QTest::addColumn<QString>("mode");
        // The input is whether the "off" picture is visible now. If it is, the click switches on:
        // mode "1", and that picture gives way to the other.
        QTest::newRow("recorder on") << true << true << false << "1";
        QTest::newRow("recorder off") << true << false << true << "0";
        QTest::newRow("converter on") << false << true << false << "1";
        QTest::newRow("converter off") << false << false << true << "0";
    }
    void switches() {
        QFETCH(bool, soundRecorder);
        QFETCH(bool, image0Visible);
        QFETCH(bool, image0After);
        QFETCH(QString, mode);
        // "x" is no valid mode. It shows that the old text plays no part in the result, and that
        // the switch that was not clicked stays as it was.
        PreviewModes v{"x", "x"};
        const SwitchState s =
            toggleMode(soundRecorder ? v.soundRecorder : v.converter, image0Visible);
        QCOMPARE(s.offVisible, image0After);
        QCOMPARE(s.onVisible, !image0After);
        QCOMPARE(QString::fromStdString(s.mode), mode);
        QCOMPARE(QString::fromStdString(soundRecorder ? v.soundRecorder : v.converter), mode);
        QCOMPARE(soundRecorder ? v.converter : v.soundRecorder, std::string("x"));
    }

    // Our converter and a real player, end to end.
    void realConverterAndPlayer() {
        const QString conv = QStringLiteral(VORLIX_BIN_DIR "/vorlix-voc2wav");
        if (!QFileInfo(conv).isExecutable()) QSKIP("vorlix-voc2wav is not built");
        const QString aplay = QStandardPaths::findExecutable("aplay");
        if (aplay.isEmpty()) QSKIP("aplay is not installed");
        // A converter built earlier may lack the limit option that the default command passes, so
        // its help text is asked before the test relies on it.
        QProcess help;
        help.start(conv, {"--help"});
        QVERIFY(help.waitForFinished(5000));
        if (!help.readAllStandardOutput().contains("--max-seconds"))
            QSKIP("the built vorlix-voc2wav does not take --max-seconds yet");
        const QString sound = QDir(tmp_->path()).filePath("Real Sound.VOC");
        // 800 samples at 8 kHz last a tenth of a second.
        QVERIFY(writeBytes(sound, smallVoc(800)));
        PreviewOptions o;
        o.appDir = QStringLiteral(VORLIX_BIN_DIR);
        // ALSA's null device takes the samples and discards them, so no sound hardware is needed.
        o.playerSetting = "aplay -q -D null {file}";
        o.playerWatchMs = 2000;
        QtProcessLauncher launcher;
        SoundPreview p(launcher);
        p.setOptions(o);
        QSignalSpy spy(&p, &SoundPreview::playerFailed);
        const auto failure = failureOf(p.play(sound.toStdString(), modes_, startText()));
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        const QByteArray wav = readAll(QDir(start_).filePath("Sample.wav"));
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
        // The usual 44 bytes of WAV header plus one byte for each 8-bit mono sample.
        QCOMPARE(wav.size(), 44 + 800);
        // wait() returns false when the time runs out without the signal. 2.5 seconds outlast the
        // two-second watch.
        QVERIFY(!spy.wait(2500));

        // Its refusal reaches the user as its own line.
        const QString junk = QDir(tmp_->path()).filePath("junk.voc");
        QVERIFY(writeBytes(junk, "not a voice file"));
        const auto refused = failureOf(p.play(junk.toStdString(), modes_, startText()));
        QVERIFY(refused);
        QVERIFY2(refused->contains("vorlix-voc2wav: " + at("Sample.voc") + ":"),
                 qPrintable(*refused));
        // The Sample.wav of the first, successful preview must be gone too, so a refused sound
        // does not leave the previous one in its place.
        QVERIFY(!QFile::exists(QDir(start_).filePath("Sample.wav")));

        // 60 KB claiming 256 MHz, repeated: ten minutes of it would be
        // terabytes. What is written stops at the preview's byte limit, and
        // the message gives the length that plays.
        const auto block = [](char type, const QByteArray& body) {
            // The length is written as three bytes, lowest first. The sound block's 2 + 60000
            // bytes give 60002, or 0xea62, stored as 62 ea 00.
            const auto n = quint32(body.size());
            return QByteArray(1, type) + char(n & 255) + char((n >> 8) & 255) + char(n >> 16) +
                   body;
        };
        // Block 8 sets the rate: 256000000 / (65536 - 65535) is 256 MHz, mono. Block 6 opens a
        // repeat with the count 0xfffe, block 1 holds the samples, block 7 closes the repeat, and
        // the last zero ends the file.
        const QByteArray fast = QByteArray("Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11", 26) +
                                block(8, QByteArray("\xff\xff\x00\x00", 4)) +
                                block(6, QByteArray("\xfe\xff", 2)) +
                                block(1, QByteArray(2, '\0') + QByteArray(60000, '\x90')) +
                                block(7, {}) + QByteArray(1, '\0');
        const QString fastSound = QDir(tmp_->path()).filePath("Fast.voc");
        QVERIFY(writeBytes(fastSound, fast));
        QSignalSpy notices(&p, &SoundPreview::notice);
        const auto capped = failureOf(p.play(fastSound.toStdString(), modes_, startText()));
        QVERIFY2(!capped, capped ? qPrintable(*capped) : "");
        // The limit counts sample bytes without the header. At 60000 bytes a pass, 115200000 bytes
        // are reached after 1920 passes, far fewer than the repeat asks for.
        QCOMPARE(QFileInfo(QDir(start_).filePath("Sample.wav")).size(), 44 + kPreviewMaxBytes);
        QCOMPARE(notices.size(), 1);
        // One byte per sample at 256 MHz: 115200000 / 256000000 is 0.45 seconds. The byte limit
        // strikes long before the 600-second one, so the text cannot speak of ten minutes here.
        QCOMPARE(notices[0][0].toString(),
                 QStringLiteral("Only the first 0.45 seconds of Fast.voc are played."));
    }
};

// Also creates the application object, which the override cursor and the event loop used above
// depend on.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
