#include <gtest/gtest.h>

#include <filesystem>

#include "rts/reader.h"
#include "rts/text.h"
#include "rts/writer.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

std::array<std::string, kSounds> names(std::initializer_list<std::string> first) {
    std::array<std::string, kSounds> a;
    int i = 0;
    for (const auto& n : first) a[i++] = n;
    for (; i < kSounds; ++i) a[i] = "filler" + std::to_string(i) + ".wav";
    return a;
}

// Ten sounds of sizes 10, 20, ..., 100 bytes, each filled with its own letter.
std::array<BankSound, kSounds> tenSounds(const TempDir& tmp) {
    std::array<BankSound, kSounds> s;
    for (int i = 0; i < kSounds; ++i) {
        fs::path p = tmp / ("s" + std::to_string(i) + ".voc");
        writeFile(p, std::string(10 * (i + 1), static_cast<char>('a' + i)));
        s[i] = BankSound{p, "SOUND00" + std::to_string(i)};
    }
    return s;
}

} // namespace

struct StemCase {
    std::string file;
    std::string stem;
};
class EntryStem : public testing::TestWithParam<StemCase> {};
TEST_P(EntryStem, CutsFillsAndKeepsBlanks) { EXPECT_EQ(entryStem(GetParam().file), GetParam().stem); }
INSTANTIATE_TEST_SUITE_P(Table, EntryStem,
                         testing::Values(StemCase{"BOOM.WAV", "BOOM____"}, StemCase{"Explosion01.voc", "Explosio"},
                                         StemCase{"a.wav", "a_______"}, StemCase{".wav", "________"},
                                         StemCase{"HELLO   .wav", "HELLO   "}, StemCase{"ab", "________"},
                                         StemCase{"", "________"}, StemCase{"caf\xC3\xA9.wav", "caf\xE9____"},
                                         StemCase{"\xE2\x82\xAC.voc", "\x80_______"},
                                         StemCase{"\xE6\x97\xA5\xE6\x9C\xAC.wav", "________"},
                                         StemCase{"\xC3\xA9t\xC3\xA9.wav", "\xE9t\xE9_____"},
                                         // What Windows cannot name a file: a bank must open again.
                                         StemCase{"a:b|c.wav", "a_b_c___"}, StemCase{"tab\tx?.voc", "tab_x___"},
                                         StemCase{"q\"<>*.wav", "q_______"}));

TEST(DeriveEntryNames, DuplicatesTakeTheirPositionDigitScanningForwardOnly) {
    auto a = deriveEntryNames(names({"Explosion01.wav", "x.wav", "y.wav", "Explosion02.wav"}));
    EXPECT_EQ(a[0], "Explosio");
    EXPECT_EQ(a[3], "Explosi3");

    auto b = deriveEntryNames(names({"Explosion01.wav", "Explosion02.wav", "Explosion03.wav"}));
    EXPECT_EQ(b[0], "Explosio");
    EXPECT_EQ(b[1], "Explosi1");
    EXPECT_EQ(b[2], "Explosi2");

    auto c = deriveEntryNames(names({"Explosion1.wav", "explosion2.wav"}));
    EXPECT_EQ(c[0], "Explosio");
    EXPECT_EQ(c[1], "explosio");

    // The scan never starts over, so names can still repeat.
    auto d = deriveEntryNames(names({"AAAAAAAA.wav", "AAAAAAA2.wav", "AAAAAAAAB.wav"}));
    EXPECT_EQ(d[0], "AAAAAAAA");
    EXPECT_EQ(d[1], "AAAAAAA2");
    EXPECT_EQ(d[2], "AAAAAAA2");
}

TEST(WithRtsSuffix, AddsOnlyWhenMissing) {
    EXPECT_EQ(withRtsSuffix("MyCool"), "MyCool.rts");
    EXPECT_EQ(withRtsSuffix("MyCool.RTS"), "MyCool.RTS");
    EXPECT_EQ(withRtsSuffix("mycool.Rts"), "mycool.Rts");
    EXPECT_EQ(withRtsSuffix(""), ".rts");
    EXPECT_EQ(withRtsSuffix("rts"), "rts.rts");
    EXPECT_EQ(withRtsSuffix("x.r\xC3\xA9s"), "x.r\xC3\xA9s.rts");
}

TEST(WriteBank, WritesTheWorkedExampleByteForByte) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    ASSERT_FALSE(writeBank(tmp / "out.rts", sounds));

    std::string expect = "IWAD" + le32(12) + le32(562);
    for (int i = 0; i < kSounds; ++i) expect += std::string(10 * (i + 1), static_cast<char>('a' + i));
    expect += le32(0) + le32(0) + "REMOSTRT";
    const std::uint32_t offsets[] = {12, 22, 42, 72, 112, 162, 222, 292, 372, 462};
    for (int i = 0; i < kSounds; ++i)
        expect += le32(offsets[i]) + le32(10 * (i + 1)) + "SOUND00" + std::to_string(i);
    expect += le32(0) + le32(0) + "REMOSTOP";
    ASSERT_EQ(expect.size(), 754u);
    EXPECT_EQ(readFile(tmp / "out.rts"), expect);
}

TEST(WriteBank, RoundTripsThroughTheReader) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(sounds[4].path, "RIFF....WAVE");
    ASSERT_FALSE(writeBank(tmp / "out.rts", sounds));
    fs::create_directory(tmp / "x");
    auto r = extractBank(tmp / "out.rts", tmp / "x");
    ASSERT_EQ(r.status, ReadStatus::Ok);
    ASSERT_EQ(r.written.size(), 10u);
    for (int i = 0; i < kSounds; ++i) {
        const char* ext = i == 4 ? ".wav" : ".voc";
        EXPECT_EQ(readFile(tmp / "x" / (sounds[i].entryName + ext)), readFile(sounds[i].path));
    }
}

TEST(WriteBank, ZeroByteSoundGivesEmptyEntryAtTheNextOffset) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(sounds[9].path, "");
    ASSERT_FALSE(writeBank(tmp / "out.rts", sounds));
    std::string bank = readFile(tmp / "out.rts");
    const std::size_t dir = 12 + 450;
    EXPECT_EQ(bank.substr(8, 4), le32(dir));
    // entry 10 (sound 9): offset = directory offset, size 0
    EXPECT_EQ(bank.substr(dir + 16 * 10, 8), le32(dir) + le32(0));
    fs::create_directory(tmp / "x");
    EXPECT_EQ(extractBank(tmp / "out.rts", tmp / "x").written.size(), 9u);
}

TEST(WriteBank, FailureLeavesAnExistingBankAndNoPartialFile) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(tmp / "out.rts", "precious");
    fs::remove(sounds[7].path);
    auto err = writeBank(tmp / "out.rts", sounds);
    ASSERT_TRUE(err);
    EXPECT_NE(err->message().find("s7.voc"), std::string::npos);
    EXPECT_EQ(readFile(tmp / "out.rts"), "precious");
    int count = 0;
    for (auto& e : fs::directory_iterator(tmp.path())) count += e.path().extension() == ".part";
    EXPECT_EQ(count, 0);
}

TEST(WriteBank, RefusesMoreThanABankCanAddressBeforeWritingAnything) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    // Sparse files: 10 x 214,748,364 bytes = 2^31 - 8 > 2^31 - 13.
    for (auto& s : sounds) {
        writeFile(s.path, "");
        fs::resize_file(s.path, 214748364);
    }
    auto err = writeBank(tmp / "big.rts", sounds);
    ASSERT_TRUE(err);
    EXPECT_NE(err->reason.find("at most 2147483635"), std::string::npos) << err->reason;
    EXPECT_FALSE(fs::exists(tmp / "big.rts"));
}

TEST(WriteBank, ReplacesAnExistingFileWithoutAsking) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(tmp / "out.rts", "old");
    ASSERT_FALSE(writeBank(tmp / "out.rts", sounds));
    EXPECT_EQ(fs::file_size(tmp / "out.rts"), 754u);
}

TEST(SavedReport, NamesTheFileAndFolder) {
    if (kCaseInsensitiveFileSystem)
        EXPECT_EQ(savedReport("MyCool.rts", "C:\\SOUNDS"),
                  "Finished Saving MYCOOL.RTS!  This file was saved in C:\\SOUNDS");
    else
        EXPECT_EQ(savedReport("MyCool.rts", "/home/me/Sounds"),
                  "Finished Saving MyCool.rts!  This file was saved in /home/me/Sounds");
}
