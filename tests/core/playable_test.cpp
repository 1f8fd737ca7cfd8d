#include <gtest/gtest.h>

#include <string>

#include "base/fileio.h"
#include "base/text.h"
#include "order/playable_entry.h"
#include "sound/playable.h"
#include "sound/sound_check.h"
#include "sound_files.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    std::string in;
    std::string out; // the whole file made
};
std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

std::vector<Case> cases() {
    const std::string h = header();
    const std::string list = "LIST" + le32(4) + "INFO";
    const std::string mono16 = s16({1000, -1000, 32767, -32768});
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

class Playable : public testing::TestWithParam<Case> {};

TEST_P(Playable, WritesTheCanonicalWavTheGamePlays) {
    const Case& c = GetParam();
    TempDir d;
    writeFile(d / "in", c.in);
    const SoundCheck before = checkSoundFile(d / "in");
    EXPECT_EQ(playableRefusal(before), std::nullopt);

    const auto r = makePlayable(d / "in", d / "out.wav");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(readFile(d / "out.wav"), c.out);
    const Verdict v = originalGamePlays(d / "out.wav");
    EXPECT_TRUE(v.plays) << v.reason;
    EXPECT_EQ(readFile(d / "in"), c.in);
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Playable, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Playable, ReplacesItsOwnInput) {
    for (const Case& c : cases()) {
        TempDir d;
        writeFile(d / "same", c.in);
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
        const char* reason;
    };
    const std::vector<Refused> refused{
        {"other", "just some text", "neither a VOC nor a WAV file"},
        {"empty", "", "it is empty"},
        {"float_wav", wav(3, 1, 22050, 32, std::string(8, '\0')), "is not PCM"},
        {"24_bit_wav", wav(1, 1, 22050, 24, std::string(6, '\0')), "24-bit samples"},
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
        writeFile(d / "out.wav", "older");
        const auto r = makePlayable(d / "in", d / "out.wav");
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().file, fromPath(d / "in")) << c.name;
        EXPECT_NE(r.error().reason.find("cannot be made playable: "), std::string::npos) << c.name;
        EXPECT_NE(r.error().reason.find(c.reason), std::string::npos)
            << c.name << ": " << r.error().reason;
        const auto why = playableRefusal(checkSoundFile(d / "in"));
        ASSERT_TRUE(why) << c.name;
        EXPECT_NE(r.error().reason.find(*why), std::string::npos) << c.name;
        EXPECT_EQ(readFile(d / "out.wav"), "older") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 2)
            << c.name;
    }
}

TEST(Playable, NamesTheFileThatFailed) {
    TempDir d;
    const std::string sound = wav(1, 2, 8000, 8, u8({1, 2}));
    writeFile(d / "in.wav", sound);
    fs::create_directory(d / "folder");

    auto r = makePlayable(d / "missing.wav", d / "out.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "missing.wav"));
    EXPECT_NE(r.error().reason.find("cannot be opened"), std::string::npos) << r.error().reason;

    r = makePlayable(d / "in.wav", d / "folder");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "folder"));
    EXPECT_EQ(r.error().reason, "cannot be replaced: it is a folder");

    r = makePlayable(d / "in.wav", d / "no" / "out.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, fromPath(d / "no" / "out.wav"));
    EXPECT_NE(r.error().reason.find("cannot be created"), std::string::npos) << r.error().reason;
    EXPECT_EQ(readFile(d / "in.wav"), sound);
}

} // namespace

// The listed name follows the working copy's new kind; the entry name made
// from all but the last four characters stays the same.
TEST(Playable, ListedNameBecomesWav) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"TAUNT   .voc", "TAUNT   .wav"}, {"TAUNT.VOC", "TAUNT.WAV"},
        {"taunt.Voc", "taunt.wav"},       {"taunt.wav", "taunt.wav"},
        {"taunt.WAV", "taunt.WAV"},       {"voc", "voc"},
        {"a.voc.txt", "a.voc.txt"},       {".voc", ".wav"}};
    for (const auto& [name, made] : names)
        EXPECT_EQ(playableName(name), made) << name;
}
