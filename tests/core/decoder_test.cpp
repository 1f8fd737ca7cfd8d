/*
 * Checks that sounds of several kinds decode to the right 16-bit samples: VOC against the
 * project's own converter, real WAV, Ogg and FLAC files against stored reference samples.
 * decodeAll does the work for most tests: it opens a decoder, reads until no more frames come and
 * compares the amount with the length announced in the format. The last tests change the name
 * under which libsndfile is loaded; later sounds depend on that setting, so each test puts it
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "base/text.h"
#include "sound/decoder.h"
#include "sound/voc2wav.h"
#if VORLIX_SNDFILE
#include "sound/sndfile_library.h"
#endif
#include "later_library.h"
#include "sound_files.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char* const kPresentLacking = "kernel32.dll"; // there, but not libsndfile
#else
// The math library of glibc: it loads, but has none of libsndfile's functions.
const char* const kPresentLacking = "libm.so.6";
#endif

fs::path soundsDir() {
    std::string dir = VORLIX_SOURCE_DIR "/tests/data/sounds";
#ifdef _WIN32
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir; // wine's drive for the host's root
#endif
    return fs::path(dir);
}

struct Decoded {
    DecodedFormat format;
    std::vector<std::int16_t> samples;
};

// The whole sound, read `step` frames at a time.
Decoded decodeAll(const fs::path& file, const DecoderOptions& options = {},
                  std::size_t step = 4096) {
    auto d = openDecoder(file, options);
    EXPECT_TRUE(d.ok()) << (d.ok() ? "" : d.error().message());
    if (!d.ok()) return {};
    Decoded out{(*d)->format(), {}};
    std::vector<std::int16_t> buf(step * out.format.channels);
    for (;;) {
        auto n = (*d)->read(buf.data(), step);
        EXPECT_TRUE(n.ok()) << (n.ok() ? "" : n.error().message());
        // Zero frames mean the end of the sound. An error is reported and ends the loop too, so a
        // failing decoder cannot keep it running.
        if (!n.ok() || *n == 0) break;
        out.samples.insert(out.samples.end(), buf.begin(),
                           buf.begin() + static_cast<std::ptrdiff_t>(*n * out.format.channels));
    }
    // The frame count is taken from the format before the first read, so it must already allow for
    // repeats, silence and the limits.
    EXPECT_EQ(out.samples.size(), out.format.frames * out.format.channels) << file;
    return out;
}

// Samples as the data chunk of a WAV of that sample size holds them.
std::string asWavData(const std::vector<std::int16_t>& s, unsigned bits) {
    std::string out;
    for (std::int16_t v : s) {
        if (bits == 8) {
            // Eight-bit WAV data is unsigned with 128 as silence, while the decoder gives signed
            // samples with the value in the high byte: 18432 has 72 there and gives the byte 72 +
            // 128 = 200.
            out += static_cast<char>((v >> 8) + 128);
        } else {
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return out;
}

// The VOC comes out as voc2wav writes it, sample for sample, however it is
// read: block ends, repeats, silence and mixed shapes included.
TEST(Decoder, VocGivesWhatTheConverterWrites) {
    const std::string h = header();
    // The cases put the joins in awkward places: three samples in a two-channel block stop in the
    // middle of a frame, mono turns into stereo, silence comes before any sound, and one file has
    // no end mark.
    const std::vector<std::pair<const char*, std::string>> vocs{
        {"pcm8", h + sound1(131, 0, u8({1, 2, 3, 200})) + kEnd},
        {"adpcm4", h + sound1(131, 1, u8({0x80, 0x7D, 0x30, 0x08})) + kEnd},
        {"adpcm16_stereo", h + sound9(8000, 4, 2, 0x0200, u8({0x3F, 0x12, 0x77})) + kEnd},
        {"pcm16_stereo_odd_frame",
         h + sound9(8000, 16, 2, 4, s16({1, 2, 3})) + sound9(8000, 16, 2, 4, s16({5, 6})) + kEnd},
        {"mono_then_stereo", h + sound1(131, 0, u8({1})) + silence(1, 131) +
                                 sound9(8000, 8, 2, 0, u8({0x90, 0x70, 0x31, 0x30})) + kEnd},
        {"stereo_then_mono_16", h + sound9(8000, 16, 2, 4, s16({100, -100, 7, 8})) +
                                    sound9(8000, 16, 1, 4, s16({-5, 9})) + kEnd},
        {"silence_first", h + silence(5, 131) + sound1(131, 0, u8({9, 8})) + kEnd},
        {"silence_only", h + silence(40, 131) + kEnd},
        {"repeat", h + repeat(3) + sound1(131, 0, u8({1, 2, 3})) + continuation(u8({4})) +
                       repeatEnd() + kEnd},
        {"no_terminator", h + sound1(131, 0, u8({5, 6}))},
    };
    for (const auto& [name, bytes] : vocs) {
        for (bool mono : {false, true}) {
            TempDir d;
            writeFile(d / "in.voc", bytes);
            voc::ConvertOptions co;
            co.mono = mono;
            const auto made = voc::convertToWav(d / "in.voc", d / "out.wav", co);
            ASSERT_TRUE(made.ok()) << name << ": " << made.error().message();
            const std::string wav = readFile(d / "out.wav");
            // One frame, three frames or thousands at a time: small steps make reads begin and end
            // inside blocks as well as on their borders.
            for (std::size_t step : {1, 3, 4096}) {
                DecoderOptions o;
                o.mono = mono;
                const Decoded got = decodeAll(d / "in.voc", o, step);
                EXPECT_EQ(got.format.kind, "VOC");
                EXPECT_EQ(got.format.channels, made->channels) << name;
                EXPECT_EQ(got.format.bits, made->bits) << name;
                EXPECT_EQ(got.format.rate, made->rate) << name;
                EXPECT_EQ(got.format.frames, made->frames) << name;
                // 44 bytes is the length of a plain WAV header: 12 for RIFF and WAVE, 24 for the
                // fmt chunk and 8 for the head of the data chunk. The length is worked out from
                // the result, so that a padding byte behind the data stays out.
                EXPECT_EQ(asWavData(got.samples, got.format.bits),
                          wav.substr(44, made->frames * made->channels * (made->bits / 8)))
                    << name << (mono ? " mono" : "") << ", " << step << " at a time";
            }
        }
    }
}

// The ten-minute cut of a preview: a few bytes that repeat into hours stop
// at the limit, and the decoder says it cut.
TEST(Decoder, StopsAtTheLimit) {
    TempDir d;
    // One pass holds 4000 samples. Two seconds at 8000 frames a second are 16000 frames, so the
    // limit is reached after four passes, long before the repeats run out.
    writeFile(d / "loop.voc", header() + repeat(100) + sound1(131, 0, std::string(4000, '\x80')) +
                                  repeatEnd() + kEnd);
    DecoderOptions o;
    o.maxSeconds = 2;
    const Decoded got = decodeAll(d / "loop.voc", o);
    EXPECT_EQ(got.format.frames, 16000u);
    // decodeAll hands back no decoder, so a new one is opened to ask for cut. It must know the
    // answer before a single frame is read.
    auto again = openDecoder(d / "loop.voc", o);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE((*again)->cut());

    writeFile(d / "short.wav", wav(1, 1, 8000, 16, s16({1, 2, 3})));
    // The time limit is cleared to leave the byte limit alone at work. Four bytes are two mono
    // 16-bit samples, so the third sample is dropped.
    o.maxSeconds.reset();
    o.maxBytes = 4;
    EXPECT_EQ(decodeAll(d / "short.wav", o).samples, (std::vector<std::int16_t>{1, 2}));
}

TEST(Decoder, RefusesWhatItCannotDecode) {
    TempDir d;
    // Each text must appear in the reason, which tells the failures apart. The third file is cut
    // off inside its four data bytes; in the fourth the RIFF size of 4 covers just the word WAVE,
    // so no chunk follows.
    const std::vector<std::pair<std::string, const char*>> bad{
        {"some text", "neither a VOC"},
        {header() + kEnd, "holds no samples"},
        {wav(1, 1, 8000, 8, u8({1, 2, 3, 4})).substr(0, 46), "cut short"},
        {"RIFF" + le32(4) + "WAVE", "no \"fmt \" chunk"},
        {wav(0x55, 1, 8000, 16, std::string(64, 'x')), "cannot be decoded"},
    };
    for (const auto& [bytes, why] : bad) {
        // The file has no extension, so its kind has to come from the content.
        writeFile(d / "in", bytes);
        auto r = openDecoder(d / "in");
        ASSERT_FALSE(r.ok()) << why;
        EXPECT_EQ(r.error().file, fromPath(d / "in"));
        EXPECT_NE(r.error().reason.find(why), std::string::npos) << r.error().reason;
    }
    EXPECT_FALSE(openDecoder(d / "missing").ok());
}

// Files as sox and ffmpeg write them, against what sox decodes them to.
// Halves may round the other way, so one step apart counts as the same;
// ADPCM: sox decodes the last block's padding too.
TEST(Decoder, RealFilesMatchSox) {
    if (!decodesCompressed()) GTEST_SKIP() << "this build decodes no compressed sound";
    struct Real {
        const char* file;
        const char* kind;
        unsigned channels, bits;
        std::uint32_t rate;
    };
    const std::vector<Real> files{
        {"sox-pcm8.wav", "WAV", 1, 8, 11025},
        {"sox-pcm8-stereo.wav", "WAV", 2, 8, 11025},
        {"sox-pcm16.wav", "WAV", 1, 16, 11025},
        {"sox-pcm16-stereo.wav", "WAV", 2, 16, 11025},
        {"sox-ima-adpcm.wav", "WAV", 1, 16, 11025},
        {"sox-ms-adpcm-stereo.wav", "WAV", 2, 16, 11025},
        {"sox-pcm24.wav", "WAV", 1, 16, 11025},
        {"sox-pcm32.wav", "WAV", 1, 16, 11025},
        {"sox-float32.wav", "WAV", 1, 16, 11025},
        {"sox-float64-stereo.wav", "WAV", 2, 16, 11025},
        {"sox-alaw.wav", "WAV", 1, 16, 11025},
        {"sox-ulaw.wav", "WAV", 1, 16, 11025},
        {"sox-vorbis.ogg", "Ogg", 1, 16, 11025},
        {"sox-flac-stereo.flac", "FLAC", 2, 16, 11025},
        {"sox-flac8.flac", "FLAC", 1, 8, 11025},
        {"ffmpeg-pcm16-list.wav", "WAV", 1, 16, 11025},
        {"ffmpeg-pcm16.wav", "WAV", 1, 16, 11025},
        {"ffmpeg-pcm8-stereo-list.wav", "WAV", 2, 8, 11025},
        {"ffmpeg-extensible16.wav", "WAV", 1, 16, 96000},
        {"ffmpeg-ima-adpcm.wav", "WAV", 1, 16, 11025},
        {"ffmpeg-float32-stereo.wav", "WAV", 2, 16, 11025},
        {"ffmpeg-flac.flac", "FLAC", 1, 16, 11025},
        {"ffmpeg-vorbis-stereo.ogg", "Ogg", 2, 16, 11025},
    };
    for (const Real& r : files) {
        const fs::path file = soundsDir() / r.file;
        const Decoded got = decodeAll(file, {}, 1000);
        EXPECT_EQ(got.format.kind, r.kind) << r.file;
        EXPECT_EQ(got.format.channels, r.channels) << r.file;
        EXPECT_EQ(got.format.bits, r.bits) << r.file;
        EXPECT_EQ(got.format.rate, r.rate) << r.file;
        const std::string raw = readFile(fs::path(file).replace_extension(".s16"));
        std::vector<std::int16_t> sox(raw.size() / 2);
        // The bytes go through uint8_t because a plain char may be signed: a low byte of F0 hex
        // would then widen to a negative number and spoil the high byte. The bytes 34 12 give 1234
        // hex.
        for (std::size_t i = 0; i < sox.size(); ++i)
            sox[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                               (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
        const bool adpcm = std::string(r.file).find("adpcm") != std::string::npos;
        if (adpcm)
            EXPECT_LE(got.samples.size(), sox.size()) << r.file;
        else
            EXPECT_EQ(got.samples.size(), sox.size()) << r.file;
        std::size_t off = 0;
        int worst = 0;
        for (std::size_t i = 0; i < std::min(sox.size(), got.samples.size()); ++i)
            if (std::abs(got.samples[i] - sox[i]) > 1) {
                ++off;
                worst = std::max(worst, std::abs(got.samples[i] - sox[i]));
            }
        EXPECT_EQ(off, 0u) << r.file << ": " << off << " samples more than one step off, up to "
                           << worst;
        // Without this, a decoder that gave no samples could pass the ADPCM files, where fewer
        // samples than the reference are allowed and just the common length is compared.
        EXPECT_GT(got.samples.size(), 1000u) << r.file;

        // Mixed down, the two channels' average.
        DecoderOptions mono;
        mono.mono = true;
        const Decoded one = decodeAll(file, mono, 777);
        ASSERT_EQ(one.format.channels, 1u) << r.file;
        ASSERT_EQ(one.samples.size() * r.channels, got.samples.size()) << r.file;
        // An 8-bit sound moves in steps of 256, so rounding its average to a step can shift it by
        // far more than 1: left 256 and right 512 average 384, which is no whole step.
        for (std::size_t i = 0; i < one.samples.size() && r.channels == 2; ++i)
            ASSERT_LE(std::abs(one.samples[i] - (got.samples[2 * i] + got.samples[2 * i + 1]) / 2),
                      r.bits == 8 ? 256 : 1)
                << r.file << " frame " << i;
    }
}

} // namespace

#if VORLIX_SNDFILE
// Without libsndfile the sounds that need it are refused with a reason naming
// and what needs it; VOC and PCM WAV, read by hand, still decode.
TEST(Decoder, WithoutLibsndfileSaysWhatIsMissing) {
    // The destructor puts the real name back even when an ASSERT leaves the test early; otherwise
    // later tests would go on with a library that cannot serve them.
    struct Restore {
        ~Restore() { useSndfileName(kSndfileName); }
    } restore;
    for (const char* name : {"libvorlix-none.so.1", kPresentLacking}) {
        useSndfileName(name);
        for (const char* file : {"sox-vorbis.ogg", "sox-flac8.flac", "sox-ima-adpcm.wav"}) {
            auto r = openDecoder(soundsDir() / file);
            ASSERT_FALSE(r.ok()) << file;
            const std::string& why = r.error().reason;
            EXPECT_EQ(why.rfind(std::string("cannot be decoded: ") + name + " cannot ", 0), 0u)
                << why;
            EXPECT_NE(why.find("Ogg Vorbis, FLAC and WAV other than 8- or 16-bit PCM need it"),
                      std::string::npos)
                << why;
        }
        EXPECT_EQ(decodeAll(soundsDir() / "sox-pcm16.wav").format.kind, "WAV");
    }
    // The real name has to work again in the same process, so the failed loads may not be
    // remembered for good.
    useSndfileName(kSndfileName);
    EXPECT_EQ(decodeAll(soundsDir() / "sox-vorbis.ogg").format.kind, "Ogg");
}

// Installed while the program runs (after the message said it is needed),
// it is found at the next sound, without a restart.
TEST(Decoder, LibsndfileInstalledMeanwhileIsFound) {
    auto real = loadSndfile(kSndfileName);
    ASSERT_TRUE(real.ok()) << real.error().message();
    const fs::path file = test::libraryFileOf(reinterpret_cast<const void*>(real->close));
    ASSERT_FALSE(file.empty());
    const std::string name = test::laterLibraryName("vorlix-later-sndfile");
    const fs::path later = test::laterLibraryFolder() / name;
    // Declared before the decoders and so destroyed after them. The removal takes an error_code
    // because an exception leaving a destructor would end the program.
    struct Restore {
        fs::path file;
        ~Restore() {
            std::error_code ec;
            fs::remove(file, ec);
            useSndfileName(kSndfileName);
        }
    } restore{later};
    // A copy left by an earlier run would make the first attempt succeed.
    fs::remove(later);
    useSndfileName(name);
    auto before = openDecoder(soundsDir() / "sox-vorbis.ogg");
    ASSERT_FALSE(before.ok());
    EXPECT_NE(before.error().reason.find(name + " cannot be loaded"), std::string::npos)
        << before.error().reason;

    // The name is not set again after the copy: the next openDecoder has to look for the library
    // anew although the attempt before it failed.
    fs::copy_file(file, later);
    auto after = openDecoder(soundsDir() / "sox-vorbis.ogg");
    ASSERT_TRUE(after.ok()) << after.error().message();
    EXPECT_EQ(decodeAll(soundsDir() / "sox-vorbis.ogg").format.kind, "Ogg");
}
#endif
