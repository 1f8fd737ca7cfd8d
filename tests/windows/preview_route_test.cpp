// The preview as Windows runs it: Voc2wav.exe on the two scratch files, then
// Sound Recorder from C:\WINDOWS with /PLAY /CLOSE and the quoted file, each
// started with the window style of its switch. A recording stand-in takes
// the place of both programs; without SNDREC32.EXE the built-in player plays.
// This test runs inside a job, as Vorlix may when its starter ends what it
// started: Sound Recorder leaves it.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <windows.h>

#include "app/workspace.h"
#include "preview/preview.h"
#include "preview/process.h"
#include "voc_wav_bytes.h"

using namespace vorlix;

namespace {

const QString kSndRec = QStringLiteral("C:\\WINDOWS\\SNDREC32.EXE");

// The preview's failure text; nothing when it played.
std::optional<QString> failureOf(const Status& played) {
    // Success is an empty optional and not an empty text, so a failure whose message is empty
    // still counts as a failure.
    if (played) return std::nullopt;
    return QString::fromStdString(played.error().message());
}

QString standinPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("vorlix_windows_standin.exe");
}

struct Launch {
    QString cmdline;
    int show = -2;
    QString cwd;
    int job = -1;
};

QList<Launch> readLog(const QString& program) {
    QList<Launch> out;
    QFile f(program + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        // All that follows the first blank, so a command line keeps its own blanks.
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("cmdline"))
            out.append(Launch{value});
        else if (out.isEmpty())
            continue;
        else if (key == QLatin1String("show"))
            out.back().show = value.toInt();
        else if (key == QLatin1String("cwd"))
            out.back().cwd = value;
        else if (key == QLatin1String("job"))
            out.back().job = value.toInt();
    }
    return out;
}

} // namespace

class WindowsPreviewRoute : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QString start_, appDir_;
    // True while the file at kSndRec is the copy made by this test. cleanup() removes the file on
    // this condition alone, so a Sound Recorder that belongs to Windows stays.
    bool ownSndRec_ = false;

    HANDLE job_ = nullptr;

    QString native(const QString& path) const { return QDir::toNativeSeparators(path); }

    // With the flag set, a child started with the breakaway flag leaves the job. Without it
    // Windows refuses such a start, and the player has to be started inside the job.
    bool allowBreakaway(bool allowed) const {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = allowed ? JOB_OBJECT_LIMIT_BREAKAWAY_OK : 0;
        return SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits);
    }

  private slots:
    void initTestCase() {
        job_ = CreateJobObjectW(nullptr, nullptr);
        QVERIFY(job_);
        // The test process itself goes into the job, so what it starts is in there too unless it
        // breaks away. A process cannot be taken out again, hence once for all tests.
        QVERIFY(AssignProcessToJobObject(job_, GetCurrentProcess()));
    }

    void init() {
        // Set again before each test, because the VOC route test ends with breakaway turned off.
        QVERIFY(allowBreakaway(true));
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        // The blank in the name makes the test notice a path that is passed on without quotes.
        start_ = QDir(tmp_->path()).filePath(QStringLiteral("start folder"));
        appDir_ = QDir(tmp_->path()).filePath(QStringLiteral("Vorlix"));
        QVERIFY(QDir().mkpath(start_) && QDir().mkpath(appDir_));
        QVERIFY(QFile::copy(standinPath(), QDir(appDir_).filePath(QStringLiteral("Voc2wav.exe"))));
    }

    void cleanup() {
        if (ownSndRec_) {
            QFile::remove(kSndRec);
            QFile::remove(kSndRec + QStringLiteral(".log"));
            ownSndRec_ = false;
        }
        tmp_.reset();
    }

    // Without Sound Recorder and with no program named, the built-in player
    // plays: SDL's disk driver writes what reaches the device to a file.
    void withoutSoundRecorderTheBuiltInPlayerPlays() {
        if (QFile::exists(kSndRec)) QSKIP("this Windows has its own Sound Recorder");
        const QString wav = QDir(tmp_->path()).filePath(QStringLiteral("Boom.wav"));
        QByteArray samples;
        // The values run from 1 to 120 and start over, so none is 0x80, the silence of 8-bit
        // sound. Stripping silence from the front further down therefore cannot eat into the
        // sound.
        for (int i = 0; i < 4000; ++i)
            samples.append(char(1 + i % 120));
        QFile f(wav);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(test::wav(1, 1, 8000, 8, samples.toStdString())));
        f.close();
        const QString device = QDir(tmp_->path()).filePath(QStringLiteral("device.raw"));
        // Both variables have to be set before the player opens its audio device.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(native(device)));
        QtProcessLauncher launcher;
        SoundPreview preview(launcher);
        // Watching starts before play(), so that even an early stop is counted.
        QSignalSpy stopped(&preview.player(), &Player::stopped);
        const auto failure =
            failureOf(preview.play(native(wav).toStdString(), PreviewModes{"1", "1"},
                                   native(start_).toStdString() + "\\"));
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        // 4000 samples at 8000 Hz last half a second; the ten seconds are just the limit.
        QVERIFY(QTest::qWaitFor([&] { return stopped.count() > 0; }, 10000));
        QFile out(device);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QByteArray heard = out.readAll();
        // The device may be given silence before the sound starts. What comes after the sound is
        // not looked at, hence startsWith() below.
        while (heard.startsWith('\x80'))
            heard.remove(0, 1);
        QVERIFY(heard.startsWith(samples));
        QCOMPARE(QDir(start_).entryList(QDir::Files), QStringList()); // no Sample.wav
        QVERIFY(readLog(kSndRec).isEmpty());

        // A player named in the setting is started instead.
        PreviewOptions o;
        o.playerSetting = QStringLiteral("\"%1\" {file}")
                              .arg(native(QDir(appDir_).filePath(QStringLiteral("Voc2wav.exe"))));
        preview.setOptions(o);
        QCOMPARE(failureOf(preview.play(native(wav).toStdString(), PreviewModes{"1", "1"},
                                        native(start_).toStdString() + "\\")),
                 std::nullopt);
    }

    void vocRouteRunsBothCommandLinesWithTheirWindowStyles_data() {
        QTest::addColumn<QString>("sndRecMode");
        QTest::addColumn<QString>("voc2wavMode");
        QTest::newRow("recorder hidden, converter shown") << "0"
                                                          << "1";
        QTest::newRow("recorder shown, converter hidden") << "1"
                                                          << "0";
    }
    void vocRouteRunsBothCommandLinesWithTheirWindowStyles() {
        QFETCH(QString, sndRecMode);
        QFETCH(QString, voc2wavMode);
        if (!QFile::exists(kSndRec)) {
            // Only where C:\WINDOWS can be written to (a wine prefix).
            if (!QFile::copy(standinPath(), kSndRec))
                QSKIP("C:\\WINDOWS cannot take a stand-in Sound Recorder");
            ownSndRec_ = true;
        } else if (!ownSndRec_) {
            // A file is there that this test did not put there, so it is left alone.
            QSKIP("this Windows has its own Sound Recorder");
        }

        const QString sound = QDir(tmp_->path()).filePath(QStringLiteral("Bank sounds/Boom.VOC"));
        QVERIFY(QDir().mkpath(QFileInfo(sound).path()));
        QFile f(sound);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Creative Voice File\x1a the sound");
        f.close();

        QtProcessLauncher launcher;
        SoundPreview preview(launcher);
        PreviewOptions o;
        o.appDir = appDir_;
        preview.setOptions(o);
        const PreviewModes modes{sndRecMode.toStdString(), voc2wavMode.toStdString()};
        const auto failure = failureOf(
            preview.play(native(sound).toStdString(), modes, native(start_).toStdString() + "\\"));
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");

        const QString converter = native(QDir(appDir_).filePath(QStringLiteral("Voc2wav.exe")));
        // Read without waiting: the conversion must be over when play() returns, as its result is
        // what gets played.
        const QList<Launch> conversions = readLog(converter);
        QCOMPARE(conversions.size(), 1);
        // Whole paths, quoted for their blank.
        const QString sampleVoc = native(QDir(start_).filePath(QStringLiteral("Sample.voc")));
        const QString sampleWav = native(QDir(start_).filePath(QStringLiteral("Sample.wav")));
        QCOMPARE(conversions[0].cmdline,
                 converter +
                     QStringLiteral(" --max-seconds 600 --max-bytes 115200000 \"%1\" \"%2\"")
                         .arg(sampleVoc, sampleWav));
        QCOMPARE(conversions[0].show, voc2wavMode.toInt()); // SW_HIDE 0, SW_SHOWNORMAL 1
        // Compared as folders and not as text, since the two may differ in their separators.
        QCOMPARE(QDir(conversions[0].cwd), QDir(start_));
        QVERIFY(QFile::exists(QDir(start_).filePath(QStringLiteral("Sample.wav"))));

        // The player may still be starting when play() returns, so its log is waited for.
        QVERIFY(QTest::qWaitFor([] { return !readLog(kSndRec).isEmpty(); }, 10000));
        const QList<Launch> plays = readLog(kSndRec);
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays[0].cmdline, kSndRec + QStringLiteral(" /PLAY /CLOSE \"%1\"").arg(sampleWav));
        QCOMPARE(plays[0].show, sndRecMode.toInt());
        QCOMPARE(QDir(plays[0].cwd), QDir(start_));
        QCOMPARE(plays[0].job, 0); // out of the job the test runs in

        // Any other sound goes to Sound Recorder as it is, in quotes, blanks and
        // all; from a job that keeps what it starts, the player stays in it.
        QVERIFY(allowBreakaway(false));
        const QString wav = QDir(tmp_->path()).filePath(QStringLiteral("Bank sounds/Big Boom.wav"));
        // The same bytes as the VOC under another name: the ending alone must choose the route.
        QVERIFY(QFile::copy(sound, wav));
        QVERIFY(!failureOf(
            preview.play(native(wav).toStdString(), modes, native(start_).toStdString() + "\\")));
        // The log is appended to, so the second run is entry 1.
        QVERIFY(QTest::qWaitFor([] { return readLog(kSndRec).size() == 2; }, 10000));
        QCOMPARE(readLog(kSndRec)[1].cmdline,
                 kSndRec + QStringLiteral(" /PLAY /CLOSE \"%1\"").arg(native(wav)));
        QCOMPARE(readLog(kSndRec)[1].job, 1);
        // Still the one conversion from before: the WAV went to the player directly.
        QCOMPARE(readLog(converter).size(), 1);
    }
};

QTEST_MAIN(WindowsPreviewRoute)
#include "preview_route_test.moc"
