/*
 * Converts sounds to the mono PCM WAV that the original game plays and checks the result. Small
 * sounds are built in memory, written to a temporary folder, converted by makePlayable and
 * compared byte for byte with the expected file; real ones from the source tree are compared
 * sample by sample with stored reference data. One table of cases feeds both the test with a
 * separate output and the test that converts a file onto itself. The rest cover refusals, the file
 * named in an error and the name given to a converted sound. Tests that need compressed sound skip
 * themselves when decodesCompressed() says no.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/fileio.h"
#include "base/text.h"
#include "order/playable_entry.h"
#include "sound/decoder.h"
#include "sound/playable.h"
#include "sound/sound_check.h"
#include "sound_files.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

struct Case {
    // Becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores, and no two alike.
    const char* name;
    std::string in;
    std::string out; // the whole file made
};
// googletest prints a failing parameter through this operator; without it the report would show a
// dump of the struct's bytes.
std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

// A row added here is run twice: by the table test with a separate output, and by
// ReplacesItsOwnInput with input and output at one path.
std::vector<Case> cases() {
    const std::string h = header();
    // Four bytes of data are an even size, so no pad byte follows, unlike the three-byte "odd "
    // chunk below, which needs the '\0' after it.
    const std::string list = "LIST" + le32(4) + "INFO";
    // Holds both ends of the 16-bit range. Mono samples must come through unchanged, so the same
    // string is input and expected data.
    const std::string mono16 = s16({1000, -1000, 32767, -32768});
    // In 8-bit stereo the pairs 0,1 and 255,254 and 128,129 have the means 0.5, 254.5 and 128.5,
    // which become 1, 255 and 129. Time constant 131 means 1000000 / (256 - 131) = 8000 Hz. In
    // 4-bit ADPCM the first byte is a sample itself and each later byte holds two codes, so four
    // bytes make 1 + 3 * 2 = 7 samples. A silence block stores its length less one: silence(1,
    // 131) gives two samples of 0x80, and the stereo pair 0x90, 0x70 after it gives the third.
    return {
        // Halves go upward: 1.5 to 2, -3.5 to -3, -0.5 to 0.
        {"wav_stereo_16",
         wav(1, 2, 22050, 16, s16({1000, 2000, -3, -4, -1, 0, 32767, 32767, -32768, -32768, 1, 2})),
         wav(1, 1, 22050, 16, s16({1500, -3, 0, 32767, -32768, 2}))},
        // Three bytes of data: the pad byte follows.
        {"wav_stereo_8", wav(1, 2, 11025, 8, u8({0, 1, 255, 254, 128, 129})),
         wav(1, 1, 11025, 8, u8({1, 255, 129}))},
        // An incomplete last frame is dropped.
        {"wav_stereo_16_partial_frame", wav(1, 2, 8000, 16, s16({10, 20, 30})),
         wav(1, 1, 8000, 16, s16({15}))},
        {"wav_list_before_fmt", wav(1, 1, 11025, 8, u8({1, 2, 3}), "", 16, list),
         wav(1, 1, 11025, 8, u8({1, 2, 3}))},
        {"wav_odd_chunk_between", wav(1, 1, 11025, 16, mono16, "odd " + le32(3) + "abc" + '\0'),
         wav(1, 1, 11025, 16, mono16)},
        {"wav_long_fmt", wav(1, 1, 44100, 16, mono16, "", 18), wav(1, 1, 44100, 16, mono16)},
        {"wav_already_playable", wav(1, 1, 22050, 16, mono16), wav(1, 1, 22050, 16, mono16)},
        // VOC: the hand-worked codes of the decoder's own tests.
        {"voc_adpcm16_to_16bit", h + sound9(8000, 4, 1, 0x0200, u8({0x3A, 0x70})) + kEnd,
         wav(1, 1, 8000, 16, s16({447, 124, 1081, 1225}))},
        // 447 and -958: -255.5 goes to -255.
        {"voc_adpcm16_stereo", h + sound9(8000, 4, 2, 0x0200, u8({0x3F})) + kEnd,
         wav(1, 1, 8000, 16, s16({-255}))},
        {"voc_adpcm4_to_8bit", h + sound1(131, 1, u8({0x80, 0x7D, 0x30, 0x08})) + kEnd,
         wav(1, 1, 8000, 8, u8({128, 135, 125, 137, 137, 137, 137}))},
        {"voc_pcm8_stereo", h + sound9(8000, 8, 2, 0, u8({0x90, 0x70, 0xA1, 0xA0})) + kEnd,
         wav(1, 1, 8000, 8, u8({0x80, 0xA1}))},
        // Mono and stereo blocks alike end up in one channel, silence kept.
        {"voc_mono_then_stereo",
         h + sound1(131, 0, u8({1})) + silence(1, 131) + sound9(8000, 8, 2, 0, u8({0x90, 0x70})) +
             kEnd,
         wav(1, 1, 8000, 8, u8({1, 0x80, 0x80, 0x80}))},
        {"voc_no_terminator", h + sound1(131, 0, u8({5, 6})), wav(1, 1, 8000, 8, u8({5, 6}))},
    };
}

// The instances below are named "Table/Playable", so they stay apart from the plain TEST(Playable,
// ...) suite, which does not use this fixture.
class Playable : public testing::TestWithParam<Case> {};

TEST_P(Playable, WritesTheCanonicalWavTheGamePlays) {
    const Case& c = GetParam();
    TempDir d;
    writeFile(d / "in", c.in);
    // The check made before converting must agree with the conversion: no refusal here, then
    // success from makePlayable.
    const SoundCheck before = checkSoundFile(d / "in");
    EXPECT_EQ(playableRefusal(before), std::nullopt);

    const auto r = makePlayable(d / "in", d / "out.wav");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(readFile(d / "out.wav"), c.out);
    // Besides matching the expected bytes, the result has to pass the game's own rules, so a wrong
    // expectation in the table would show here.
    const Verdict v = originalGamePlays(d / "out.wav");
    EXPECT_TRUE(v.plays) << v.reason;
    EXPECT_EQ(readFile(d / "in"), c.in);
    // Just the input and the output may be left in the folder; a forgotten temporary file would
    // make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Playable, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Playable, ReplacesItsOwnInput) {
    for (const Case& c : cases()) {
        TempDir d;
        writeFile(d / "same", c.in);
        // With one path for both, the input has to be read before it is replaced; truncating it
        // first would lose the sound.
        const auto r = makePlayable(d / "same", d / "same");
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().message();
        EXPECT_EQ(readFile(d / "same"), c.out) << c.name;
    }
}

// What cannot be made playable is refused with the reason, and nothing is
// written: an older file of the output's name stays as it was.
TEST(Playable, RefusesWhatItCannotConvert) {
    struct Refused {
        const char* name;
        std::string in;
        // A part of the reason, searched for within the full text.
        const char* reason;
    };
    // The rates 999 and 192001 lie one step outside the accepted range. In cut_short_data, 46
    // bytes are 44 of headers and two of the four data bytes the chunk claims. In no_whole_sample
    // a single byte is half of a 16-bit sample. In voc_header_cut, 23 of the header's 26 bytes
    // remain.
    const std::vector<Refused> refused{
        {"other", "just some text", "neither a VOC nor a WAV file"},
        {"empty", "", "it is empty"},
        {"mpeg_wav", wav(0x55, 1, 22050, 16, std::string(8, '\0')),
         "format 0x0055 (MP3) cannot be decoded"},
        {"ima_adpcm_block_align_1", wav(0x11, 1, 22050, 4, std::string(8, '\0')),
         "format 0x0011 (IMA ADPCM) with a block align of 1 cannot be decoded"},
        {"ms_adpcm_block_align_1", wav(2, 1, 22050, 4, std::string(8, '\0')),
         "format 0x0002 (Microsoft ADPCM) with a block align of 1 cannot be decoded"},
        {"12_bit_wav", wav(1, 1, 22050, 12, std::string(6, '\0')),
         "12-bit samples cannot be decoded"},
        {"rate_999", wav(1, 1, 999, 8, u8({1, 2})), "a sample rate of 999 Hz"},
        {"rate_192001", wav(3, 1, 192001, 32, std::string(8, '\0')), "a sample rate of 192001 Hz"},
        {"voc_rate_above_any_game", header() + sound9(200000, 8, 1, 0, u8({1, 2})) + kEnd,
         "a sample rate of 200000 Hz"},
        {"endless_empty_chunks",
         "RIFF" + le32(0) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
             le32(8000) + le16(1) + le16(8) +
             [] {
                 std::string junk;
                 // 5000 empty chunks are far more than the 512 the search looks at, so it must
                 // give up rather than walk to the end of the file.
                 for (int i = 0; i < 5000; ++i)
                     junk += "JUNK" + le32(0);
                 return junk;
             }(),
         "no \"data\" chunk among the first 512 chunks (the search stops there)"},
        {"ogg_opus",
         "OggS" + std::string(22, '\0') + "\x01\x13" + "OpusHead\x01\x01" + le16(0) + le32(48000) +
             std::string(3, '\0'),
         "Ogg Opus cannot be decoded"},
        {"data_before_fmt",
         "RIFF" + le32(42) + "WAVE" + "data" + le32(2) + "ab" + "fmt " + le32(16) + le16(1) +
             le16(1) + le32(8000) + le32(8000) + le16(1) + le16(8),
         "comes before"},
        {"cut_short_data", wav(1, 1, 8000, 8, u8({1, 2, 3, 4})).substr(0, 46), "cut short"},
        {"no_whole_sample", wav(1, 1, 8000, 16, "x"), "holds no whole sample"},
        {"voc_no_samples", header() + kEnd, "holds no samples"},
        {"voc_header_cut", header().substr(0, 23), "the header is cut short"},
    };
    for (const Refused& c : refused) {
        TempDir d;
        writeFile(d / "in", c.in);
        // The marker text shows later whether a refused conversion touched the file already there.
        writeFile(d / "out.wav", "older");
        const auto r = makePlayable(d / "in", d / "out.wav");
        ASSERT_FALSE(r.ok()) << c.name;
        // The input is to blame for a refusal, so the error names it and not the output.
        EXPECT_EQ(r.error().file, fromPath(d / "in")) << c.name;
        EXPECT_NE(r.error().reason.find("cannot be made playable: "), std::string::npos) << c.name;
        EXPECT_NE(r.error().reason.find(c.reason), std::string::npos)
            << c.name << ": " << r.error().reason;
        // The reason given beforehand must be contained in the conversion's error, so a user is
        // told the same thing by either route.
        const auto why = playableRefusal(checkSoundFile(d / "in"));
        ASSERT_TRUE(why) << c.name;
        EXPECT_NE(r.error().reason.find(*why), std::string::npos) << c.name;
        EXPECT_EQ(readFile(d / "out.wav"), "older") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2)
            << c.name;
    }
}

// Takes the failures in the order a conversion can meet them: the input does not open, the output
// is a folder, the output's folder does not exist. The error must name the path at fault each
// time, input or output.
TEST(Playable, NamesTheFileThatFailed) {
    TempDir d;
    const std::string sound = wav(1, 2, 8000, 8, u8({1, 2}));
    writeFile(d / "in.wav", sound);
    fs::create_directory(d / "folder");

    auto r = makePlayable(d / "missing.wav", d / "out.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "missing.wav"));
    // The system's own words follow this text and differ between platforms, so just the fixed part
    // is searched for.
    EXPECT_NE(r.error().reason.find("cannot be opened"), std::string::npos) << r.error().reason;

    r = makePlayable(d / "in.wav", d / "folder");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "folder"));
    EXPECT_EQ(r.error().reason, "cannot be replaced: it is a folder");

    r = makePlayable(d / "in.wav", d / "no" / "out.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "no" / "out.wav"));
    EXPECT_NE(r.error().reason.find("cannot be created"), std::string::npos) << r.error().reason;
    // Neither failed write may have changed the input.
    EXPECT_EQ(readFile(d / "in.wav"), sound);
}

fs::path soundsDir() {
    std::string dir = VORLIX_SOURCE_DIR "/tests/data/sounds";
#ifdef _WIN32
    // A build made on a Unix host has a source path such as "/src", which has no drive on Windows;
    // it becomes "Z:/src". A path that already starts with a drive letter is left alone.
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir; // wine's drive for the host's root
#endif
    return fs::path(dir);
}

// Brings raw samples of either width to the signed 16-bit scale, so that 8-bit results can be
// compared with 16-bit reference data.
std::vector<int> samplesOf(const std::string& data, unsigned bits) {
    std::vector<int> v;
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512. 16-bit samples are little-endian, and the bytes are made unsigned before they are
    // joined, or a low byte of 0x80 and above would fill the high bits with ones. An odd last byte
    // is ignored.
    if (bits == 8)
        for (unsigned char b : data)
            v.push_back((b - 128) * 256);
    else
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            v.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(data[i]) |
                                                  (static_cast<unsigned char>(data[i + 1]) << 8)));
    return v;
}

// Every file a modder's tools write becomes the mono PCM WAV the original
// plays: 8-bit stays 8-bit, the rest becomes 16-bit, the rate is kept, and
// the samples are what sox decodes (both channels' mean for stereo), to
// within a step of rounding (an 8-bit step for 8-bit sounds).
TEST(Playable, RealFilesBecomeWhatSoxHears) {
    if (!decodesCompressed()) GTEST_SKIP() << "this build decodes no compressed sound";
    TempDir d;
    int files = 0;
    for (const auto& e : fs::directory_iterator(soundsDir())) {
        // The .s16 files are the reference samples that lie beside the sounds, not sounds to
        // convert.
        if (e.path().extension() == ".s16") continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        const SoundCheck before = checkSoundFile(e.path());
        ASSERT_EQ(playableRefusal(before), std::nullopt);
        const auto r = makePlayable(e.path(), d / "out.wav");
        ASSERT_TRUE(r.ok()) << r.error().message();
        const SoundCheck after = checkSoundFile(d / "out.wav");
        EXPECT_TRUE(after.original.plays) << after.original.reason;
        EXPECT_TRUE(after.ports.plays) << after.ports.reason;
        EXPECT_EQ(after.channels, 1u);
        EXPECT_EQ(after.rate, before.rate);
        // A WAV may report 8 bits for a coding that is not PCM, such as A-law, and that decodes to
        // 16 bits. So a WAV stays 8-bit just for plain PCM, while for other kinds the bit count
        // decides.
        const bool eight =
            before.bits == 8 && (before.kind != "WAV" || before.coding == "8-bit PCM");
        EXPECT_EQ(after.bits, eight ? 8u : 16u);

        const std::string made = readFile(d / "out.wav");
        // 12 bytes of RIFF header, 24 of "fmt " chunk and 8 of "data" header come before the
        // samples.
        ASSERT_GE(made.size(), 44u);
        // The size is read from the "data" header, low byte first, because an odd number of 8-bit
        // samples is followed by a pad byte that must not count as one. Three bytes are enough for
        // data below 16 MiB.
        const std::size_t dataBytes = static_cast<unsigned char>(made[40]) |
                                      (static_cast<unsigned char>(made[41]) << 8) |
                                      (static_cast<unsigned char>(made[42]) << 16);
        const std::vector<int> got = samplesOf(made.substr(44, dataBytes), after.bits);
        const std::vector<int> sox =
            samplesOf(readFile(fs::path(e.path()).replace_extension(".s16")), 16);
        const std::size_t ch = before.channels;
        // Guards the reads of sox[] below, which go as far as got.size() frames.
        ASSERT_GE(sox.size() / ch, got.size());
        // sox decodes an ADPCM file's last block whole, padding included.
        if (name.find("adpcm") == std::string::npos) {
            EXPECT_EQ(sox.size() / ch, got.size());
        }
        // Keeps a nearly empty result from passing for lack of samples to compare.
        EXPECT_GT(got.size(), 1000u);
        const int step = eight ? 256 : 1;
        std::size_t off = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // This division goes toward zero while the conversion rounds halves upward: for 1 and
            // 2 it gives 1 against 2. The allowed step covers that difference.
            const int want = ch == 2 ? (sox[2 * i] + sox[2 * i + 1]) / 2 : sox[i];
            if (std::abs(got[i] - want) > step) ++off;
        }
        // Bad samples are counted and reported once, as a wrong decoder could otherwise print
        // thousands of failures.
        EXPECT_EQ(off, 0u) << "samples off by more than " << step;
    }
    // An empty or incomplete folder would pass the loop without testing anything. Adding a sound
    // to the folder means raising this number.
    EXPECT_EQ(files, 23);
}

// Bytes after an Ogg's last page hide its length from the decoder; the sound
// is still made playable, the same as without them.
TEST(Playable, OggWithTrailingBytesConvertsAsWithout) {
    if (!decodesCompressed()) GTEST_SKIP() << "this build decodes no compressed sound";
    TempDir d;
    const fs::path ogg = soundsDir() / "ffmpeg-vorbis-stereo.ogg";
    ASSERT_TRUE(makePlayable(ogg, d / "plain.wav").ok());
    // 70000 bytes are more than the largest possible Ogg page, 65307 bytes, so a look at the last
    // 64 KiB of the file finds no page.
    ASSERT_TRUE(writeFile(d / "tail.ogg", readFile(ogg) + std::string(70000, '\0')));
    const auto r = makePlayable(d / "tail.ogg", d / "tail.wav");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(readFile(d / "tail.wav"), readFile(d / "plain.wav"));
}

} // namespace

// The listed name follows the working copy's new kind; the entry name made
// from all but the last four characters stays the same.
TEST(Playable, ListedNameBecomesWav) {
    // The ending is matched in any case and swapped just at the very end of the name: ".VOC" gives
    // ".WAV", mixed case gives ".wav", and the spaces before the dot stay. Both endings have four
    // characters, so the length never changes. Without a dot, as in "voc", there is no ending to
    // swap.
    const std::vector<std::pair<std::string, std::string>> names{
        {"TAUNT   .voc", "TAUNT   .wav"}, {"TAUNT.VOC", "TAUNT.WAV"},
        {"taunt.Voc", "taunt.wav"},       {"taunt.wav", "taunt.wav"},
        {"taunt.WAV", "taunt.WAV"},       {"voc", "voc"},
        {"a.voc.txt", "a.voc.txt"},       {".voc", ".wav"}};
    for (const auto& [name, made] : names)
        EXPECT_EQ(playableName(name), made) << name;
}
