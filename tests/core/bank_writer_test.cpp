/*
 * Checks a sound bank's way to disk: file names become eight-character entry names, the bytes are
 * laid out, and the target is replaced or refused. The writeBank tests make ten sound files in a
 * fresh TempDir with tenSounds, then look at the bytes written, at what the reader makes of them,
 * or at what is left in the folder. A returned status is true on success and otherwise carries the
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/fileio.h"
#include "base/text.h"
#include "order/bank_report.h"
#include "rts/reader.h"
#include "rts/writer.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// Puts the given names in front and fills up with differing filler names, which cause no
// duplicates of their own. The list may hold at most kSounds names.
std::array<std::string, kSounds> names(std::initializer_list<std::string> first) {
    std::array<std::string, kSounds> a;
    int i = 0;
    for (const auto& n : first)
        a[i++] = n;
    for (; i < kSounds; ++i)
        a[i] = "filler" + std::to_string(i) + ".wav";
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
TEST_P(EntryStem, CutsFillsAndKeepsBlanks) {
    EXPECT_EQ(entryStem(GetParam().file), GetParam().stem);
}
// Each name loses its extension, is cut to eight characters and filled up with underscores; blanks
// in it stay. A UTF-8 letter counts once and becomes one byte, é as E9 and the euro sign as 80
// hex, while the two Japanese characters leave nothing but underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryStem,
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
    // Names 0 and 3 both cut to Explosio. The first keeps its stem, the later one gives up its
    // last character for its own position, 3.
    auto a = deriveEntryNames(names({"Explosion01.wav", "x.wav", "y.wav", "Explosion02.wav"}));
    EXPECT_EQ(a[0], "Explosio");
    EXPECT_EQ(a[3], "Explosi3");

    auto b = deriveEntryNames(names({"Explosion01.wav", "Explosion02.wav", "Explosion03.wav"}));
    EXPECT_EQ(b[0], "Explosio");
    EXPECT_EQ(b[1], "Explosi1");
    EXPECT_EQ(b[2], "Explosi2");

    // Names are compared with case: Explosio and explosio count as different, so neither gets a
    // digit.
    auto c = deriveEntryNames(names({"Explosion1.wav", "explosion2.wav"}));
    EXPECT_EQ(c[0], "Explosio");
    EXPECT_EQ(c[1], "explosio");

    // The scan never starts over, so names can still repeat.
    auto d = deriveEntryNames(names({"AAAAAAAA.wav", "AAAAAAA2.wav", "AAAAAAAAB.wav"}));
    // Name 2 equals name 0 and becomes AAAAAAA2, which name 1 already has. The scan is past name 1
    // by then, so the repeat stays.
    EXPECT_EQ(d[0], "AAAAAAAA");
    EXPECT_EQ(d[1], "AAAAAAA2");
    EXPECT_EQ(d[2], "AAAAAAA2");
}

// The suffix is matched without regard to case but needs its dot: MyCool.RTS stays as it is, a
// bare rts becomes rts.rts. An accented letter, as in .rés, is no match.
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
    ASSERT_TRUE(writeBank(tmp / "out.rts", sounds));

    // The header takes 12 bytes: the mark, the number of directory entries (ten sounds and two
    // markers) and the directory's offset. The sounds add up to 10 + 20 + ... + 100 = 550 bytes,
    // so the directory starts at 12 + 550 = 562.
    std::string expect = "IWAD" + le32(12) + le32(562);
    for (int i = 0; i < kSounds; ++i)
        expect += std::string(10 * (i + 1), static_cast<char>('a' + i));
    expect += le32(0) + le32(0) + "REMOSTRT";
    // Each offset is the one before plus that sound's size, starting right behind the header: 12 +
    // 10 = 22, 22 + 20 = 42, up to 462 + 100 = 562.
    const std::uint32_t offsets[] = {12, 22, 42, 72, 112, 162, 222, 292, 372, 462};
    for (int i = 0; i < kSounds; ++i)
        expect += le32(offsets[i]) + le32(10 * (i + 1)) + "SOUND00" + std::to_string(i);
    expect += le32(0) + le32(0) + "REMOSTOP";
    // 562 bytes of header and sounds plus 12 entries of 16 bytes each, 192, make 754.
    ASSERT_EQ(expect.size(), 754u);
    EXPECT_EQ(readFile(tmp / "out.rts"), expect);
}

TEST(WriteBank, RoundTripsThroughTheReader) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    // A sound with a RIFF and WAVE head must come back as .wav although its source is named .voc:
    // extraction goes by content.
    writeFile(sounds[4].path, "RIFF....WAVE");
    ASSERT_TRUE(writeBank(tmp / "out.rts", sounds));
    fs::create_directory(tmp / "x");
    auto r = extractBank(tmp / "out.rts", tmp / "x");
    ASSERT_TRUE(r.status);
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
    ASSERT_TRUE(writeBank(tmp / "out.rts", sounds));
    std::string bank = readFile(tmp / "out.rts");
    // The header plus the 450 bytes of the first nine sounds, 10 + ... + 90.
    const std::size_t dir = 12 + 450;
    EXPECT_EQ(bank.substr(8, 4), le32(dir));
    // entry 10 (sound 9): offset = directory offset, size 0
    EXPECT_EQ(bank.substr(dir + 16 * 10, 8), le32(dir) + le32(0));
    fs::create_directory(tmp / "x");
    // Extraction writes no file for the empty entry, so nine of the ten come out.
    EXPECT_EQ(extractBank(tmp / "out.rts", tmp / "x").written.size(), 9u);
}

TEST(WriteBank, FailureLeavesAnExistingBankAndNoPartialFile) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(tmp / "out.rts", "precious");
    fs::remove(sounds[7].path);
    auto err = writeBank(tmp / "out.rts", sounds);
    ASSERT_FALSE(err);
    EXPECT_NE(err.error().message().find("s7.voc"), std::string::npos);
    EXPECT_EQ(readFile(tmp / "out.rts"), "precious");
    int count = 0;
    for (auto& e : fs::directory_iterator(tmp.path()))
        count += e.path().extension() == ".part";
    EXPECT_EQ(count, 0);
}

// The reader refuses a directory entry at 2^31 - 1 or beyond: the writer
// accepts exactly the banks whose last entry starts below that.
TEST(WriteBank, AcceptsExactlyTheBanksThatOpenAgain) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    // The last sound sparse, filling up to the limit.
    std::uint64_t others = 0;
    for (int i = 0; i < kSounds - 1; ++i)
        others += fs::file_size(sounds[i].path);
    // The first nine sounds hold 450 bytes, so rest is 2147483458 - 450 = 2147483008. With that
    // total the directory starts at 2147483470 and its last entry, 11 * 16 = 176 bytes on, at
    // 2147483646, one below 2^31 - 1.
    const std::uint64_t rest = static_cast<std::uint64_t>(kMaxTotalSoundBytes) - others;
    fs::resize_file(sounds[9].path, rest + 1);
    const fs::path out = tmp / "big.rts";
    auto err = writeBank(out, sounds);
    ASSERT_FALSE(err);
    EXPECT_NE(err.error().reason.find("hold 2147483459 bytes"), std::string::npos)
        << err.error().reason;
    EXPECT_NE(err.error().reason.find("at most 2147483458"), std::string::npos)
        << err.error().reason;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        files += e.path().extension() != ".voc";
    EXPECT_EQ(files, 0u) << "nothing may be written";

    fs::resize_file(sounds[9].path, rest);
    err = writeBank(out, sounds);
    ASSERT_TRUE(err) << err.error().message();
    InFile in;
    ASSERT_TRUE(in.open(out));
    DirectoryResult d = readDirectory(in, "big.rts");
    ASSERT_TRUE(d.status) << d.status.error().message();
    ASSERT_EQ(d.directory.sounds.size(), 10u);
    EXPECT_EQ(d.directory.sounds[9].size, static_cast<std::int32_t>(rest));
    EXPECT_EQ(kindOfEntry(in, d.directory.sounds[9]), SoundKind::Voc);
    // Closed before the removal, since Windows does not normally delete a file that is open.
    in.close();
    fs::remove(out); // two gigabytes
}

TEST(WriteBank, ReplacesAnExistingFileWithoutAsking) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    writeFile(tmp / "out.rts", "old");
    ASSERT_TRUE(writeBank(tmp / "out.rts", sounds));
    EXPECT_EQ(fs::file_size(tmp / "out.rts"), 754u);
}

// A bank the user could not write over is refused before anything is written
// (root is stopped by the read-only mark too); a replaced one keeps its mode.
TEST(WriteBank, RefusesAReadOnlyBankAndKeepsTheModeOfAReplacedOne) {
    struct Case {
        fs::perms mode;
        bool replaced;
    };
    using P = fs::perms;
    const Case cases[] = {
        {P::owner_read | P::group_read | P::others_read, false},
        {P::owner_read, false},
        {P::owner_read | P::owner_write, true},
        {P::owner_read | P::owner_write | P::group_read | P::group_write | P::others_read |
             P::others_write,
         true},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        auto sounds = tenSounds(tmp);
        const fs::path out = tmp / "old.rts";
        writeFile(out, "the old bank");
        // Set after the content is written, as a read-only mode could stop writeFile itself.
        fs::permissions(out, c.mode);
        auto err = writeBank(out, sounds);
        const auto kept = fs::status(out).permissions();
        if (c.replaced) {
            EXPECT_TRUE(err) << err.error().message();
            EXPECT_EQ(fs::file_size(out), 754u);
#ifndef _WIN32
            EXPECT_EQ(kept, c.mode) << static_cast<unsigned>(kept);
#endif
        } else {
            ASSERT_FALSE(err) << static_cast<unsigned>(c.mode);
            EXPECT_EQ(err.error().reason, "cannot be replaced: it is read-only");
            EXPECT_EQ(readFile(out), "the old bank");
        }
        std::size_t files = 0;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            files += e.path().extension() != ".voc";
        EXPECT_EQ(files, 1u) << "only the bank";
        // Makes the file writable again, so that the folder can be cleared where a read-only file
        // resists deletion.
        fs::permissions(out, P::owner_all);
    }
}

TEST(WriteBank, RefusesAFolderOrPipeUnderTheBanksName) {
    TempDir tmp;
    auto sounds = tenSounds(tmp);
    fs::create_directory(tmp / "dir.rts");
    auto err = writeBank(tmp / "dir.rts", sounds);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().reason, "cannot be replaced: it is a folder");
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((tmp / "pipe.rts").c_str(), 0644), 0);
    // Opening a pipe for writing can block until somebody reads from it, so the kind of file has
    // to be found out first. The pipe must still be there afterwards.
    err = writeBank(tmp / "pipe.rts", sounds);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().reason, "cannot be replaced: it is a named pipe, not a regular file");
    EXPECT_TRUE(fs::is_fifo(tmp / "pipe.rts"));
#endif
}

// Where file names ignore case the report shows the bank's name in capitals. Elsewhere the
// spelling must stay, since MyCool.rts and MYCOOL.RTS can be two files.
TEST(SavedReport, NamesTheFileAndFolder) {
    if (kCaseInsensitiveFileSystem)
        EXPECT_EQ(savedReport("MyCool.rts", "C:\\SOUNDS"),
                  "Finished Saving MYCOOL.RTS!  This file was saved in C:\\SOUNDS");
    else
        EXPECT_EQ(savedReport("MyCool.rts", "/home/me/Sounds"),
                  "Finished Saving MyCool.rts!  This file was saved in /home/me/Sounds");
}
