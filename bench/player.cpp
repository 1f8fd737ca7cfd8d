// The preview's two routes on the same 60 MB sounds, in one run: the
// built-in player (from the call behind "{ Listen }" to the first sample its
// device is handed, and the memory it takes while the whole sound streams
// through SDL's disk driver into /dev/null as fast as it is fed) and the
// outside route (Sample.voc copied, vorlix-voc2wav run, then a player
// started: the call's return is the earliest the player can sound).
//
//   vorlix-bench-player [DIR] [ROUNDS] [voc|wav]
//
// DIR: where the sounds are written. One kind alone gives its memory figure
// in a process that has held no other sound.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "preview/preview.h"
#include "preview/process.h"
#include "preview/sound_device.h"

using namespace vorlix;
using Clock = std::chrono::steady_clock;

namespace {

std::string le(std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// 60 MB of 8-bit mono at 22050 Hz in 64 KiB sound blocks, as a sound editor writes them.
void writeVoc(const QString& path, std::size_t bytes) {
    std::ofstream f(path.toStdString(), std::ios::binary);
    f << "Creative Voice File\x1a" << le(26, 2) << le(0x010A, 2) << le(0x1129, 2);
    std::string data(65536, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char(64 + i % 128);
    bool first = true;
    for (std::size_t done = 0; done < bytes; done += data.size()) {
        if (first) {
            f << char(1) << le(std::uint32_t(data.size() + 2), 3) << char(256 - 45) << char(0);
            first = false;
        } else {
            f << char(2) << le(std::uint32_t(data.size()), 3);
        }
        f << data;
    }
    f << char(0);
}

// 60 MB of 16-bit stereo at 44100 Hz.
void writeWav(const QString& path, std::size_t bytes) {
    std::ofstream f(path.toStdString(), std::ios::binary);
    f << "RIFF" << le(std::uint32_t(36 + bytes), 4) << "WAVEfmt " << le(16, 4) << le(1, 2)
      << le(2, 2) << le(44100, 4) << le(44100 * 4, 4) << le(4, 2) << le(16, 2) << "data"
      << le(std::uint32_t(bytes), 4);
    std::string data(1 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    for (std::size_t done = 0; done < bytes; done += data.size())
        f << data;
}

long rssKiB() {
    std::ifstream s("/proc/self/status");
    std::string line;
    while (std::getline(s, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The system's device, noting when it is first handed samples.
class TimedDevice final : public SoundDevice {
  public:
    std::atomic<long long> firstNs{0};
    Status open(const PcmFormat& f, Fill fill) override {
        return real_->open(f, [this, fill](std::span<std::uint8_t> out) {
            fill(out);
            long long none = 0;
            firstNs.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        });
    }
    void close() override { real_->close(); }
    std::string lost() override { return real_->lost(); }

  private:
    std::unique_ptr<SoundDevice> real_ = makeSystemSoundDevice();
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    qputenv("SDL_DISKAUDIODELAY", "0");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QString start = QDir(dir).filePath(QStringLiteral("bench-start"));
    QDir().mkpath(start);
    const std::size_t size = 60u * 1000 * 1000;
    const QString voc = QDir(dir).filePath(QStringLiteral("bench60.voc"));
    const QString wav = QDir(dir).filePath(QStringLiteral("bench60.wav"));
    writeVoc(voc, size);
    writeWav(wav, size);

    std::printf("%-5s %-28s %12s %12s %16s\n", "sound", "route", "median ms", "max ms",
                "+RSS MiB (max)");
    const QString only = argc > 3 ? QString::fromLatin1(argv[3]) : QString();
    for (const QString& sound : {voc, wav}) {
        const bool isVoc = sound.endsWith(QStringLiteral(".voc"));
        if (!only.isEmpty() && only != (isVoc ? QLatin1String("voc") : QLatin1String("wav")))
            continue;
        const std::string soundPath = sound.toStdString();
        const PreviewModes modes{"0", "0"};

        std::vector<double> firstMs;
        long extraKiB = 0;
        for (int r = 0; r < rounds; ++r) {
            QtProcessLauncher launcher;
            TimedDevice device;
            SoundPreview preview(launcher, &device);
            const long before = rssKiB();
            const auto pressed = Clock::now();
            if (const Status played = preview.play(soundPath, modes, start.toStdString());
                !played) {
                std::fprintf(stderr, "%s\n", played.error().message().c_str());
                return 1;
            }
            while (device.firstNs == 0)
                QCoreApplication::processEvents();
            firstMs.push_back(double(device.firstNs - pressed.time_since_epoch().count()) / 1e6);
            // The whole sound streams through; the most memory it takes meanwhile.
            QElapsedTimer t;
            t.start();
            while (preview.player().playing() && t.elapsed() < 120000) {
                extraKiB = std::max(extraKiB, rssKiB() - before);
                QTest::qWait(5);
            }
        }
        std::printf("%-5s %-28s %12.2f %12.2f %16.1f\n", isVoc ? "VOC" : "WAV",
                    "built-in, to first sample", median(firstMs),
                    *std::max_element(firstMs.begin(), firstMs.end()), extraKiB / 1024.0);

        // Today's route: converted first, then a player started.
        std::vector<double> outsideMs;
        for (int r = 0; r < rounds; ++r) {
            QtProcessLauncher launcher;
            TimedDevice device;
            SoundPreview preview(launcher, &device);
            PreviewOptions o;
            o.playerSetting = QStringLiteral("true {file}");
            o.appDir = QCoreApplication::applicationDirPath();
            o.converterTimeoutMs = 120000;
            preview.setOptions(o);
            QElapsedTimer t;
            t.start();
            if (const Status played = preview.play(soundPath, modes, start.toStdString());
                !played) {
                std::fprintf(stderr, "%s\n", played.error().message().c_str());
                return 1;
            }
            outsideMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("%-5s %-28s %12.2f %12.2f %16s\n", isVoc ? "VOC" : "WAV",
                    isVoc ? "convert, then start player" : "start player", median(outsideMs),
                    *std::max_element(outsideMs.begin(), outsideMs.end()), "-");
    }
    QFile::remove(voc);
    QFile::remove(wav);
    QDir(start).removeRecursively();
    return 0;
}
