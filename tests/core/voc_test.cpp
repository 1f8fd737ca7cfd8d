/*
 * Checks the VOC to WAV conversion from both sides: the library calls, and the built program with
 * its exit codes and messages. Most library tests build a VOC in memory and pass it through
 * convert(), which writes it to a temporary folder, converts it and reads the WAV back with
 * readWav(), so the header is checked along with the samples. The case tables are shared: the
 * conversion cases also feed the frame count of the analysis, and together with the time limit
 * cases they feed the comparison of stream and file output. The program tests go through a shell
 * and compare standard error word for word where the text is fixed. The last tests cover failing
 * reads, agreement with SoX and the placing of the output buffer.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_range.h"
#include "base/fileio.h"
#include "base/placed_buffer.h"
#include "base/text.h"
#include "sound/decoder.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound/wav.h"
#include "sound_files.h"
#include "test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// The converter names itself as it is called.
#ifdef _WIN32
const char* const kConverter = "Voc2wav.exe";
// Messages begin with the name without its .exe ending, so the file to run and the expected prefix
// are two constants.
const std::string kCalled = "Voc2wav";
#else
const char* const kConverter = "vorlix-voc2wav";
const std::string kCalled = "vorlix-voc2wav";
#endif

// ---- WAV reading ------------------------------------------------------------

unsigned get16(const std::string& s, std::size_t at) {
    // The casts matter where char is signed: without them a byte such as 0xF0 would spread ones
    // over the high half. Low byte first, 0x10 0x27 gives 10000. The caller makes sure that two
    // bytes are there.
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t get32(const std::string& s, std::size_t at) {
    return get16(s, at) | (std::uint32_t(get16(s, at + 2)) << 16);
}

struct Wav {
    // These stay zero when readWav() finds the file too short for a header, so a later comparison
    // fails instead of reading stray values.
    unsigned channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::string data;
};

// Checks the canonical layout and every size field on the way.
Wav readWav(const fs::path& p) {
    const std::string f = readFile(p);
    Wav w;
    EXPECT_GE(f.size(), 44u);
    // EXPECT_GE records the failure but goes on, and an ASSERT cannot be used in a function that
    // returns a value. This return keeps the fixed offsets below, up to byte 43, inside the
    // string.
    if (f.size() < 44) return w;
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(get32(f, 16), 16u);
    EXPECT_EQ(get16(f, 20), 1u);
    EXPECT_EQ(f.substr(36, 4), "data");
    w.channels = get16(f, 22);
    w.rate = get32(f, 24);
    w.bits = get16(f, 34);
    // The frame size and the byte rate both follow from the three values just read: 16-bit stereo
    // at 8000 Hz must give 4 and 32000.
    EXPECT_EQ(get16(f, 32), w.channels * w.bits / 8);
    EXPECT_EQ(get32(f, 28), w.rate * w.channels * w.bits / 8);
    const std::uint32_t size = get32(f, 40);
    // RIFF pads a chunk of odd length with one byte that its own size field leaves out. Three data
    // bytes give a data size of 3, a file of 48 bytes and a RIFF size of 40.
    const std::uint32_t padded = size + (size & 1);
    EXPECT_EQ(f.size(), 44u + padded);
    EXPECT_EQ(get32(f, 4), 36u + padded);
    // Cutting at the stated size drops the padding byte, so tests can compare the samples alone.
    w.data = f.substr(44, size);
    return w;
}

struct Converted {
    // Starts out as an error, so an object that convert() has not filled in cannot pass for a
    // success. The inner type is the library's voc::Converted, not this struct.
    Result<voc::Converted> result = Error{};
    Wav wav;
    std::string warnings; // all lines joined
};

Converted convert(const std::string& vocBytes, const voc::ConvertOptions& opt = {}) {
    // The folder is deleted on return, so whatever a test wants to look at must have been read
    // into the result by then.
    TempDir d;
    writeFile(d / "in.voc", vocBytes);
    Converted c;
    c.result = voc::convertToWav(d / "in.voc", d / "out.wav", opt);
    // After a failure there is no WAV to read; the caller finds the error in result, with wav and
    // warnings left empty.
    if (!c.result) return c;
    c.wav = readWav(d / "out.wav");
    for (const auto& w : c.result->warnings)
        c.warnings += w + "\n";
    return c;
}

// ---- the table of files and the samples they must give ------------------------

struct Case {
    // Used as the last part of the test's name: unique in the table, and made of letters, digits
    // and underscores.
    const char* name;
    std::string voc;
    unsigned channels, bits;
    std::uint32_t rate;
    // The analysis test derives its frame count from this as well: the bytes divided by channels *
    // bits / 8, so it must hold whole frames.
    std::string data;         // expected WAV data bytes
    const char* warning = ""; // a text the warnings must hold ("" for none at all)
};

std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

// The values follow from a few rules. An old sound block's rate byte 156 means 1000000 / (256 -
// 156) = 10000 Hz, and 166 gives 1000000 / 90 = 11111. A silence stores its length less one, so
// silence(2, 131) is three samples. A repeat count gives the rounds after the first: repeat(2)
// plays the body three times, and 0xFFFF, which asks for an endless loop, plays it once.
std::vector<Case> cases() {
    // The first block with sound fixes the format of the WAV, and later blocks are converted to
    // it. Going to 8 bits keeps the high byte and moves it up by 128: 0x1234 becomes 0x12 + 0x80 =
    // 0x92. Going to 16 bits does the reverse: 0x90 becomes 0x10 * 256 = 4096. Stereo to mono
    // takes the mean, so 0x90 and 0x70 give 0x80. Mono to stereo writes the sample twice.
    const std::string h = header();
    // In the case cut short, the length 12 includes the rate and codec bytes, which leaves 10
    // sample bytes promised and 2 present. In the nested repeat the inner count is dropped and the
    // single end closes the outer one, so both samples play twice.
    return {
        {"pcm8", h + sound1(156, 0, u8({0x10, 0x80, 0xF0})) + kEnd, 1, 8, 10000,
         u8({0x10, 0x80, 0xF0})},
        {"rate_is_integer_division", h + sound1(166, 0, u8({1})) + kEnd, 1, 8, 11111, u8({1})},
        {"no_terminator_is_fine", h + sound1(131, 0, u8({7, 8})), 1, 8, 8000, u8({7, 8})},
        {"continuation", h + sound1(131, 0, u8({1, 2})) + continuation(u8({3})) + kEnd, 1, 8, 8000,
         u8({1, 2, 3})},
        {"silence_between",
         h + sound1(131, 0, u8({1})) + silence(2, 131) + sound1(131, 0, u8({2})) + kEnd, 1, 8, 8000,
         u8({1, 0x80, 0x80, 0x80, 2})},
        {"silence_first_takes_the_sound_format",
         h + silence(1, 131) + sound9(8000, 16, 1, 4, s16({1000})) + kEnd, 1, 16, 8000,
         s16({0, 0, 1000})},
        {"silence_alone", h + silence(3, 131) + kEnd, 1, 8, 8000, std::string(4, '\x80')},
        {"markers_and_text_skipped",
         h + sound1(131, 0, u8({1})) + marker(7) + text("hello") + continuation(u8({2})) + kEnd, 1,
         8, 8000, u8({1, 2})},
        {"repeat_twice_more",
         h + repeat(2) + sound1(131, 0, u8({1, 2})) + repeatEnd() + sound1(131, 0, u8({9})) + kEnd,
         1, 8, 8000, u8({1, 2, 1, 2, 1, 2, 9})},
        {"repeat_zero_plays_once", h + repeat(0) + sound1(131, 0, u8({1, 2})) + repeatEnd() + kEnd,
         1, 8, 8000, u8({1, 2})},
        {"repeat_endless_plays_once",
         h + repeat(0xFFFF) + sound1(131, 0, u8({1, 2})) + repeatEnd() + kEnd, 1, 8, 8000,
         u8({1, 2})},
        {"repeat_with_silence_and_marker",
         h + sound1(131, 0, u8({5})) + repeat(1) + silence(0, 131) + marker(1) +
             continuation(u8({6})) + repeatEnd() + kEnd,
         1, 8, 8000, u8({5, 0x80, 6, 0x80, 6})},
        // 256000000 / (2 * 5000); the sound block's own rate byte and the mono it implies are
        // ignored.
        {"extended_stereo",
         h + extended(65536 - 5000, 0, 1) + sound1(0, 0, u8({1, 2, 3, 4})) + kEnd, 2, 8, 25600,
         u8({1, 2, 3, 4})},
        {"extended_mono_rate_integer_division",
         h + extended(65536 - 3000, 0, 0) + sound1(200, 0, u8({1})) + kEnd, 1, 8, 85333, u8({1})},
        {"extended_applies_once",
         h + extended(65536 - 5000, 0, 1) + sound1(0, 0, u8({1, 2})) + sound1(131, 0, u8({3})) +
             kEnd,
         2, 8, 25600, u8({1, 2, 3, 3}), "converted to the first block's 8-bit stereo"},
        {"new_format_pcm16", h + sound9(22050, 16, 1, 4, s16({1000, -1000, 32767, -32768})) + kEnd,
         1, 16, 22050, s16({1000, -1000, 32767, -32768})},
        {"new_format_pcm8_stereo", h + sound9(44100, 8, 2, 0, u8({1, 2, 3, 4})) + kEnd, 2, 8, 44100,
         u8({1, 2, 3, 4})},
        {"old_block_pcm16", h + sound1(131, 4, s16({-2, 3})) + kEnd, 1, 16, 8000, s16({-2, 3})},
        {"alaw", h + sound9(8000, 8, 1, 6, u8({0xD5, 0x55, 0x2A, 0xAA})) + kEnd, 1, 16, 8000,
         s16({8, -8, -32256, 32256})},
        {"mulaw", h + sound1(131, 7, u8({0xFF, 0x7F, 0x00, 0x80})) + kEnd, 1, 16, 8000,
         s16({0, 0, -32124, 32124})},
        // 4-bit: 128 +7 (step 1) -5<<1 (step 2) +3<<2 (stays) +0 (step 1) +0 (step 0) -0.
        {"adpcm4", h + sound1(131, 1, u8({0x80, 0x7D, 0x30, 0x08})) + kEnd, 1, 8, 8000,
         u8({128, 135, 125, 137, 137, 137, 137})},
        {"adpcm4_step_stops_at_3", h + sound1(131, 1, u8({0x00, 0x77, 0x77})) + kEnd, 1, 8, 8000,
         u8({0, 7, 21, 49, 105})},
        {"adpcm4_clamps", h + sound1(131, 1, u8({0xFE, 0x70})) + continuation(u8({0xFF})) + kEnd, 1,
         8, 8000,
         u8({0xFE, 0xFF, 0xFF, 0xF8, 0xEA})}, // the continuation goes on from 255 at step 0
        // 2.6-bit: 011 (+3, step 1), 111 (-3<<1, step 2), 01 (+1<<2, step 3), then three zeros step
        // down.
        {"adpcm26", h + sound1(131, 2, u8({0x80, 0x7D, 0x00})) + kEnd, 1, 8, 8000,
         u8({128, 131, 125, 129, 129, 129, 129})},
        // 2-bit, shift 2: 01 (+1<<2, step 1), 01 (+1<<3, step 2), 11 (-1<<4, step 3), 00 (step 2).
        {"adpcm2", h + sound1(131, 3, u8({0x80, 0x5C})) + kEnd, 1, 8, 8000,
         u8({128, 132, 140, 124, 124})},
        {"adpcm_in_new_format_block", h + sound9(11025, 4, 1, 1, u8({0x80, 0x7D})) + kEnd, 1, 8,
         11025, u8({128, 135, 125})},
        // 16-bit ADPCM: 447, 124, 1081, 1225 hand-worked; then the floor of a negative shift.
        {"adpcm16", h + sound9(8000, 4, 1, 0x0200, u8({0x3A, 0x70})) + kEnd, 1, 16, 8000,
         s16({447, 124, 1081, 1225})},
        {"adpcm16_negative", h + sound9(8000, 4, 1, 0x0200, u8({0xF0})) + kEnd, 1, 16, 8000,
         s16({-958, -798})},
        {"adpcm16_stereo_nibbles_alternate", h + sound9(8000, 4, 2, 0x0200, u8({0x3F})) + kEnd, 2,
         16, 8000, s16({447, -958})},
        {"later_16bit_to_8bit",
         h + sound1(131, 0, u8({1})) + sound9(8000, 16, 1, 4, s16({0x1234})) + kEnd, 1, 8, 8000,
         u8({1, 0x92}), "converted to the first block's 8-bit mono"},
        {"later_8bit_to_16bit",
         h + sound9(8000, 16, 1, 4, s16({5})) + sound1(131, 0, u8({0x90})) + kEnd, 1, 16, 8000,
         s16({5, 4096}), "converted to the first block's 16-bit mono"},
        {"later_stereo_to_mono",
         h + sound1(131, 0, u8({1})) + sound9(8000, 8, 2, 0, u8({0x90, 0x70, 0xA0, 0xA0})) + kEnd,
         1, 8, 8000, u8({1, 0x80, 0xA0}), "converted to the first block's 8-bit mono"},
        {"later_mono_to_stereo",
         h + sound9(8000, 8, 2, 0, u8({1, 2})) + sound1(131, 0, u8({7})) + kEnd, 2, 8, 8000,
         u8({1, 2, 7, 7}), "converted to the first block's 8-bit stereo"},
        {"later_rate_not_resampled",
         h + sound1(131, 0, u8({1})) + sound1(156, 0, u8({2, 3})) + kEnd, 1, 8, 8000, u8({1, 2, 3}),
         "10000 Hz is written at the first block's 8000 Hz without resampling"},
        {"header_offset_honoured", header(30) + sound1(131, 0, u8({4})) + kEnd, 1, 8, 8000,
         u8({4})},
        {"wrong_check_word_warns", header(26, 0x0114, 0x1111) + sound1(131, 0, u8({4})) + kEnd, 1,
         8, 8000, u8({4}), "check word 0x1111 does not match version 0x0114 (expected 0x111F)"},
        {"unknown_type_skipped",
         h + sound1(131, 0, u8({1})) + block(0x42, "xyz") + continuation(u8({2})) + kEnd, 1, 8,
         8000, u8({1, 2}), "unknown block type 66 skipped"},
        {"unknown_codec_skipped",
         h + sound1(131, 5, u8({1})) + continuation(u8({2})) + sound1(131, 0, u8({3})) + kEnd, 1, 8,
         8000, u8({3}), "codec 0x0005 is not known; block skipped"},
        {"data_after_terminator_ignored",
         h + sound1(131, 0, u8({1})) + kEnd + sound1(131, 0, u8({2})), 1, 8, 8000, u8({1})},
        {"cut_short_last_block",
         h + sound1(131, 0, u8({1})) + char(1) + le24(12) + u8({131, 0, 2, 3}), 1, 8, 8000,
         u8({1, 2, 3}),
         "the file ends inside a sound block (2 of 10 bytes there; those are converted)"},
        {"cut_short_block_header", h + sound1(131, 0, u8({1})) + u8({1, 5}), 1, 8, 8000, u8({1}),
         "the file ends inside a block header"},
        {"odd_16bit_block", h + sound9(8000, 16, 1, 4, s16({9}) + "x") + kEnd, 1, 16, 8000,
         s16({9}), "odd number of bytes"},
        {"stereo_partial_frame_dropped", h + sound9(8000, 16, 2, 4, s16({1, 2, 3})) + kEnd, 2, 16,
         8000, s16({1, 2})},
        {"nested_repeat_ignored",
         h + repeat(1) + sound1(131, 0, u8({1})) + repeat(5) + continuation(u8({2})) + repeatEnd() +
             kEnd,
         1, 8, 8000, u8({1, 2, 1, 2}), "a repeat inside a repeat is ignored"},
    };
}

// Two tests share this fixture, so each case is both converted and analysed. The instantiation
// below serves the second test too, although that test is defined after it.
class VocConvert : public testing::TestWithParam<Case> {};

TEST_P(VocConvert, GivesTheSamples) {
    const Case& c = GetParam();
    Converted r = convert(c.voc);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.channels, c.channels);
    EXPECT_EQ(r.wav.bits, c.bits);
    EXPECT_EQ(r.wav.rate, c.rate);
    EXPECT_EQ(r.wav.data, c.data);
    // An empty text would be found in any string, so the cases without a warning need this branch
    // of their own, which demands that there be none.
    if (std::string(c.warning).empty())
        EXPECT_EQ(r.warnings, "");
    else
        EXPECT_NE(r.warnings.find(c.warning), std::string::npos) << r.warnings;
}

INSTANTIATE_TEST_SUITE_P(Table, VocConvert, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The analysis walks the same blocks without decoding; its count must agree.
TEST_P(VocConvert, AnalysisCountsTheSameFrames) {
    const Case& c = GetParam();
    TempDir d;
    writeFile(d / "in.voc", c.voc);
    InFile f;
    ASSERT_TRUE(f.open(d / "in.voc"));
    voc::Info info = voc::analyse(f, 0, f.size());
    ASSERT_TRUE(info.isVoc);
    // Frames, not bytes: the stereo case with a partial frame expects 4 bytes of 16-bit stereo, so
    // the analysis must count one frame and leave out the odd sample as the converter does.
    EXPECT_EQ(info.frames, c.data.size() / (c.channels * c.bits / 8));
    EXPECT_EQ(info.first.rate, c.rate);
}

// The expected values come from three formulas, with divisions rounding down. A time constant t
// gives 1000000 / (256 - t), so 0 gives 3906. The extended form gives 256000000 / (channels *
// (65536 - t)), so 5805 in stereo is 256000000 / 11610 = 22049. The check word is the inverted
// version plus 0x1234 in 16 bits: 0x010A inverts to 0xFEF5, and the sum is 0x1129.
TEST(VocRates, Formulas) {
    EXPECT_EQ(voc::rateFromTimeConstant(131), 8000u);
    EXPECT_EQ(voc::rateFromTimeConstant(166), 11111u); // 11111.1
    EXPECT_EQ(voc::rateFromTimeConstant(0), 3906u);
    EXPECT_EQ(voc::rateFromTimeConstant(255), 1000000u);
    EXPECT_EQ(voc::rateFromExtended(65536 - 5000, 2), 25600u);
    EXPECT_EQ(voc::rateFromExtended(65536 - 5805, 2), 22049u); // 22049.9
    EXPECT_EQ(voc::rateFromExtended(0, 1), 3906u);
    EXPECT_EQ(voc::rateFromExtended(65535, 1), 256000000u);
    EXPECT_EQ(voc::expectedCheckWord(0x010A), 0x1129);
    EXPECT_EQ(voc::expectedCheckWord(0x0114), 0x111F);
}

TEST(VocConvertLimits, StopsAtTheSizeLimitOnAFrame) {
    voc::ConvertOptions opt;
    // The frames here are 16-bit mono, two bytes each, so five bytes have room for two of them and
    // the fifth byte stays unused. This limit reports AtSizeLimit, unlike maxBytes, which reports
    // AtByteLimit.
    opt.maxDataBytes = 5; // two stereo 16-bit frames would be 8
    Converted r = convert(header() + sound9(8000, 16, 1, 4, s16({1, 2, 3, 4, 5})) + kEnd, opt);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.data, s16({1, 2}));
    EXPECT_EQ(r.result->cut, voc::Cut::AtSizeLimit);
    EXPECT_NE(r.warnings.find("largest size a WAV file can hold"), std::string::npos);
}

TEST(VocConvertLimits, EndlessLoopOfSilenceIsBounded) {
    voc::ConvertOptions opt;
    // The first silence block alone is longer than this, so the cut falls inside a single run of
    // silence and in the first round.
    opt.maxDataBytes = 1000;
    std::string v = header();
    // 65535 frames each, repeated 65535 times: far past the limit.
    v += repeat(0xFFFE) + silence(0xFFFF, 131) + repeatEnd() + kEnd;
    Converted r = convert(v, opt);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.data, std::string(1000, '\x80'));
}

TEST(VocConvertLimits, RepeatOfNothingDoesNotSpin) {
    std::string v = header() + sound1(131, 0, u8({1}));
    // The body of this repeat holds markers and no sound. The output never grows, so no limit on
    // its size can end the loop: played out in full it would be 65535 rounds of 1001 blocks, some
    // 65 million visits.
    v += repeat(0xFFFE);
    for (int i = 0; i < 1000; ++i)
        v += marker(i);
    v += repeatEnd() + kEnd;
    Converted r = convert(v);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.data, u8({1}));
}

TEST(VocConvertLimits, LargeFileCrossesBufferBoundaries) {
    // Blocks of odd sizes straddle the 1 MiB read buffer; every byte must arrive once, in order.
    std::string v = header(), expect;
    unsigned seed = 1;
    // The lengths run from 70001 to 108884 bytes, about 3.4 MiB in all, so the buffer boundary
    // falls at a different place in a block each time it is reached.
    for (int b = 0; b < 40; ++b) {
        std::string d(70001 + b * 997, '\0');
        // A fixed seed and wrapping unsigned arithmetic give the same bytes on each run. The high
        // bits are taken because the low bits of such a generator repeat after a short period.
        for (auto& ch : d)
            ch = char((seed = seed * 1103515245 + 12345) >> 16);
        v += (b == 0 ? sound1(131, 0, d) : continuation(d));
        expect += d;
    }
    std::string d16;
    // The sound began as 8-bit, so these 300000 samples also take the path that decodes and
    // narrows, after the plain copying above.
    for (int i = 0; i < 300000; ++i)
        d16 += le16(static_cast<unsigned>(i * 7));
    v += sound9(8000, 16, 1, 4, d16) + kEnd; // decoded to 8-bit
    // i * 7 outgrows 16 bits, so the cast wraps it as the stored sample was wrapped. For i = 1000
    // the sample is 7000, its high byte 27, and the byte expected 155.
    for (int i = 0; i < 300000; ++i)
        expect += char(((static_cast<std::int16_t>(i * 7) >> 8) + 128) & 255);
    Converted r = convert(v);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    // The sizes are compared apart, and the contents through EXPECT_TRUE, so that a failure does
    // not print megabytes of samples.
    EXPECT_EQ(r.wav.data.size(), expect.size());
    EXPECT_TRUE(r.wav.data == expect);
}

TEST(VocConvertLimits, CutsAtTheLimitWhenTheBufferFillsFirst) {
    // 100 bytes wait in the 1 MiB output buffer when a run arrives that
    // passes the limit: the cut must still fall at the limit, not where
    // the buffer happens to be full.
    const std::size_t limit = (std::size_t{1} << 20) + 14;
    // With these 100 bytes waiting, the buffer has room for 1048476 more, while the limit allows
    // 1048490. The buffer is therefore full 14 bytes before the limit, which is the spot being
    // tested.
    const std::string first(100, '\x11');
    struct Run {
        const char* name;
        std::string blocks;
        std::string expect;
    };
    std::string silences;
    // Seventeen blocks of 65536 samples make 1114112, well past the limit of 1048590.
    for (int i = 0; i < 17; ++i)
        silences += silence(0xFFFF, 131);
    // In the first run the second block has limit - 50 bytes, 36 short of 1 MiB. Together with the
    // 100 before it the sound is 50 bytes longer than the limit, so both runs end in a cut.
    const Run runs[] = {
        // Short of the buffer's size, so it is gathered, not written directly.
        {"samples", sound1(131, 0, first) + continuation(std::string(limit - 50, '\x22')),
         first + std::string(limit - first.size(), '\x22')},
        {"silence", sound1(131, 0, first) + silences,
         first + std::string(limit - first.size(), '\x80')},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        voc::ConvertOptions opt;
        opt.maxBytes = limit;
        Converted r = convert(header() + run.blocks + kEnd, opt);
        ASSERT_TRUE(r.result.ok()) << r.result.error().message();
        EXPECT_EQ(r.result->cut, voc::Cut::AtByteLimit);
        EXPECT_EQ(r.wav.data.size(), limit);
        EXPECT_TRUE(r.wav.data == run.expect);
    }
}

TEST(VocConvertLimits, KeepsWhatFollowsAFullBuffer) {
    // Decoded samples fill the 1 MiB output buffer to its last byte; the
    // silence and the plain samples after them must still arrive.
    const std::string alaw(std::size_t{1} << 19, '\x55'); // 16-bit out: 1 MiB
    // Already 16-bit, in the format that A-law decodes to, so these samples need no conversion.
    const std::string plain = s16({1, -2, 3});
    // Both orders are tried, so that silence and copied samples each come first once after the
    // buffer is full.
    for (const bool silenceFirst : {true, false}) {
        SCOPED_TRACE(silenceFirst ? "silence, then samples" : "samples, then silence");
        const std::string gap = silence(99, 131), tail = sound9(8000, 16, 1, 4, plain);
        Converted r = convert(header() + sound9(8000, 8, 1, 6, alaw) +
                              (silenceFirst ? gap + tail : tail + gap) + kEnd);
        ASSERT_TRUE(r.result.ok()) << r.result.error().message();
        // A silence of 99 stands for 100 samples, which is 200 bytes at 16 bits. Silence is zero
        // there, not the 0x80 of 8-bit sound.
        const std::string zeros(200, '\0');
        const std::string after = silenceFirst ? zeros + plain : plain + zeros;
        EXPECT_EQ(r.wav.data.size(), alaw.size() * 2 + after.size());
        // substr() throws when its start lies past the end, so the size is tested first and a
        // short result fails the check instead of ending the test with an exception.
        EXPECT_TRUE(r.wav.data.size() >= alaw.size() * 2 &&
                    r.wav.data.substr(alaw.size() * 2) == after);
    }
}

// ---- refusals, through the program and its exit codes ------------------------------

struct Refusal {
    const char* name;
    std::string voc;
    // The whole text after the input's name, compared exactly and not searched for.
    const char* reason;
};
std::ostream& operator<<(std::ostream& o, const Refusal& c) {
    return o << c.name;
}

class VocRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(VocRefusal, ExitsOneWithOneLineAndLeavesTheTargetAlone) {
    TempDir d;
    writeFile(d / "in.voc", GetParam().voc);
    // An earlier file stands at the target, so the test can tell whether a refused conversion
    // touched it.
    writeFile(d / "out.wav", "old");
    ProgramRun r =
        runProgram(kConverter, (d / "in.voc").string() + " " + (d / "out.wav").string(), d / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, kCalled + ": " + (d / "in.voc").string() + ": " + GetParam().reason + "\n");
    EXPECT_EQ(readFile(d / "out.wav"), "old");
    // The three are the input, the old target and the error file. A temporary file left by the
    // converter would make four; runProgram() has already removed its own output file.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator{}), 3);
}

// The offsets in the reasons can be counted out. A 26-byte header, 4 bytes of block header and the
// rate and codec bytes end at 32; two bytes of a block header end at 28. Where the first block is
// said to start at 40, the end reported is that of the file, 26. With an unknown codec as the sole
// content, the warning is carried in the reason in brackets.
INSTANTIATE_TEST_SUITE_P(
    Table, VocRefusal,
    testing::Values(
        Refusal{"not_voc", "RIFF....WAVEfmt ",
                "not a VOC file: it does not begin with \"Creative Voice File\""},
        Refusal{"empty", "", "not a VOC file: it does not begin with \"Creative Voice File\""},
        Refusal{"header_cut", header().substr(0, 23), "not a VOC file: the header is cut short"},
        Refusal{"offset_inside_header",
                header().substr(0, 20) + le16(20) + le16(0x10A) + le16(0x1129) + kEnd,
                "not a VOC file: the first block offset 20 points inside the 26-byte header"},
        Refusal{"no_blocks", header(), "holds no samples that can be converted"},
        Refusal{"terminator_only", header() + kEnd, "holds no samples that can be converted"},
        Refusal{"markers_only", header() + marker(1) + text("x") + kEnd,
                "holds no samples that can be converted"},
        Refusal{"empty_sound_block", header() + sound1(131, 0, "") + kEnd,
                "holds no samples that can be converted"},
        Refusal{"only_unknown_codec", header() + sound9(8000, 8, 1, 0x0042, "abc") + kEnd,
                "holds no samples that can be converted (offset 26: codec 0x0042 is not known; "
                "block skipped)"},
        Refusal{"cut_before_any_sample", header() + char(1) + le24(100) + u8({131, 0}),
                "cut short before any sample (the file ends at offset 32)"},
        Refusal{"cut_in_first_block_header", header() + u8({1, 100}),
                "cut short before any sample (the file ends at offset 28)"},
        Refusal{"offset_past_the_end",
                header(26).substr(0, 20) + le16(40) + le16(0x10A) + le16(0x1129),
                "cut short before any sample (the file ends at offset 26)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VocProgram, ConvertsAndWarnsWithExitZero) {
    TempDir d;
    // A check word of zero is wrong but harmless: the program warns and still exits with 0. The
    // offset 24 in the message is the place of the check word, after 20 bytes of signature, the
    // block offset and the version.
    writeFile(d / "in.voc", header(26, 0x010A, 0) + sound1(131, 0, u8({1, 2})) + kEnd);
    ProgramRun r =
        runProgram(kConverter, (d / "in.voc").string() + " " + (d / "out.wav").string(), d / "err");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(
        r.err,
        kCalled + ": warning: " + (d / "in.voc").string() +
            ": offset 24: the check word 0x0000 does not match version 0x010A (expected 0x1129)\n");
    EXPECT_EQ(readWav(d / "out.wav").data, u8({1, 2}));
}

TEST(VocProgram, CannotWrite) {
    TempDir d;
    writeFile(d / "in.voc", header() + sound1(131, 0, u8({1})) + kEnd);
    fs::create_directory(d / "adir");
    const std::string in = (d / "in.voc").string();
    // The first target fails because its folder does not exist, the second because a folder has
    // its name. The first reason ends at the colon, since the text after it comes from the system.
    const std::pair<fs::path, std::string> cases[] = {
        {d / "missing" / "out.wav", "cannot be written: "},
        {d / "adir", "cannot be replaced: it is a folder"},
    };
    for (const auto& [out, why] : cases) {
        ProgramRun r = runProgram(kConverter, in + " " + out.string(), d / "err");
        EXPECT_EQ(r.code, 1) << out;
        // rfind() with position 0 can match only at the very start, so this asks whether the
        // message begins with the text.
        EXPECT_EQ(r.err.rfind(kCalled + ": " + out.string() + ": " + why, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Nothing left behind: the input, the folder, the error file.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator{}), 3);
    // A temporary file written inside the folder would not show in the count above, so the folder
    // is looked into separately.
    EXPECT_TRUE(fs::is_empty(d / "adir"));
}

TEST(VocProgram, MissingInput) {
    TempDir d;
    ProgramRun r = runProgram(
        kConverter, (d / "none.voc").string() + " " + (d / "out.wav").string(), d / "err");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, kCalled + ": " + (d / "none.voc").string() +
                         ": cannot be opened: No such file or directory\n");
    // An input that cannot be opened must not leave an empty output file behind.
    EXPECT_FALSE(fs::exists(d / "out.wav"));
}

TEST(VocProgram, UsageErrorsNameTheFaultInOneLine) {
    // The test creates none of the files it names. Exit code 2, and not the 1 of a failed
    // conversion, shows that the arguments are judged before a file is opened.
    TempDir d;
#ifdef _WIN32
    const char* emptyFirst = "\"\"  b.wav"; // cmd.exe quotes with double quotes only
#else
    const char* emptyFirst = "''  b.wav";
#endif
    // The numbers tried are zero, a fraction, a negative and one too large for 64 bits. Values
    // come both as the next argument and after an equals sign, and a name that merely begins like
    // an option, --max-bytesx, must count as unknown.
    const struct {
        std::string args;
        const char* reason;
    } table[] = {
        {"", "needs an input and an output file, 0 given"},
        {"a.voc", "needs an input and an output file, 1 given"},
        {"a.voc b.wav c.wav", "needs an input and an output file, 3 given"},
        {emptyFirst, "a file name is empty"},
        {"a.voc b.wav --max-seconds", "--max-seconds needs a number of seconds"},
        {"--max-seconds 0 a.voc b.wav",
         "--max-seconds takes a whole number of seconds from 1 up, not \"0\""},
        {"--max-seconds 1.5 a.voc b.wav", "not \"1.5\""},
        {"--max-seconds=-3 a.voc b.wav", "not \"-3\""},
        {"--max-seconds 99999999999999999999 a.voc b.wav", "not \"99999999999999999999\""},
        {"a.voc b.wav --max-bytes", "--max-bytes needs a number of bytes"},
        {"--max-bytes=0 a.voc b.wav",
         "--max-bytes takes a whole number of bytes from 1 up, not \"0\""},
        {"--max-bytesx 5 a.voc b.wav", "unknown option \"--max-bytesx\""},
        {"--loud a.voc b.wav", "unknown option \"--loud\""},
        {"a.voc -x b.wav", "unknown option \"-x\""},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.args);
        ProgramRun r = runProgram(kConverter, t.args, d / "err");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.rfind(kCalled + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(t.reason), std::string::npos) << r.err;
        // Besides its reason, the one line has to point to the help.
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    std::string out;
    // Help goes to standard output, so it is caught through the last argument; asking for it
    // counts as success.
    EXPECT_EQ(runProgram(kConverter, "--help", d / "err", &out).code, 0);
    EXPECT_NE(
        out.find("usage: " + kCalled + " [--max-seconds N] [--max-bytes N] [--] IN.voc OUT.wav|-"),
        std::string::npos)
        << out;
    // One file name alone would be a usage error, so this also shows that --version wins over the
    // count of files.
    EXPECT_EQ(runProgram(kConverter, "a.voc --version", d / "err").code, 0);
}

#ifndef _WIN32
// Names that look like options are files after "--".
TEST(VocProgram, DoubleDashEndsTheOptions) {
    TempDir d;
    writeFile(d / "-in.voc", header() + sound1(131, 0, u8({1, 2})) + kEnd);
    // The names must begin with a dash, which a full path never does, so the program has to run
    // inside the folder. The old folder is restored before any check and before the temporary one
    // is deleted.
    const fs::path here = fs::current_path();
    fs::current_path(d.path());
    ProgramRun r = runProgram(kConverter, "-- -in.voc --max-seconds", d / "err");
    fs::current_path(here);
    EXPECT_EQ(r.code, 0) << r.err;
    // The word after the input is taken as the output's name, although it is spelled like an
    // option that would need a value.
    EXPECT_EQ(readWav(d / "--max-seconds").data, u8({1, 2}));
}
#endif

// ---- the time limit, and standard output ------------------------------------------

struct Limited {
    const char* name;
    std::string voc;
    // The limit asked for. The frames allowed are this times the rate of the sound, so 2 seconds
    // at 4 Hz are 8 frames.
    std::uint64_t seconds;
    std::string data; // what is written
    // Stays false when the sound is exactly as long as the limit, because then nothing is left
    // out.
    bool cut;
};
std::ostream& operator<<(std::ostream& o, const Limited& c) {
    return o << c.name;
}

// The first case allows 60000 of 80000 frames, which puts the cut 20000 into the second block. At
// 2 Hz one second of 16-bit stereo is two frames, or four values. Eight frames of a repeated three
// end in the third round. The silence with time constant 0 runs at 3906 Hz, so a second of it is
// 3906 samples. The ADPCM block decodes to five samples, the reference and four nibbles, of which
// four are kept.
std::vector<Limited> limitedCases() {
    const std::string h = header();
    // Blocks long enough to be written out without the buffer, the cut
    // inside the second.
    std::string big(80000, '\0');
    // i * 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each such stretch, so data
    // misplaced by a multiple of 256 shows up as well.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 8));
    // A new-format block may give any rate: at 4 Hz a second is four frames.
    return {
        {"cut_inside_a_long_block",
         h + sound9(60000, 8, 1, 0, big.substr(0, 40000)) + continuation(big.substr(40000)) + kEnd,
         1, big.substr(0, 60000), true},
        {"cut_on_the_second", h + sound9(4, 8, 1, 0, u8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) + kEnd, 2,
         u8({1, 2, 3, 4, 5, 6, 7, 8}), true},
        {"exactly_as_long_is_whole", h + sound9(4, 8, 1, 0, u8({1, 2, 3, 4, 5, 6, 7, 8})) + kEnd, 2,
         u8({1, 2, 3, 4, 5, 6, 7, 8}), false},
        {"shorter_is_whole", h + sound9(4, 8, 1, 0, u8({1, 2, 3})) + kEnd, 600, u8({1, 2, 3}),
         false},
        {"whole_stereo_16bit_frames", h + sound9(2, 16, 2, 4, s16({1, 2, 3, 4, 5, 6, 7, 8})) + kEnd,
         1, s16({1, 2, 3, 4}), true},
        {"silence_counts",
         h + sound9(4, 8, 1, 0, u8({1})) + silence(99, 131) + sound9(4, 8, 1, 0, u8({2})) + kEnd, 1,
         u8({1, 0x80, 0x80, 0x80}), true},
        {"repeat_cut", h + repeat(0xFFFE) + sound9(4, 8, 1, 0, u8({1, 2, 3})) + repeatEnd() + kEnd,
         2, u8({1, 2, 3, 1, 2, 3, 1, 2}), true},
        {"silence_alone", h + silence(0xFFFF, 0) + kEnd, 1, std::string(3906, '\x80'), true},
        {"decoded_adpcm", h + sound9(2, 4, 1, 1, u8({0x80, 0x7D, 0x30})) + kEnd, 2,
         u8({128, 135, 125, 137}), true},
    };
}

class VocLimited : public testing::TestWithParam<Limited> {};

TEST_P(VocLimited, CutAfterTheSeconds) {
    const Limited& c = GetParam();
    voc::ConvertOptions opt;
    opt.maxSeconds = c.seconds;
    Converted r = convert(c.voc, opt);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.data, c.data);
    EXPECT_EQ(r.result->cut, c.cut ? voc::Cut::AtTimeLimit : voc::Cut::None);
    const std::string note = "the sound is cut at " + std::to_string(c.seconds) + " seconds";
    // Checks both directions: the note must be there when the sound is cut and must be missing
    // when it is whole.
    EXPECT_EQ(r.warnings.find(note) != std::string::npos, c.cut) << r.warnings;
}

INSTANTIATE_TEST_SUITE_P(Table, VocLimited, testing::ValuesIn(limitedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VocConvertLimits, CutStopsTheWalk) {
    // One sample a round among 300 markers: a second at 8000 Hz takes 8000
    // rounds; the repeat would go on for 65535.
    std::string v = header() + repeat(0xFFFE) + sound1(131, 0, u8({7}));
    for (int i = 0; i < 300; ++i)
        v += marker(i);
    v += repeatEnd() + kEnd;
    voc::ConvertOptions opt;
    opt.maxSeconds = 1;
    Converted r = convert(v, opt);
    ASSERT_TRUE(r.result.ok()) << r.result.error().message();
    EXPECT_EQ(r.wav.data, std::string(8000, '\x07'));
    EXPECT_EQ(r.result->cut, voc::Cut::AtTimeLimit);
    // A round is 302 blocks: the sound, 300 markers and the repeat's end. The 8000 rounds needed,
    // with one to spare for the repeat block itself, make 2416302, against some 19.8 million if
    // the walk went on after the cut.
    EXPECT_LE(r.result->blocksRead, 8001u * 302);
}

// Written to a stream, the WAV is the one written to a file, byte for byte.
TEST(VocStream, SameBytesAsTheFile) {
    TempDir d;
    // The lambda returns nothing, as the ASSERT macros require, and a failing one leaves the
    // lambda and not the whole test.
    auto check = [&](const std::string& voc, const voc::ConvertOptions& opt) {
        writeFile(d / "in.voc", voc);
        const Result<voc::Converted> toFile = voc::convertToWav(d / "in.voc", d / "file.wav", opt);
        // Binary mode, since text mode on Windows would turn each 0x0A among the samples into two
        // bytes.
        std::FILE* f = std::fopen((d / "stream.wav").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const Result<voc::Converted> toStream =
            voc::convertToStream(d / "in.voc", f, "the stream", opt);
        // Closing writes out what the stream still holds, so it has to come before the file is
        // read back.
        std::fclose(f);
        ASSERT_EQ(toStream.ok(), toFile.ok());
        // When both fail there is no WAV to compare, so the messages must agree instead.
        if (!toFile) {
            EXPECT_EQ(toStream.error().message(), toFile.error().message());
            return;
        }
        EXPECT_EQ(toStream->warnings, toFile->warnings);
        EXPECT_EQ(toStream->cut, toFile->cut);
        EXPECT_TRUE(readFile(d / "stream.wav") == readFile(d / "file.wav"));
    };
    // Reusing the tables brings in the format conversions, odd data lengths that need a padding
    // byte, and cuts by time.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        check(c.voc, {});
    }
    for (const Limited& c : limitedCases()) {
        SCOPED_TRACE(c.name);
        voc::ConvertOptions opt;
        opt.maxSeconds = c.seconds;
        check(c.voc, opt);
    }
    {
        SCOPED_TRACE("a gathered run past a byte limit");
        voc::ConvertOptions opt;
        opt.maxBytes = (std::uint64_t{1} << 20) + 14;
        // The run of 1 MiB - 36 bytes after the first 100 passes the limit by 50, and the buffer
        // fills 14 bytes before it, as in the test of the cut above.
        check(header() + sound1(131, 0, std::string(100, '\x11')) +
                  continuation(std::string((std::size_t{1} << 20) - 36, '\x22')) + kEnd,
              opt);
    }
    SCOPED_TRACE("not a VOC");
    check("RIFF", {});
}

TEST(VocProgram, MaxSecondsExitsThreeWithOneWarning) {
    TempDir d;
    // Nine samples at 4 Hz last two and a quarter seconds: a limit of 2 cuts one sample off, and a
    // limit of 3 leaves the sound whole.
    writeFile(d / "in.voc", header() + sound9(4, 8, 1, 0, u8({1, 2, 3, 4, 5, 6, 7, 8, 9})) + kEnd);
    const std::string in = (d / "in.voc").string(), out = (d / "out.wav").string();
    ProgramRun r = runProgram(kConverter, "--max-seconds 2 " + in + " " + out, d / "err");
    // Exit code 3 tells a caller that the WAV is good but ends at a limit that was asked for,
    // unlike 0 for a whole sound and 1 for a failure.
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err,
              kCalled + ": warning: " + in +
                  ": the sound is cut at 2 seconds, the limit asked for; the rest is left out\n");
    EXPECT_EQ(readWav(d / "out.wav").data, u8({1, 2, 3, 4, 5, 6, 7, 8}));
    // The option also works after the file names and with an equals sign. The output file exists
    // by now and must be replaced.
    r = runProgram(kConverter, in + " " + out + " --max-seconds=3", d / "err");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readWav(d / "out.wav").data, u8({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A rate of megahertz makes seconds into gigabytes: the byte limit holds
// whichever limit comes first, on whole frames.
TEST(VocProgram, MaxBytesCutsTheDataWhicheverComesFirst) {
    TempDir d;
    writeFile(d / "in.voc",
              header() + sound9(4, 16, 2, 4, s16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) + kEnd);
    const std::string in = (d / "in.voc").string(), out = (d / "out.wav").string();
    // A frame is 4 bytes and the sound has five of them, 20 bytes. A limit of 9 leaves room for
    // two frames, 8 bytes, but the warning quotes the limit as it was asked for.
    ProgramRun r =
        runProgram(kConverter, "--max-seconds 600 --max-bytes 9 " + in + " " + out, d / "err");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(
        r.err,
        kCalled + ": warning: " + in +
            ": the sound is cut at 9 bytes of data, the limit asked for; the rest is left out\n");
    EXPECT_EQ(readWav(d / "out.wav").data, s16({1, 2, 3, 4}));
    // Here time comes first: one second at 4 Hz is four frames or 16 bytes, well under 100.
    r = runProgram(kConverter, "--max-bytes=100 --max-seconds 1 " + in + " " + out, d / "err");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("cut at 1 seconds"), std::string::npos) << r.err;
    EXPECT_EQ(readWav(d / "out.wav").data, s16({1, 2, 3, 4, 5, 6, 7, 8}));
    // A limit equal to the size of the data cuts nothing, so the exit code is 0.
    r = runProgram(kConverter, "--max-bytes 20 " + in + " " + out, d / "err");
    EXPECT_EQ(r.code, 0) << r.err;
}

#ifndef _WIN32
TEST(VocProgram, DashIsStandardOutput) {
    TempDir d;
    std::string pcm(3 << 20, '\0'); // larger than any pipe's buffer
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = char(i * 7);
    writeFile(d / "in.voc", header() + sound1(131, 0, pcm) + kEnd);
    const std::string in = (d / "in.voc").string();
    ASSERT_EQ(runProgram(kConverter, in + " " + (d / "file.wav").string(), d / "err").code, 0);

    const std::string program = (fs::path(VORLIX_BIN_DIR) / kConverter).string();
    // A death by signal gives -1, which no exit code can be, so it cannot be mistaken for a result
    // of the program.
    auto toStdout = [&](const std::string& args) {
        const std::string cmd = program + " " + args + " >" + (d / "stdout.wav").string() + " 2>" +
                                (d / "err").string();
        const int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    EXPECT_EQ(toStdout(in + " -"), 0);
    EXPECT_EQ(readFile(d / "err"), "");
    EXPECT_TRUE(readFile(d / "stdout.wav") == readFile(d / "file.wav"));
    // The dash must not be taken as a file name, which would leave a file called "-" in the
    // working folder.
    EXPECT_FALSE(fs::exists("-"));

    EXPECT_EQ(toStdout("--max-seconds 1 " + in + " -"), 3);
    // The sound is 8-bit mono at 8000 Hz, so one second is the first 8000 bytes.
    EXPECT_TRUE(readWav(d / "stdout.wav").data == pcm.substr(0, 8000));

    // A reader that stops early: a write error, not a death by signal.
    const std::string cmd = "(" + program + " " + in + " - 2>" + (d / "err").string() +
                            "; echo $? >" + (d / "code").string() + ") | head -c 10 >/dev/null";
    // The status of a pipeline is that of its last command, so this 0 comes from head. The
    // converter's own exit code was saved by the echo inside the brackets.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(readFile(d / "code"), "1\n");
    EXPECT_EQ(readFile(d / "err"), kCalled + ": standard output: cannot be written: Broken pipe\n");
}

TEST(VocProgram, RefusesATerminal) {
    // The tool may be missing on the machine that runs the tests; then the case is skipped, not
    // failed.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script is not installed";
    // A build chroot may have no /dev/pts, and then no terminal to give.
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    // Opening a terminal here tells a machine without one apart from a fault in the program, which
    // would otherwise look the same to the checks below.
    if (pty < 0) GTEST_SKIP() << "no terminal to be had: " << std::strerror(errno);
    ::close(pty);
    TempDir d;
    writeFile(d / "in.voc", header() + sound1(131, 0, u8({1, 2})) + kEnd);
    // script gives the program a terminal as its standard output.
    const std::string program = (fs::path(VORLIX_BIN_DIR) / kConverter).string();
    const std::string cmd = "script -qec '" + program + " " + (d / "in.voc").string() + " - 2>" +
                            (d / "err").string() + "' /dev/null >" + (d / "tty").string() +
                            " </dev/null";
    // The -e option of script hands on the exit code of the command it ran, so the 1 expected next
    // is the converter's. Its error output goes to a file inside the quoted command, away from the
    // terminal.
    const int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1);
    EXPECT_EQ(readFile(d / "err"),
              kCalled + ": standard output is a terminal; give a file name or redirect it\n");
    // No part of a WAV may have reached the terminal before the refusal.
    EXPECT_EQ(readFile(d / "tty").find("RIFF"), std::string::npos);
}
#endif

// ---- agreement with SoX on plain PCM ------------------------------------------------

bool haveSox() {
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

TEST(VocAgainstSox, PlainPcmAgreesSampleForSample) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TempDir d;
    // Lets SoX write the bare samples without a header, ready to compare with the data part of our
    // WAV. EXPECT is used because the lambda returns a value.
    auto soxRaw = [&](const fs::path& v) {
        const fs::path raw = d / "sox.raw";
        const std::string cmd = "sox " + v.string() + " -t raw " + raw.string() + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return readFile(raw);
    };
    // SoX's own 8-bit VOC.
    ASSERT_EQ(std::system(("sox -n -r 8000 -b 8 -e unsigned-integer " + (d / "a.voc").string() +
                           " synth 0.5 sine 440 2>/dev/null")
                              .c_str()),
              0);
    // 16-bit in both block kinds, built here: SoX's VOC writer gets the 16-bit block length wrong.
    std::string pcm16;
    // The mixing with i << 5 varies both bytes of a sample, so swapped or shifted bytes would not
    // go unseen. The mask keeps the low 16 bits.
    for (int i = 0; i < 5000; ++i)
        pcm16 += le16(static_cast<unsigned>((i * 7919) ^ (i << 5)) & 0xFFFF);
    writeFile(d / "b.voc", header(26, 0x0114) + sound9(11025, 16, 1, 4, pcm16) + kEnd);
    writeFile(d / "c.voc", header() + sound1(166, 4, pcm16) + kEnd);
    std::string pcm8;
    // An odd number of samples, so our WAV ends with a padding byte, which readWav() removes and
    // SoX's raw output does not have.
    for (int i = 0; i < 3001; ++i)
        pcm8 += char((i * 31) ^ (i >> 3));
    writeFile(d / "e.voc", header() + sound1(156, 0, pcm8) + kEnd);
    for (const char* name : {"a.voc", "b.voc", "c.voc", "e.voc"}) {
        SCOPED_TRACE(name);
        const Result<voc::Converted> r = voc::convertToWav(d / name, d / "ours.wav");
        ASSERT_TRUE(r.ok()) << r.error().message();
        Wav w = readWav(d / "ours.wav");
        const std::string theirs = soxRaw(d / name);
        // Two empty results would agree as well, so SoX must have produced a fair amount.
        EXPECT_GT(theirs.size(), 1000u);
        EXPECT_EQ(w.data.size(), theirs.size());
        EXPECT_TRUE(w.data == theirs);
    }
}

// Reading a sound stops with a code to branch on and names no file (the
// caller knows it): not a VOC, the file shorter than its range (as when it
// was cut while being read), and the system failing the read.
TEST(SoundReading, FailuresCarryACode) {
    TempDir d;
    writeFile(d / "in.voc", header() + sound1(0xA6, 0, u8({128, 130, 126})) + kEnd);
    writeFile(d / "song.mp3", "ID3\x03" + std::string(40, '\0'));
    // The RIFF header and "fmt " only: the walk goes on to the next header.
    writeFile(d / "head.wav", test::wav(1, 1, 11025, 8, u8({128})).substr(0, 36));
    // The variable voc does not hide the namespace: a name before :: is looked up among namespaces
    // and types alone, so voc::analyse still works below.
    InFile voc, mp3, head;
    ASSERT_TRUE(voc.open(d / "in.voc"));
    ASSERT_TRUE(mp3.open(d / "song.mp3"));
    ASSERT_TRUE(head.open(d / "head.wav"));

    struct Case {
        const char* what;
        InFile& file;
        // The length given to the analysis, which may be more than the file holds.
        std::uint64_t size;
        bool isVoc;
        ErrorCode code;
        std::string reason;
    };
    // The second case claims 100 bytes too many. The header is read, so isVoc is true, and the
    // failure comes with the first block at offset 26. The error's file name must stay empty in
    // both.
    const std::vector<Case> cases{
        {"not a VOC", mp3, mp3.size(), false, ErrorCode::BadData,
         "not a VOC file: it does not begin with \"Creative Voice File\""},
        {"cut under the reader", voc, voc.size() + 100, true, ErrorCode::ReadFailed,
         "cannot be read at offset 26: the file got shorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const voc::Info info = voc::analyse(c.file, 0, c.size);
        EXPECT_EQ(info.isVoc, c.isVoc);
        ASSERT_FALSE(info.status.ok());
        EXPECT_EQ(info.status.error().code, c.code);
        EXPECT_EQ(info.status.error().reason, c.reason);
        EXPECT_EQ(info.status.error().file, "");
    }
    // With its true size the same file reads without fault, so the failure above came from the
    // range and not from the contents.
    EXPECT_TRUE(voc::analyse(voc, 0, voc.size()).status.ok());

    // The reader itself: the pieces stop, and its status says why.
    FileRange cut(voc, 0, voc.size() + 100);
    voc::Reader rd(cut);
    // Opening reads the header, which is there, so the trouble begins only with the blocks.
    ASSERT_TRUE(rd.open().ok());
    voc::Piece p;
    // A false from next() also marks the ordinary end of a sound, so readStatus() has to be asked
    // to tell the two apart.
    EXPECT_FALSE(rd.next(p));
    ASSERT_FALSE(rd.readStatus().ok());
    EXPECT_EQ(rd.readStatus().error().code, ErrorCode::ReadFailed);

    // The chunk walk: the end of the range is no failure, a missing header is.
    FileRange whole(head, 0, head.size());
    // The 36 bytes are the 12 of the RIFF header and the 24 of the format chunk. The range ends
    // where the next chunk would begin, so the walk succeeds with data left empty.
    auto found = wav::findChunks(whole);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found->fmt && !found->data);
    // Asking for a chunk exactly at the end is a success without a value, not an error.
    auto past = wav::chunkAt(whole, head.size());
    ASSERT_TRUE(past.ok());
    EXPECT_FALSE(*past);
    FileRange longer(head, 0, head.size() + 100);
    // Now the range claims bytes after offset 36 that the file does not have, so both calls must
    // fail where they succeeded before.
    const auto walked = wav::findChunks(longer);
    const auto header = wav::chunkAt(longer, head.size());
    // A call that wrongly succeeded gives a null pointer here, which the first check in the loop
    // reports before the error is used.
    for (const Error* e :
         {walked.ok() ? nullptr : &walked.error(), header.ok() ? nullptr : &header.error()}) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->code, ErrorCode::ReadFailed);
        EXPECT_EQ(e->reason, "cannot be read");
    }

#ifndef _WIN32
    // The system refuses the read (as the kernel does for unmapped memory).
    InFile mem;
    ASSERT_TRUE(mem.open("/proc/self/mem"));
    // The length is given by hand, and offset 0 stands for address 0, which is not mapped. Not
    // even the signature can be read, so isVoc stays false.
    const voc::Info refused = voc::analyse(mem, 0, 100);
    ASSERT_FALSE(refused.status.ok());
    EXPECT_FALSE(refused.isVoc);
    EXPECT_EQ(refused.status.error().code, ErrorCode::ReadFailed);
    EXPECT_EQ(refused.status.error().reason, "cannot be read");
#endif
}

// A decoder names the file and keeps the reading's code.
TEST(SoundReading, DecoderNamesTheFile) {
    TempDir d;
    // The header's block offset of 20 points back into the header itself, which makes the contents
    // bad although the file can be read.
    writeFile(d / "in.voc", std::string("Creative Voice File\x1A") + le16(20) + le16(0x010A) +
                                le16(0x1129) + kEnd);
    auto r = openDecoder(d / "in.voc");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().reason.find("points inside the 26-byte header"), std::string::npos)
        << r.error().reason;
    // The reader leaves the file name empty, so the decoder has to fill it in while passing the
    // code on unchanged.
    EXPECT_EQ(r.error().file, fromPath(d / "in.voc"));
    EXPECT_EQ(r.error().code, ErrorCode::BadData);
}

} // namespace

// The converter's buffers sit half a page off the file offset's place in
// its page, and carry what they keep when moved.
TEST(PlacedBuffer, StartsHalfAPageOffTheFileOffset) {
    PlacedBuffer b(64 * 1024);
    std::uint8_t* first = b.placeFor(0);
    // Written once, before the loop. Each later call asks for two bytes to be kept, so the letters
    // must survive all the moves in turn.
    first[0] = 'a';
    first[1] = 'b';
    for (std::uint64_t offset :
         {0ull, 1ull, 12ull, 44ull, 2047ull, 2048ull, 4095ull, 4096ull + 31, (1ull << 33) + 7}) {
        SCOPED_TRACE(offset);
        const std::uint8_t* p = b.placeFor(offset, 2);
        // Only the offset's place in its page matters. Offset 44 asks for an address 2092 into a
        // page, 2048 wraps round to 0, and 2^33 + 7, which does not fit in 32 bits, gives 2055.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096, (offset + 2048) % 4096);
        // data() must follow the move, or a caller would go on using the place from before.
        EXPECT_EQ(p, b.data());
        EXPECT_EQ(p[0], 'a');
        EXPECT_EQ(p[1], 'b');
    }
}
