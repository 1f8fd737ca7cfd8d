/*
 * Checks how a bank is read and its sounds are extracted, from names and tables to damaged files.
 * Most tests build a bank in memory, let the fixture write it to a temporary folder and extract it
 * into a subfolder, then compare the status and the listing of that subfolder. The parameterised
 * suites feed in bytes that must be refused: files without the signature, and files that have it
 * but are broken further on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fileio.h"
#include "rts/reader.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// Sorted, because a directory iterator promises no order. Folders are listed too, and just the
// last part of each path is kept.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// tmp must stay the first member, as bank and out are built from it. The bank lies beside out, not
// in it, so a listing of out shows just what the extraction left there.
struct Fixture {
    TempDir tmp;
    fs::path bank = tmp / "bank.rts";
    fs::path out = tmp / "out";
    Fixture() { fs::create_directory(out); }
    ExtractResult extract(std::string_view bytes, EntryTables* t = nullptr) {
        writeFile(bank, bytes);
        return extractBank(bank, out, t);
    }
};

} // namespace

TEST(BankReader, NamesKeepBlanksAndUnderscoresAndPickKindFromRiff) {
    Fixture f;
    // data: "RIFF.." (6 bytes), "Cr" (2 bytes, shorter than four), "VOCDATA" (7 bytes)
    std::string data = "RIFFab"
                       "Cr"
                       "VOCDATA";
    // Offsets count from the start of the file, so the first data lie at 12, behind the header.
    // "Cr" is too short to hold RIFF and is still taken, as .voc.
    auto r = f.extract(buildBank({{0, 0, "REMOSTRT"},
                                  {12, 6, std::string("HELLO\0\0\0", 8)},
                                  {18, 2, "Ding____"},
                                  {20, 7, "x"},
                                  {0, 0, "REMOSTOP"}},
                                 data));
    ASSERT_TRUE(r.status) << r.status.error().message();
    EXPECT_EQ(filesIn(f.out),
              (std::vector<std::string>{"Ding____.voc", "HELLO   .wav", "x       .voc"}));
    EXPECT_EQ(readFile(f.out / "HELLO   .wav"), "RIFFab");
    EXPECT_EQ(readFile(f.out / "Ding____.voc"), "Cr");
    EXPECT_EQ(readFile(f.out / "x       .voc"), "VOCDATA");
}

TEST(BankReader, TablesHoldBlankFilledNamesOneBasedOffsetsAndSizes) {
    Fixture f;
    EntryTables t;
    t.names[3] = "OLDSLOT3";
    auto r = f.extract(buildBank({{12, 3, "AB"}, {15, 4, "LONGNAME"}}, "abcdefg"), &t);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.taken, 2);
    EXPECT_EQ(t.names[0], "AB      ");
    EXPECT_EQ(t.names[1], "LONGNAME");
    // The tables count bytes from 1: file offset 12 becomes 13, and 15 becomes 16.
    EXPECT_EQ(t.offsets[0], 13);
    EXPECT_EQ(t.offsets[1], 16);
    EXPECT_EQ(t.sizes[1], 4);
    EXPECT_EQ(t.names[3], "OLDSLOT3"); // later slots keep older values
}

TEST(BankReader, NulInsideNameStays) {
    TempDir tmp;
    writeFile(tmp / "b.rts", buildBank({{12, 2, std::string("AB\0CD\0\0\0", 8)}}, "xy"));
    InFile in;
    ASSERT_TRUE(in.open(tmp / "b.rts"));
    auto d = readDirectory(in, "b.rts");
    ASSERT_TRUE(d.status);
    ASSERT_EQ(d.directory.sounds.size(), 1u);
    // The NULs at the end are filling and go: of eight bytes three are dropped, and the one
    // between AB and CD stays.
    EXPECT_EQ(d.directory.sounds[0].name, std::string("AB\0CD", 5));
}

TEST(BankReader, SameNameSameKindKeepsLaterBytesDifferentKindGivesTwo) {
    Fixture f;
    // Two .voc and one .wav under one name: the second .voc replaces the first, and the .wav has a
    // file name of its own.
    auto r =
        f.extract(buildBank({{12, 4, "SAME"}, {16, 4, "SAME"}, {20, 4, "SAME"}}, "old!new!RIFF"));
    ASSERT_TRUE(r.status);
    EXPECT_EQ(filesIn(f.out), (std::vector<std::string>{"SAME    .voc", "SAME    .wav"}));
    EXPECT_EQ(readFile(f.out / "SAME    .voc"), "new!");
}

TEST(BankReader, EmptyEntriesAndMarkersAnywhereGiveNoFile) {
    Fixture f;
    // The stop marker comes first and the start marker fourth, so neither bounds the sounds. EMPTY
    // has an offset beyond the data, which does not matter at size 0.
    auto r = f.extract(buildBank(
        {{0, 0, "REMOSTOP"}, {12, 3, "ONE"}, {99, 0, "EMPTY"}, {0, 0, "REMOSTRT"}, {15, 3, "TWO"}},
        "aaabbb"));
    ASSERT_TRUE(r.status);
    EXPECT_EQ(filesIn(f.out), (std::vector<std::string>{"ONE     .voc", "TWO     .voc"}));
}

TEST(BankReader, CountZeroReadsAsNoSounds) {
    Fixture f;
    auto r = f.extract(buildBank({}, ""));
    EXPECT_TRUE(r.status);
    EXPECT_TRUE(filesIn(f.out).empty());
}

TEST(BankReader, EleventhNonEmptyEntryFailsBeforeAnyFileIsWritten) {
    Fixture f;
    std::vector<RawEntry> entries;
    for (int i = 0; i < 11; ++i)
        entries.push_back({static_cast<std::uint32_t>(12 + i), 1, "S" + std::to_string(i)});
    auto r = f.extract(buildBank(entries, "abcdefghijk"));
    EXPECT_FALSE(r.status);
    // Entries count from 0, so the eleventh is 10. The ten before it could be extracted, so the
    // empty folder shows that the count is checked before writing.
    EXPECT_EQ(r.status.error().entry, 10);
    EXPECT_NE(r.status.error().reason.find("eleventh"), std::string::npos);
    EXPECT_TRUE(filesIn(f.out).empty());
}

// A name no file may have gives its sound all the same, under the name two
// entries of one name give, with "_" for each character a file name cannot
// hold; the sounds after it follow, and nothing lands outside the folder.
TEST(BankReader, ANameNoFileMayHaveGivesItsSoundUnderItsPosition) {
    struct Case {
        std::string name, file;
    };
    // The name is filled to eight characters before the suffix: .._x gets four blanks, then one
    // more stands before (entry 1). A NUL inside the name becomes _ too.
    const Case cases[] = {
        {"..\\x", ".._x     (entry 1).voc"},
        {"../../x", ".._.._x  (entry 1).voc"},
        {"C:x", "C_x      (entry 1).voc"},
        {"a*b", "a_b      (entry 1).voc"},
        {"a?b", "a_b      (entry 1).voc"},
        {"a\"b", "a_b      (entry 1).voc"},
        {"a<b>", "a_b_     (entry 1).voc"},
        {"a|b", "a_b      (entry 1).voc"},
        {"tab\tx", "tab_x    (entry 1).voc"},
        {"/etc", "_etc     (entry 1).voc"},
        {std::string("AB\0CD", 5), "AB_CD    (entry 1).voc"},
    };
    for (const auto& c : cases) {
        Fixture f;
        auto r =
            f.extract(buildBank({{12, 2, "GOOD"}, {14, 2, c.name}, {16, 2, "LATER"}}, "aabbcc"));
        ASSERT_TRUE(r.status) << r.status.error().message();
        std::vector<std::string> expected{"GOOD    .voc", "LATER   .voc", c.file};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesIn(f.out), expected);
        EXPECT_EQ(readFile(f.out / c.file), "bb");
        ASSERT_EQ(r.written.size(), 3u);
        EXPECT_FALSE(r.written[1].unusableName.empty());
        EXPECT_TRUE(r.written[0].unusableName.empty());
        // The folder above out still holds the bank and out alone, so no name with .. in it put a
        // file there.
        EXPECT_EQ(filesIn(f.tmp.path()), (std::vector<std::string>{"bank.rts", "out"}));
    }
}

// Each sound is renamed into place when whole: what stood under its name is
// replaced, a link too (never written through), and no temporary file stays.
TEST(BankReader, ReplacesWhatIsThereWithoutFollowingLinksAndLeavesNoTemporary) {
    Fixture f;
    writeFile(f.tmp / "outside", "the user's own");
#ifdef _WIN32
    writeFile(f.out / "LINKED  .voc", "no links here");
#else
    // A write that followed this link would change "outside", which the last check would notice.
    fs::create_symlink(f.tmp / "outside", f.out / "LINKED  .voc");
#endif
    writeFile(f.out / "OLD     .voc", "an older sound");
    auto r = f.extract(buildBank({{12, 2, "LINKED"}, {14, 3, "OLD"}}, "aabbb"));
    ASSERT_TRUE(r.status) << r.status.error().message();
    EXPECT_EQ(filesIn(f.out), (std::vector<std::string>{"LINKED  .voc", "OLD     .voc"}));
    EXPECT_FALSE(fs::is_symlink(f.out / "LINKED  .voc"));
    EXPECT_EQ(readFile(f.out / "LINKED  .voc"), "aa");
    EXPECT_EQ(readFile(f.out / "OLD     .voc"), "bbb");
    EXPECT_EQ(readFile(f.tmp / "outside"), "the user's own");
}

TEST(BankReader, AFolderUnderASoundsNameIsRefusedAndNothingIsLeft) {
    Fixture f;
    fs::create_directory(f.out / "TAKEN   .voc");
    auto r = f.extract(buildBank({{12, 2, "FIRST"}, {14, 3, "TAKEN"}}, "aabbb"));
    EXPECT_FALSE(r.status);
    EXPECT_EQ(r.status.error().entry, 1);
    EXPECT_NE(r.status.error().reason.find("a folder has that name"), std::string::npos)
        << r.status.error().reason;
    // FIRST was written before entry 1 failed, and it stays; the listing also shows that no
    // temporary file is left beside it.
    EXPECT_EQ(filesIn(f.out), (std::vector<std::string>{"FIRST   .voc", "TAKEN   .voc"}));
    EXPECT_TRUE(fs::is_empty(f.out / "TAKEN   .voc"));
}

TEST(BankReader, WindowsCodePageBytesBecomeTheirCharacters) {
    Fixture f;
    auto r = f.extract(buildBank({{12, 1, "caf\xE9"}, {13, 1, "\x80uro"}}, "ab"));
    ASSERT_TRUE(r.status) << r.status.error().message();
    // Filling counts characters, not bytes: the first name has four and gets four blanks, though
    // its last letter takes two bytes in UTF-8.
    EXPECT_EQ(filesIn(f.out),
              (std::vector<std::string>{"caf\xC3\xA9    .voc", "\xE2\x82\xACuro    .voc"}));
}

struct NotRtsCase {
    std::string bytes;
};
class BankReaderNotRts : public testing::TestWithParam<NotRtsCase> {};

TEST_P(BankReaderNotRts, IsRefusedAsNotAnRtsFile) {
    Fixture f;
    auto r = f.extract(GetParam().bytes);
    EXPECT_TRUE(!r.status && r.status.error().code == ErrorCode::NotABank);
    EXPECT_TRUE(filesIn(f.out).empty());
}

// Another signature, the right one in lower case, an empty file, and a file too short for the four
// bytes.
INSTANTIATE_TEST_SUITE_P(Signatures, BankReaderNotRts,
                         testing::Values(NotRtsCase{"PWAD" + le32(0) + le32(12)},
                                         NotRtsCase{"iwad" + le32(0) + le32(12)}, NotRtsCase{""},
                                         NotRtsCase{"IWA"}));

struct BrokenCase {
    const char* what;
    std::string bytes;
    std::string reasonPart;
};
class BankReaderBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(BankReaderBroken, FailsWithAPreciseReason) {
    Fixture f;
    auto r = f.extract(GetParam().bytes);
    EXPECT_FALSE(r.status) << GetParam().what;
    // These files do have the signature, so the error must differ from the one for a file that is
    // no bank.
    EXPECT_FALSE(!r.status && r.status.error().code == ErrorCode::NotABank) << GetParam().what;
    EXPECT_NE(r.status.error().message().find(GetParam().reasonPart), std::string::npos)
        << GetParam().what << ": " << r.status.error().message();
}

// The huge count times sixteen bytes an entry does not fit in 32 bits, so a size check that wraps
// round would be caught. In the directory cut short, two entries need 32 bytes and 16 are there.
// Values with the top bit set would be negative in a signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankReaderBroken,
    testing::Values(
        BrokenCase{"header cut short", "IWAD\x01\x00", "header is cut short"},
        BrokenCase{"count with top bit", "IWAD" + le32(0x80000000u) + le32(12), "entry count"},
        BrokenCase{"offset with top bit", "IWAD" + le32(1) + le32(0xFFFFFFFFu), "directory offset"},
        BrokenCase{"huge count", "IWAD" + le32(0x7FFFFFFFu) + le32(12), "runs past the end"},
        BrokenCase{"directory past end", "IWAD" + le32(1) + le32(1000), "runs past the end"},
        BrokenCase{"directory cut short",
                   "IWAD" + le32(2) + le32(12) + le32(12) + le32(1) + "ABCDEFGH",
                   "runs past the end"},
        BrokenCase{"entry size with top bit", buildBank({{12, 0x80000001u, "X"}}, ""),
                   "size is out of range"},
        BrokenCase{"entry data past end", buildBank({{12, 100, "X"}}, "abc"), "run past the end"},
        BrokenCase{"entry offset past end", buildBank({{5000, 1, "X"}}, "abc"), "run past the end"},
        BrokenCase{"entry offset at the top", buildBank({{0x7FFFFFFFu, 1, "X"}}, "abc"),
                   "offset is out of range"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "header cut
        // short" becomes header_cut_short. The cast keeps a negative char from isalnum, where it
        // would be undefined behaviour.
        std::string n = info.param.what;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(BankReader, MissingBankIsAFailureNamingTheFile) {
    TempDir tmp;
    auto r = extractBank(tmp / "nope.rts", tmp.path());
    EXPECT_FALSE(r.status);
    EXPECT_NE(r.status.error().message().find("nope.rts"), std::string::npos);
}

TEST(BankReader, DirectoryEntryPastTwoGiBFails) {
    TempDir tmp;
    const std::uint32_t dir = 0x7FFFFFFFu - 32; // entries 0 and 1 fit, entry 2 starts at 2^31 - 1
    writeFile(tmp / "big.rts", "IWAD" + le32(8) + le32(dir));
    // Eight entries of sixteen bytes end at 2^31 + 95, inside the enlarged file, so the failure
    // comes from the offset and not from a short file. The added bytes read as zero, which makes
    // entries 0 and 1 empty.
    fs::resize_file(tmp / "big.rts", 0x80000000ull + 256); // sparse
    auto r = extractBank(tmp / "big.rts", tmp.path());
    EXPECT_FALSE(r.status);
    EXPECT_EQ(r.status.error().entry, 2);
}
