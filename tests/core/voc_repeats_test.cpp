// Repeats are counted, not walked: the analysis and the game check must come
// to what walking every round gives, at a cost bounded by the file's blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileio.h"
#include "rts/reader.h"
#include "sound/sound_check.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound_files.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;

namespace {

// The blocks of a VOC's chain, each once, up to the end of the file.
std::uint64_t blocksIn(const std::string& v) {
    // This is the yardstick for the cost limits below: it counts the blocks stored in the file,
    // however often a repeat plays them. A terminator counts as a block, and so does one that the
    // end of the file cuts off.
    std::uint64_t n = 0;
    for (std::size_t at = 26; at < v.size(); ++n) {
        // A terminator ends the walk before any length is looked at. When fewer than four bytes
        // are left they count as one last block, which keeps v[at + 3] inside the string.
        if (v[at] == 0 || at + 4 > v.size()) return n + 1;
        // The length is 24 bits, low byte first, and leaves out the four header bytes. The casts
        // keep bytes from 0x80 up from turning negative: 0xB0 0x04 0x00 is 1200, so the step is
        // 1204.
        at += 4 + (static_cast<unsigned char>(v[at + 1]) |
                   static_cast<unsigned char>(v[at + 2]) << 8 |
                   static_cast<unsigned char>(v[at + 3]) << 16);
    }
    return n;
}

std::string markers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += marker(static_cast<unsigned>(i));
    return s;
}

struct Shape {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores alone.
    const char* name;
    std::string voc;
};
std::ostream& operator<<(std::ostream& o, const Shape& s) {
    return o << s.name;
}

std::vector<Shape> shapes() {
    const std::string h = header();
    std::string manyCodecs;
    // Forty-eight blocks, no two with the same codec number, so warnings that name the codec
    // cannot be merged into one.
    for (unsigned c = 0x10; c < 0x40; ++c)
        manyCodecs += sound9(8000, 8, 1, c, "ab");
    return {
        {"same_every_round",
         h + repeat(0xFFFE) + sound1(131, 0, u8({1, 2, 3})) + repeatEnd() + kEnd},
        // A stereo frame split across the body's end: the rounds alternate.
        {"frame_split_across_rounds", h + sound9(8000, 8, 2, 0, u8({1, 2, 3})) + repeat(0xFFFE) +
                                          continuation(u8({4, 5, 6})) + repeatEnd() + kEnd},
        // The first round's continuation carries on from the block before the repeat, later ones
        // from the body.
        {"first_round_differs", h + sound1(131, 0, u8({1})) + repeat(5000) + continuation(u8({2})) +
                                    sound9(8000, 16, 2, 4, s16({1, 2, 3})) + repeatEnd() + kEnd},
        {"extended_block_taken_by_next_round", h + repeat(3000) + sound1(131, 0, u8({1, 2, 3})) +
                                                   extended(65536 - 5000, 0, 1) + repeatEnd() +
                                                   kEnd},
        {"adpcm_reference_in_first_continuation", h + sound1(131, 1, "") + repeat(4000) +
                                                      continuation(u8({0x80, 0x33, 0x71})) +
                                                      repeatEnd() + kEnd},
        {"warnings_each_round", h + sound1(131, 0, u8({1})) + repeat(2000) + block(0x42, "x") +
                                    repeat(1) + sound9(8000, 8, 1, 5, "ab") + silence(3, 131) +
                                    sound1(156, 0, u8({4})) + repeatEnd() + repeatEnd() + kEnd},
        {"more_warning_kinds_than_kept",
         h + repeat(1000) + manyCodecs + sound1(131, 0, u8({1})) + repeatEnd() + kEnd},
        {"silence_before_any_sound",
         h + repeat(3000) + silence(9, 131) + repeatEnd() + sound1(131, 0, u8({1})) + kEnd},
        {"two_repeats", h + repeat(100) + sound1(131, 0, u8({1})) + repeatEnd() + marker(1) +
                            repeat(0xFFFE) + continuation(u8({2, 3})) + repeatEnd() + kEnd},
        // Past the reader's limit of revisits, this repeat and the next stop after their round.
        {"stops_after_too_many_visits", h + repeat(0xFFFE) + sound1(131, 0, u8({1})) +
                                            markers(300) + repeatEnd() + repeat(7) +
                                            sound1(131, 0, u8({2})) + repeatEnd() + kEnd},
        {"endless_plays_once", h + repeat(0xFFFF) + sound1(131, 0, u8({1})) + repeatEnd() + kEnd},
        {"cut_short_repeat_end",
         h + repeat(50) + sound1(131, 0, u8({1, 2})) + char(7) + le24(5) + "ab"},
        {"no_terminator", h + repeat(60000) + sound1(131, 0, u8({1})) + markers(2) + repeatEnd()},
    };
}

class VocRepeats : public testing::TestWithParam<Shape> {};

// Compares three readings of one file: the analysis that counts rounds, the converter that plays
// them out, and, where the cost allows, the analysis told to walk.
TEST_P(VocRepeats, CountedAsWalkedAtBoundedCost) {
    const std::string& v = GetParam().voc;
    TempDir d;
    writeFile(d / "in.voc", v);
    InFile f;
    ASSERT_TRUE(f.open(d / "in.voc"));
    const std::uint64_t blocks = blocksIn(v);

    const voc::Info counted = voc::analyse(f, 0, f.size());
    ASSERT_TRUE(counted.isVoc);
    // The allowance grows with the file and not with the rounds. The first shape stores 4 blocks,
    // so 24 reads are allowed, while walking its 65535 rounds of two blocks would take 131070.
    EXPECT_LE(counted.blocksRead, 6 * blocks) << "of " << blocks << " blocks";
    const SoundCheck c = checkSound(f, 0, f.size());
    EXPECT_LE(c.blocksRead, 12 * blocks) << "of " << blocks << " blocks";

    // The converter walks every round for real; its warnings begin with the reader's.
    const Result<voc::Converted> r = voc::convertToWav(d / "in.voc", d / "out.wav");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->frames, counted.frames);
    // This has to stop the test on failure: the next comparison steps counted.warnings.size()
    // places into the converter's list and would run past its end if that list were shorter.
    ASSERT_GE(r->warnings.size(), counted.warnings.size());
    EXPECT_EQ(std::vector(r->warnings.begin(), r->warnings.begin() + counted.warnings.size()),
              counted.warnings);

    // Walked again unless that takes millions of visits (the limit's case,
    // which the converter has just walked).
    std::uint64_t visits = counted.unknownBlocks;
    // The block counts include the repeated rounds, so their sum tells what a walk would cost. The
    // shape without a terminator has 60001 rounds of 4 blocks, about 240000 visits, and is still
    // walked.
    for (auto n : counted.blockCounts)
        visits += n;
    if (visits > 1000000) return;
    const voc::Info walked = voc::analyse(f, 0, f.size(), voc::Repeats::Walked);
    EXPECT_EQ(counted.status.ok(), walked.status.ok());
    // An error can be asked for only where there is one; if just one of the two failed, the line
    // above has already reported it.
    if (!counted.status && !walked.status) {
        EXPECT_EQ(counted.status.error().message(), walked.status.error().message());
    }
    EXPECT_EQ(counted.hasSound, walked.hasSound);
    EXPECT_EQ(counted.first, walked.first);
    EXPECT_EQ(counted.frames, walked.frames);
    EXPECT_EQ(counted.seconds, walked.seconds);
    EXPECT_EQ(counted.terminator, walked.terminator);
    EXPECT_EQ(counted.truncated, walked.truncated);
    EXPECT_EQ(counted.blockCounts, walked.blockCounts);
    EXPECT_EQ(counted.unknownBlocks, walked.unknownBlocks);
    EXPECT_EQ(counted.codecs, walked.codecs);
    EXPECT_EQ(counted.warnings, walked.warnings);
    // The verdicts and notes must match too. The blocks read are left out of the comparison, since
    // that is where the two ways are meant to differ.
    const SoundCheck w = checkSound(f, 0, f.size(), voc::Repeats::Walked);
    EXPECT_EQ(c.coding, w.coding);
    EXPECT_EQ(c.seconds, w.seconds);
    EXPECT_EQ(c.original.reason, w.original.reason);
    EXPECT_EQ(c.ports.reason, w.ports.reason);
    EXPECT_EQ(c.notes, w.notes);
}

INSTANTIATE_TEST_SUITE_P(Table, VocRepeats, testing::ValuesIn(shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

// A bank of ten looping sounds, about 18 KB, as the window checks it on opening.
TEST(VocRepeats, BankOfLoopingSoundsIsCheckedAtBoundedCost) {
    std::string data;
    std::vector<RawEntry> entries = {RawEntry{0, 0, ""}}; // entry 0 is never played
    std::uint64_t blocks = 0;
    for (int i = 0; i < 10; ++i) {
        // Each sound stores 105 blocks: the sound, the repeat, the continuation, 100 markers, the
        // repeat's end and the terminator. The fill byte changes with i, so no two sounds are
        // alike.
        const std::string v = header() + sound1(131, 0, std::string(1200, char(0x80 + i))) +
                              repeat(0xFFFE) + continuation(std::string(40, '\x81')) +
                              markers(100) + repeatEnd() + kEnd;
        // The entry's offset is 12 plus the bytes gathered so far, so it must be taken before this
        // sound is appended to data.
        entries.push_back(RawEntry{static_cast<std::uint32_t>(12 + data.size()),
                                   static_cast<std::uint32_t>(v.size()),
                                   "LOOP" + std::to_string(i)});
        data += v;
        blocks += blocksIn(v);
    }
    ASSERT_GT(data.size(), 17000u);
    TempDir d;
    writeFile(d / "b.rts", buildBank(entries, data));
    InFile in;
    ASSERT_TRUE(in.open(d / "b.rts"));
    DirectoryResult dir = readDirectory(in, "b.rts");
    ASSERT_TRUE(dir.status);
    std::uint64_t work = 0;
    for (const auto& e : checkBank(in, dir.directory)) {
        // The length expected is 2622600 samples, or 327.825 seconds. The factor 40.0 makes the
        // sum floating point; in whole numbers the division would give 327.
        EXPECT_TRUE(e.sound.original.plays) << e.sound.original.reason;
        // 1200 + 40 * 65535 samples at 8000 Hz: every round counted.
        EXPECT_DOUBLE_EQ(e.sound.seconds, (1200 + 40.0 * 65535) / 8000);
        work += e.sound.blocksRead;
    }
    // The limit holds for the bank as a whole: 1050 blocks allow 12600 reads, where walking a
    // single sound would take over six million.
    EXPECT_LE(work, 12 * blocks) << "of " << blocks << " blocks";
}

} // namespace
