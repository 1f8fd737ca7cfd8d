// Inputs the fuzz targets found faults with, kept so the faults stay fixed.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/fileio.h"
#include "base/text.h"
#include "rts/writer.h"
#include "sound/voc.h"
#include "sound/voc2wav.h"
#include "sound_files.h"

using namespace vorlix;

// Asking for zero characters read one element past the character table.
TEST(FuzzRegression, ZeroLastCharsIsTheWholeOrNothing) {
    for (std::string s : {"", "a", "Ding.wav",
                          "\xC3\x9C"
                          "ber",
                          "\xFF\xFE"}) {
        EXPECT_EQ(dropLastChars(s, 0), s);
        EXPECT_EQ(lastChars(s, 0), "");
    }
}

// A NUL in a file name went into the entry name, which the reader then cuts
// short (trailing NULs) or cannot extract (a NUL inside).
TEST(FuzzRegression, EntryNamesNeverHoldNul) {
    EXPECT_EQ(entryStem(std::string("n\0l.wav", 7)), "n_l_____");
    EXPECT_EQ(entryStem(std::string("ABCDEFG\0.wav", 12)), "ABCDEFG_");
    std::array<std::string, kSounds> files;
    files.fill(std::string("\0\0.voc", 6));
    const auto names = deriveEntryNames(files);
    EXPECT_EQ(names[0], "________");
    EXPECT_EQ(names[1], "_______1");
    for (const auto& n : names)
        EXPECT_EQ(n.find('\0'), std::string::npos) << n;
}

// Silence alone, repeated past the size limit, was cut at the limit without
// the warning that says the rest is left out.
TEST(FuzzRegression, SilenceCutAtTheLimitIsReported) {
    test::TempDir dir;
    test::writeFile(dir / "in.voc", test::header() + test::repeat(9) + test::silence(999, 0x9C) +
                                        test::repeatEnd() + test::kEnd);
    voc::ConvertOptions opt;
    opt.maxDataBytes = 4000; // ten rounds of 1000 frames would be 10000 bytes
    const Result<voc::Converted> r = voc::convertToWav(dir / "in.voc", dir / "out.wav", opt);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->frames, 4000u);
    bool reported = false;
    for (const auto& w : r->warnings)
        reported = reported || w.find("the rest is left out") != std::string::npos;
    EXPECT_TRUE(reported) << testing::PrintToString(r->warnings);
}

// An ADPCM block whose data all come in a continuation block: the reference
// byte is the continuation's first, so three bytes give 1 + 2 * 2 samples.
// The analysis counted a sixth.
TEST(FuzzRegression, AnalysisCountsTheReferenceByteInAContinuation) {
    test::TempDir dir;
    test::writeFile(dir / "in.voc", test::header() + test::sound1(0x9C, voc::kAdpcm4, "") +
                                        test::continuation(test::u8({0x80, 0x12, 0x34})) +
                                        test::kEnd);
    const Result<voc::Converted> r = voc::convertToWav(dir / "in.voc", dir / "out.wav");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->frames, 5u);
    InFile in;
    ASSERT_TRUE(in.open(dir / "in.voc"));
    EXPECT_EQ(voc::analyse(in, 0, in.size()).frames, r->frames);
}
