// The built-in player through SDL's real audio code, its "disk" driver
// writing what reaches the device into a file: the samples of each kind of
// sound, the preview's cut, Stop, a new sound replacing the one playing,
// shut-down, a device that fails mid-sound and no device at all.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/printable.h"
#include "base/text.h"
#include "later_library.h"
#include "preview/player.h"
#include "preview/preview.h"
#include "preview/programs.h"
#include "preview/sdl_library.h"
#include "recording_launcher.h"
#include "sound/decoder.h"
#include "sound/voc2wav.h"
#include "voc_wav_bytes.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

std::string readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), std::size_t(b.size()));
}

void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// n samples of 8 bits that are never the silence value 0x80.
std::string pcm8(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += char(1 + (i * 7) % 127);
    return s;
}
// n 16-bit samples, none of them 0.
std::string pcm16(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += le16(static_cast<unsigned>(1 + (i * 37) % 30000));
    return s;
}

// What the decoder gives for a sound, in the device's terms.
std::string decodedSamples(const QString& sound) {
    auto d = openDecoder(toPath(sound.toStdString()));
    if (!d) return "decoding failed: " + d.error().message();
    const unsigned channels = (*d)->format().channels;
    const bool eight = (*d)->format().bits == 8;
    std::vector<std::int16_t> s(4096 * channels);
    std::string out;
    for (;;) {
        const auto n = (*d)->read(s.data(), 4096);
        if (!n || *n == 0) break;
        for (std::size_t i = 0; i < *n * channels; ++i) {
            if (eight)
                out += char((s[i] >> 8) + 128);
            else
                out += le16(static_cast<std::uint16_t>(s[i]));
        }
    }
    return out;
}

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VORLIX_SOURCE_DIR "/tests/data/sounds/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the converter makes of a VOC: the samples of its WAV.
std::string convertedSamples(const QString& voc, const QString& scratch) {
    const auto r = voc::convertToWav(toPath(voc.toStdString()), toPath(scratch.toStdString()));
    if (!r) return "conversion failed: " + r.error().message();
    return readBytes(scratch).substr(44, r->frames * r->channels * (r->bits / 8));
}

// What a device file holds past any silence before the sound: the sound and
// the silence after it, in whole frames.
struct Heard {
    std::string sound;
    bool silentAfter = true;
};
Heard heard(const std::string& device, std::size_t frameBytes, char silence,
            std::size_t expectedBytes) {
    std::size_t at = 0;
    const auto silentFrame = [&](std::size_t from) {
        for (std::size_t i = 0; i < frameBytes; ++i)
            if (device[from + i] != silence) return false;
        return true;
    };
    while (at + frameBytes <= device.size() && silentFrame(at))
        at += frameBytes;
    Heard h;
    h.sound = device.substr(at, expectedBytes);
    for (std::size_t i = at + h.sound.size(); i < device.size(); ++i)
        if (device[i] != silence) h.silentAfter = false;
    return h;
}

} // namespace

class PlayerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    int files_ = 0;

    QString path(const QString& name) const { return QDir(tmp_->path()).filePath(name); }

    // A new device file for the next sound; real-time pacing or as fast as
    // the player feeds it.
    QString nextDeviceFile(bool realTime = false) {
        const QString f = path(QStringLiteral("device%1.raw").arg(++files_));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(f));
#ifdef _WIN32
        // SDL 2.26's getenv on Windows hands back one shared buffer: reading
        // the delay would overwrite the file's name. Real time there.
        Q_UNUSED(realTime);
#else
        if (realTime)
            qunsetenv("SDL_DISKAUDIODELAY");
        else
            qputenv("SDL_DISKAUDIODELAY", "0");
#endif
        return f;
    }

    // Under wine the device plays in real time, and a loaded machine can be
    // far slower still: wait for the event, with room to spare.
    static bool waitStopped(QSignalSpy& stopped, int count = 1, int ms = 60000) {
        return QTest::qWaitFor([&] { return stopped.count() >= count; }, ms);
    }

  private slots:
    void init() {
        qputenv("SDL_AUDIODRIVER", "disk");
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
    }
    void cleanup() {
        tmp_.reset();
    }

    // Each kind of sound reaches the device sample for sample, then silence,
    // and the player ends by itself. The WAV is longer than the decoded
    // sound held ahead, so the ring goes round.
    void samplesReachTheDevice_data() {
        QTest::addColumn<QByteArray>("file");
        // Empty: what the converter writes (VOC) or what the decoder gives.
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("frameBytes");
        QTest::addColumn<bool>("eightBit");
        const auto qb = [](const std::string& s) {
            return QByteArray(s.data(), qsizetype(s.size()));
        };
        const std::string m8 = pcm8(20000), s16 = pcm16(30000);
        QTest::newRow("VOC 8-bit mono")
            << qb(header() + sound1(256 - 125, 0, m8) + kEnd) << qb(m8) << 1 << true;
        QTest::newRow("VOC 16-bit stereo")
            << qb(header() + sound9(22050, 16, 2, 4, s16) + kEnd) << qb(s16) << 4 << false;
        QTest::newRow("VOC 16-bit mono")
            << qb(header() + sound9(11025, 16, 1, 4, s16) + kEnd) << qb(s16) << 2 << false;
        QTest::newRow("VOC 8-bit stereo")
            << qb(header() + sound9(11025, 8, 2, 0, m8) + kEnd) << qb(m8) << 2 << true;
        QTest::newRow("VOC 4-bit ADPCM")
            << qb(header() + sound1(256 - 125, 1, "\x40" + pcm8(5000)) + kEnd) << QByteArray() << 1
            << true;
#ifndef _WIN32 // 16 s in real time
        const std::string big = pcm16(700000);
        QTest::newRow("WAV 16-bit stereo, 2.8 MB")
            << qb(wav(1, 2, 44100, 16, big, "LIST" + le32(4) + "INFO")) << qb(big) << 4 << false;
#endif
        QTest::newRow("WAV 8-bit mono") << qb(wav(1, 1, 8000, 8, m8)) << qb(m8) << 1 << true;
        // What sound editors write, through the decoder.
        QTest::newRow("WAV IMA ADPCM (sox)")
            << fixture("sox-ima-adpcm.wav") << QByteArray() << 2 << false;
        QTest::newRow("WAV float stereo (ffmpeg)")
            << fixture("ffmpeg-float32-stereo.wav") << QByteArray() << 4 << false;
        QTest::newRow("FLAC (sox)")
            << fixture("sox-flac-stereo.flac") << QByteArray() << 4 << false;
        QTest::newRow("Ogg Vorbis (sox)")
            << fixture("sox-vorbis.ogg") << QByteArray() << 2 << false;
    }
    void samplesReachTheDevice() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        QFETCH(int, frameBytes);
        QFETCH(bool, eightBit);
        const QString sound = path(QStringLiteral("sound"));
        writeBytes(sound, file.toStdString());
        std::string want = expected.toStdString();
        QVERIFY(!file.isEmpty());
        const bool plainPcm = file.startsWith("Creative") || !expected.isEmpty();
        if (!plainPcm && !decodesCompressed()) QSKIP("this build decodes no compressed sound");
        if (want.empty())
            want = file.startsWith("Creative")
                       ? convertedSamples(sound, path(QStringLiteral("ref.wav")))
                       : decodedSamples(sound);
        QVERIFY(!want.empty());

        const QString device = nextDeviceFile();
        auto out = makeSystemSoundDevice();
        Player player(*out);
        QSignalSpy stopped(&player, &Player::stopped);
        QSignalSpy failed(&player, &Player::failed);
        const auto refused = player.play(sound.toStdString());
        QVERIFY2(!refused, refused ? refused->reason.c_str() : "");
        QVERIFY(player.playing());
        QVERIFY(waitStopped(stopped));
        QVERIFY(!player.playing());
        QCOMPARE(failed.count(), 0);

        const Heard h = heard(readBytes(device), std::size_t(frameBytes), eightBit ? '\x80' : '\0',
                              want.size());
        QCOMPARE(h.sound.size(), want.size());
        QVERIFY(h.sound == want);
        QVERIFY(h.silentAfter);
    }

    // Longer than ten minutes, a VOC (a repeated block) and a WAV alike: ten
    // minutes reach the device, and the preview says so.
    void tenMinuteCut_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rate");
        const std::string second = pcm8(4000);
        const std::string voc =
            header() + repeat(700) + sound1(256 - 250, 0, second) + repeatEnd() + kEnd;
        QTest::newRow("VOC") << QByteArray(voc.data(), qsizetype(voc.size())) << 4000;
        const std::string w = wav(1, 1, 1000, 8, pcm8(1000 * 601));
        QTest::newRow("WAV") << QByteArray(w.data(), qsizetype(w.size())) << 1000;
    }
    void tenMinuteCut() {
#ifdef _WIN32
        QSKIP("ten minutes in real time: the disk driver cannot be hurried on Windows");
#endif
        QFETCH(QByteArray, file);
        QFETCH(int, rate);
        const QString sound = path(QStringLiteral("long sound.voc"));
        writeBytes(sound, file.toStdString());
        const QString device = nextDeviceFile();
        RecordingLauncher launcher;
        SoundPreview preview(launcher);
        QSignalSpy notice(&preview, &SoundPreview::notice);
        QSignalSpy stopped(&preview.player(), &Player::stopped);
        std::string soundPath = sound.toStdString();
        const PreviewModes modes; // both switches on
        QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
        QVERIFY(launcher.calls.empty()); // nothing outside runs
        QCOMPARE(notice.count(), 1);
        QCOMPARE(notice[0][0].toString(),
                 QStringLiteral("Only the first ten minutes of long sound.voc are played."));
        QCOMPARE(preview.player().seconds(), 600.0);
        QVERIFY(waitStopped(stopped, 1, 120000));
        const std::string all = readBytes(device);
        const Heard h = heard(all, 1, '\x80', all.size());
        std::size_t sound8 = h.sound.find_last_not_of('\x80') + 1;
        QCOMPARE(sound8, std::size_t(600) * std::size_t(rate));
        // Nothing was written beside the sound.
        QCOMPARE(QDir(tmp_->path()).entryList({"Sample.*"}, QDir::Files), QStringList());
    }

    // Stop ends the sound at once; a new sound replaces the one playing;
    // shut-down stops it too. The device file stops growing each time.
    void stopReplaceAndShutDown() {
        const QString longWav = path(QStringLiteral("long.wav"));
        writeBytes(longWav, wav(1, 1, 8000, 16, pcm16(8000 * 60)));
        const QString shortWav = path(QStringLiteral("short.wav"));
        const std::string tune = pcm8(3000);
        writeBytes(shortWav, wav(1, 1, 8000, 8, tune));
        RecordingLauncher launcher;
        SoundPreview preview(launcher);
        Player& player = preview.player();
        QSignalSpy stopped(&player, &Player::stopped);
        QSignalSpy position(&player, &Player::positionChanged);
        std::string soundPath;
        const PreviewModes modes; // both switches on

        const auto grew = [](const QString& f) {
            const qint64 before = QFileInfo(f).size();
            QTest::qWait(300);
            return QFileInfo(f).size() != before;
        };

        // Stop.
        QString device = nextDeviceFile(true);
        soundPath = longWav.toStdString();
        QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
        QCOMPARE(player.seconds(), 60.0);
        // The tick reports a position before the device has taken anything;
        // wait for the device itself.
        QVERIFY(QTest::qWaitFor(
            [&] { return !position.isEmpty() && position.last()[0].toDouble() > 0; }, 30000));
        QVERIFY(player.position() < 10);
        preview.stop();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!grew(device));
        QVERIFY(QFileInfo(device).size() < 8000 * 2 * 10);

        // Replaced: the first stops where it was, the second plays whole.
        const QString first = nextDeviceFile(true);
        QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
        QTest::qWait(200);
        const QString second = nextDeviceFile();
        soundPath = shortWav.toStdString();
        QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
        QCOMPARE(stopped.count(), 2);
        QVERIFY(!grew(first));
        QVERIFY(waitStopped(stopped, 3));
        QCOMPARE(stopped.count(), 3);
        const std::string got = readBytes(second);
        QVERIFY(heard(got, 1, '\x80', tune.size()).sound == tune);

        // Shut-down.
        device = nextDeviceFile(true);
        soundPath = longWav.toStdString();
        QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
        QTest::qWait(200);
        preview.shutDown();
        QVERIFY(!player.playing());
        QVERIFY(!grew(device));
    }

    // A device that fails mid-sound (the disk driver's file takes no more)
    // ends the sound with one message; a sound the player cannot decode and
    // a machine with no usable device are refused at once, nothing playing.
    void failures() {
        const QString good = path(QStringLiteral("good.wav"));
        writeBytes(good, wav(1, 1, 8000, 8, pcm8(80000)));
        std::string soundPath;
        const PreviewModes modes; // both switches on
        RecordingLauncher launcher;
#ifndef _WIN32 // a file that takes no more
        {
            qputenv("SDL_DISKAUDIOFILE", "/dev/full");
            SoundPreview preview(launcher);
            QSignalSpy failed(&preview, &SoundPreview::playerFailed);
            soundPath = good.toStdString();
            QVERIFY(preview.play(soundPath, modes, tmp_->path().toStdString()));
            QVERIFY(QTest::qWaitFor([&] { return failed.count() > 0; }, 30000));
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed[0][0].toString(),
                     QStringLiteral("The sound device stopped while good.wav was playing: the "
                                    "device was disconnected or stopped working."));
            QVERIFY(!preview.player().playing());

            const QString odd = path(QStringLiteral("odd.wav"));
            writeBytes(odd, wav(0x1234, 1, 8000, 4, std::string(400, '\x10')));
            soundPath = odd.toStdString();
            const Status refused = preview.play(soundPath, modes, tmp_->path().toStdString());
            QVERIFY(!refused);
            QVERIFY2(QString::fromStdString(refused.error().message())
                         .startsWith(QStringLiteral("odd.wav cannot be played: cannot be decoded")),
                     refused.error().message().c_str());
            QVERIFY(!preview.player().playing());

            // Shapes the device's interface cannot even state are refused,
            // not played as some other shape; so is a rate so low that the
            // device would take minutes to close.
            for (const auto& [channels, rate] : {std::pair{256u, 8000u},
                                                 {1u, 3000000000u},
                                                 { 1u,
                                                   1u }}) {
                const QString shape = path(QStringLiteral("shape.wav"));
                writeBytes(shape, wav(1, channels, rate, 8, std::string(channels * 64, '\x80')));
                soundPath = shape.toStdString();
                const Status odd = preview.play(soundPath, modes, tmp_->path().toStdString());
                QVERIFY2(!odd, qPrintable(QString::number(channels)));
                QVERIFY2(QString::fromStdString(odd.error().message())
                             .startsWith(QStringLiteral("shape.wav cannot be played: ")),
                         odd.error().message().c_str());
                QVERIFY(!preview.player().playing());
            }

            // A named pipe is refused, not waited on.
            const QString pipe = path(QStringLiteral("pipe.wav"));
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
            soundPath = pipe.toStdString();
            const Status piped = preview.play(soundPath, modes, tmp_->path().toStdString());
            QVERIFY(!piped);
            QVERIFY2(QString::fromStdString(piped.error().message())
                         .startsWith(QStringLiteral("pipe.wav cannot be played: cannot be opened")),
                     piped.error().message().c_str());
        }
#endif
        // A driver that cannot open: the device is refused, not waited for.
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        SoundPreview preview(launcher);
        soundPath = good.toStdString();
        QElapsedTimer t;
        t.start();
        const Status refused = preview.play(soundPath, modes, tmp_->path().toStdString());
        // Refused in the call; the bound only catches a wait for a device.
        QVERIFY(t.elapsed() < 30000);
        QVERIFY(!refused);
        const QString text = QString::fromStdString(refused.error().message());
        QVERIFY2(text.startsWith(QStringLiteral("No sound device could play good.wav: ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\"Player\" setting")));
        QVERIFY(!preview.player().playing());
        QVERIFY(launcher.calls.empty());
        qputenv("SDL_AUDIODRIVER", "disk");
        nextDeviceFile();

        // Without SDL2 (missing, or one lacking a function) the player is
        // refused as when no device opens, the library named.
        struct Restore {
            ~Restore() { useSdlName(kSdlName); }
        } restore;
#ifdef _WIN32
        const char* lacking = "kernel32.dll";
#else
        const char* lacking = "libm.so.6";
#endif
        for (const auto& [name, why] :
             {std::pair{"libvorlix-none.so.0", " cannot be loaded: "},
              std::pair{lacking, " cannot be used: it has no SDL_GetError"}}) {
            useSdlName(name);
            SoundPreview without(launcher);
            const Status none = without.play(soundPath, modes, tmp_->path().toStdString());
            QVERIFY(!none);
            const QString said = QString::fromStdString(none.error().message());
            QVERIFY2(said.startsWith(QStringLiteral("No sound device could play good.wav: ") +
                                     QString::fromLatin1(name) + QString::fromLatin1(why)),
                     qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("Vorlix's own player plays through it")),
                     qPrintable(said));
            QVERIFY(!without.player().playing());
        }

        // Installed while the program runs (after the message said it is
        // needed), it is found at the next Listen, without a restart.
        {
            auto real = loadSdl(kSdlName);
            QVERIFY2(real.ok(), real.ok() ? "" : real.error().message().c_str());
            const std::filesystem::path file =
                test::libraryFileOf(reinterpret_cast<const void*>(real->GetError));
            QVERIFY(!file.empty());
            const std::string name = test::laterLibraryName("vorlix-later-sdl");
            const std::filesystem::path later = test::laterLibraryFolder() / name;
            struct Gone {
                std::filesystem::path file;
                // Loaded for good: Windows keeps the file until the program ends.
                ~Gone() {
                    std::error_code ec;
                    std::filesystem::remove(file, ec);
                }
            } gone{later};
            std::error_code ec;
            std::filesystem::remove(later, ec);
            useSdlName(name);
            SoundPreview before(launcher);
            QVERIFY(!before.play(soundPath, modes, tmp_->path().toStdString()));
            std::filesystem::copy_file(file, later);
            SoundPreview after(launcher);
            const Status played = after.play(soundPath, modes, tmp_->path().toStdString());
            QVERIFY2(played, played ? "" : played.error().message().c_str());
            QVERIFY(after.player().playing());
            after.shutDown();
        }
        useSdlName(kSdlName);
        SoundPreview with(launcher);
        QVERIFY(with.play(soundPath, modes, tmp_->path().toStdString()));
        QVERIFY(with.player().playing());
        with.shutDown();
        QVERIFY(launcher.calls.empty());
    }

    // The built-in player is the choice unless the user names a program.
    void routeChoice_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("neither") << ""
                                 << "" << true;
        QTest::newRow("blank") << "  "
                               << " " << true;
        QTest::newRow("converter") << "sox {in} {out}"
                                   << "" << false;
        QTest::newRow("player") << ""
                                << "aplay {file}" << false;
    }
    void routeChoice() {
        QFETCH(QString, converter);
        QFETCH(QString, player);
        QFETCH(bool, builtIn);
        PreviewOptions o;
        o.converterSetting = converter;
        o.playerSetting = player;
#ifdef _WIN32
        if (QFile::exists(QString::fromLatin1(kSoundRecorder))) builtIn = false;
#endif
        QCOMPARE(usesBuiltInPlayer(o), builtIn);
    }
};

QTEST_MAIN(PlayerTest)
#include "player_test.moc"
