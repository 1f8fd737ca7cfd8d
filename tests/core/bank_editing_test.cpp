// What scripts build on: the manifest extract leaves, banks written with
// sounds at given positions, one sound replaced, names typed as text, and
// JSON strings.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/fileio.h"
#include "base/printable.h"
#include "base/text.h"
#include "rts/manifest.h"
#include "rts/reader.h"
#include "rts/replace.h"
#include "rts/writer.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

namespace {

// The sixteen bytes of a directory entry as the tests expect them. name8 is copied as given,
// without filling, so it must already hold eight bytes.
std::string entryBytes(std::uint32_t offset, std::uint32_t size, std::string_view name8) {
    return le32(offset) + le32(size) + std::string(name8);
}

} // namespace

TEST(ManifestName, EveryByteSurvivesTheEscapeAndTheTextIsPrintableAscii) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string text = escapeEntryName(all);
    for (char c : text)
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
    std::string back;
    ASSERT_TRUE(unescapeEntryName(text, back));
    EXPECT_EQ(back, all);
    // The blank stays as it is, the backslash is doubled, and the NUL and the byte 80 become \xNN
    // escapes in lower case.
    EXPECT_EQ(escapeEntryName(std::string("HE\\LO\0\x80 ", 8)), "HE\\\\LO\\x00\\x80 ");
    // In turn: a lone backslash at the end, one hex digit instead of two, a digit that is not hex,
    // an unknown escape, raw bytes above ASCII and a raw tab.
    for (const char* bad : {"A\\", "A\\x4", "A\\xG0", "A\\q", "caf\xC3\xA9", "A\tB"})
        EXPECT_FALSE(unescapeEntryName(bad, back)) << bad;
}

TEST(Manifest, WhatExtractWritesReadsBack) {
    // Given in the order 1, 3, 2, while the parsed list comes back by position. The names carry
    // NUL filling, a leading #, a byte above ASCII and trailing blanks, all of which must return
    // byte for byte.
    const std::vector<ManifestSound> sounds = {
        {1, std::string("HELLO\0\0\0", 8), "HELLO   .wav", 0},
        {3, "#b\x80 c   ", "#b\xE2\x82\xAC c   .voc", 0},
        {2, "DUP     ", "DUP      (entry 2).voc", 0},
    };
    // The comment names the bank; a newline in its name cannot end the comment.
    const auto r = parseManifest(manifestText("odd\nname.rts", sounds));
    ASSERT_TRUE(r) << r.error().reason;
    ASSERT_EQ(r->size(), 3u);
    const int order[] = {0, 2, 1}; // by position
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*r)[i].position, sounds[order[i]].position);
        EXPECT_EQ((*r)[i].entryName, sounds[order[i]].entryName);
        EXPECT_EQ((*r)[i].file, sounds[order[i]].file);
    }
}

TEST(Manifest, HandWrittenLinesAreTakenOrRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string error; // empty: accepted
        // 0 where no single line is to blame; the message then has no "line N: " in front.
        int line;
    };
    // The first two are accepted: CRLF endings with a comment and a blank line, then a UTF-8 byte
    // order mark. A\x00B is a well-formed escape but decodes to a NUL inside the name, so it is
    // refused as a name. A position given twice is reported at its second line, and too many
    // sounds at the eleventh.
    const Case cases[] = {
        {"# c\r\n\n4\tBOOM\tb.wav\r\n", "", 0},
        {"\xEF\xBB\xBF"
         "4\tBOOM\tb.wav\n",
         "", 0},
        {"1\tA\n", "not three fields separated by tabs (position, name, file)", 1},
        {"1\tA\tb\tc\n", "not three fields separated by tabs (position, name, file)", 1},
        {"\n-1\tA\tb\n", "the position \"-1\" is not a number", 2},
        {" 1\tA\tb\n", "the position \" 1\" is not a number", 1},
        {"4096\tA\tb\n", "the position 4096 is out of range (0 to 4095)", 1},
        {"1\tA\\x\tb\n",
         "the entry name \"A\\x\" is not printable ASCII with \\\\ and \\xNN escapes", 1},
        {"1\t\tb\n", "the entry name \"\" is empty", 1},
        {"1\tABCDEFGHI\tb\n", "the entry name \"ABCDEFGHI\" is longer than eight bytes", 1},
        {"1\tA:B\tb\n",
         "the entry name \"A:B\" cannot be used: it holds \\ / : * ? \" < > | or a control "
         "character, which no file name may hold",
         1},
        {"1\tA\\x00B\tb\n",
         "the entry name \"A\\x00B\" cannot be used: it holds \\ / : * ? \" < > | or a control "
         "character, which no file name may hold",
         1},
        {"1\tA\t\n", "no file is named", 1},
        {"1\tA\tb\n# x\n1\tB\tc\n", "position 1 is given twice (lines 1 and 3)", 3},
        {"0\tA\ta\n1\tA\ta\n2\tA\ta\n3\tA\ta\n4\tA\ta\n5\tA\ta\n6\tA\ta\n7\tA\ta\n8\tA\ta\n9\tA\ta"
         "\n10\tA\ta\n",
         "more than ten sounds: a bank holds at most ten", 11},
        {"# nothing\n", "it lists no sound", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parseManifest(c.text);
        ASSERT_EQ(r.ok(), c.error.empty());
        if (!r) {
            EXPECT_EQ(r.error().reason,
                      (c.line > 0 ? "line " + std::to_string(c.line) + ": " : "") + c.error);
        }
    }
    // A short name is filled as create fills names; NUL filling stays.
    const auto r = parseManifest("4\tBOOM\tb.wav\n5\tHI\\x00\\x00\\x00\\x00\\x00\\x00\tc.voc\n");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 2u);
    // Length is measured after the escapes are decoded: BOOM gets four underscores, while HI with
    // six escaped NULs already has eight bytes and gets none.
    EXPECT_EQ((*r)[0].entryName, "BOOM____");
    EXPECT_EQ((*r)[1].entryName, std::string("HI\0\0\0\0\0\0", 8));
}

// The limit of eight counts characters, not UTF-8 bytes: the euro sign and seven digits take ten
// bytes as text but eight in the entry.
TEST(EntryNameFromText, OneWindows1252BytePerCharacterFilledWithUnderscores) {
    struct Case {
        std::string text, name, why;
    };
    // A name of eight characters, such as HELLO with three blanks, is left alone. The byte FF,
    // which is not UTF-8, is refused for the same reason as a character outside Windows-1252;
    // U+0081 is refused as a control character instead.
    const Case cases[] = {
        {"BOOM", "BOOM____", ""},
        {"HELLO   ", "HELLO   ", ""},
        {"caf\xC3\xA9", "caf\xE9____", ""},
        {"\xE2\x82\xAC"
         "1234567",
         "\x80"
         "1234567",
         ""},
        {"", "", "it is empty"},
        {"ABCDEFGHI", "", "it is longer than eight characters"},
        {"\xE6\x97\xA5", "", "it holds a character that has no Windows-1252 byte"},
        {"\xFF", "", "it holds a character that has no Windows-1252 byte"},
        {"a/b", "",
         "it holds \\ / : * ? \" < > | or a control character, which no file name may hold"},
        {"a\tb", "",
         "it holds \\ / : * ? \" < > | or a control character, which no file name may hold"},
        {"\xC2\x81", "",
         "it holds \\ / : * ? \" < > | or a control character, which no file name may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = entryNameFromText(c.text);
        EXPECT_EQ(n ? *n : std::string(), c.name);
        EXPECT_EQ(n ? std::string() : n.error().reason, c.why);
    }
}

// Positions kept, gaps empty, markers where entry 0 leaves room for them.
TEST(WritePlacedBank, PutsEachSoundAtItsPosition) {
    TempDir tmp;
    writeFile(tmp / "a", "AAA");
    writeFile(tmp / "b", "BB");
    writeFile(tmp / "c", "C");
    const std::string none(8, '\0');

    ASSERT_TRUE(writePlacedBank(
        tmp / "gaps.rts",
        {{5, tmp / "c", "CCCCCCCC"}, {1, tmp / "a", "AAAAAAAA"}, {3, tmp / "b", "BBBBBBBB"}}));
    // The sounds were passed as 5, 1, 3 but are written by position. Six bytes of data after the
    // twelve of the header put the directory at 18, and its seven entries are the start marker,
    // positions 1 to 5 and the stop marker. An empty position has size 0, eight NULs for a name
    // and the offset where the next data begin: 15 at position 2, 17 at position 4.
    EXPECT_EQ(readFile(tmp / "gaps.rts"),
              "IWAD" + le32(7) + le32(18) + "AAABBC" + entryBytes(0, 0, "REMOSTRT") +
                  entryBytes(12, 3, "AAAAAAAA") + entryBytes(15, 0, none) +
                  entryBytes(15, 2, "BBBBBBBB") + entryBytes(17, 0, none) +
                  entryBytes(17, 1, "CCCCCCCC") + entryBytes(0, 0, "REMOSTOP"));

    // A sound at entry 0 leaves no room for a start marker: none at all.
    ASSERT_TRUE(writePlacedBank(tmp / "zero.rts",
                                {{0, tmp / "a", "AAAAAAAA"}, {2, tmp / "b", "BBBBBBBB"}}));
    // Entries 0 to 2 and no more: without a start marker the stop marker is left out too. Five
    // bytes of data put the directory at 17.
    EXPECT_EQ(readFile(tmp / "zero.rts"),
              "IWAD" + le32(3) + le32(17) + "AAABB" + entryBytes(12, 3, "AAAAAAAA") +
                  entryBytes(15, 0, none) + entryBytes(15, 2, "BBBBBBBB"));

    // A name shorter than eight bytes is filled with the format's NUL bytes.
    ASSERT_TRUE(writePlacedBank(tmp / "short.rts", {{1, tmp / "c", "C"}}));
    EXPECT_EQ(readFile(tmp / "short.rts"),
              "IWAD" + le32(3) + le32(13) + "C" + entryBytes(0, 0, "REMOSTRT") +
                  entryBytes(12, 1, std::string("C\0\0\0\0\0\0\0", 8)) +
                  entryBytes(0, 0, "REMOSTOP"));

    // Eleven usable sounds at different positions, so the count alone is at fault.
    std::vector<PlacedSound> eleven;
    for (int p = 1; p <= 11; ++p)
        eleven.push_back({p, tmp / "a", "AAAAAAAA"});
    struct Refusal {
        const char* what;
        std::vector<PlacedSound> sounds;
        // The file the error must name: the bank for a wrong count or position, the sound's own
        // file for a bad name.
        std::string file, reason;
    };
    const std::string out = fromPath(tmp / "refused.rts");
    const Refusal refusals[] = {
        {"none", {}, out, "a bank holds one to ten sounds, not 0"},
        {"eleven", eleven, out, "a bank holds one to ten sounds, not 11"},
        {"twice",
         {{2, tmp / "a", "AAAAAAAA"}, {2, tmp / "b", "BBBBBBBB"}},
         out,
         "two sounds for position 2"},
        {"past the last",
         {{4096, tmp / "a", "AAAAAAAA"}},
         out,
         "position 4096 is out of range (0 to 4095)"},
        {"below 0",
         {{-1, tmp / "a", "AAAAAAAA"}, {1, tmp / "b", "BBBBBBBB"}},
         out,
         "position -1 is out of range (0 to 4095)"},
        {"name too long",
         {{1, tmp / "a", "AAAAAAAA"}, {2, tmp / "b", "BBBBBBBBB"}},
         fromPath(tmp / "b"),
         "the entry name is not eight characters long"},
        {"no name",
         {{1, tmp / "a", ""}},
         fromPath(tmp / "a"),
         "the entry name is not eight characters long"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // err holds the whole result and is true on success, so ASSERT_FALSE asks for a refusal.
        auto err = writePlacedBank(tmp / "refused.rts", r.sounds);
        ASSERT_FALSE(err);
        EXPECT_EQ(err.error().file, r.file);
        EXPECT_EQ(err.error().reason, r.reason);
        EXPECT_FALSE(fs::exists(tmp / "refused.rts"));
    }
}

// Everything but the replaced sound keeps its bytes: other data, names, and
// the sixteen bytes of empty entries, wherever they stand; what belongs to
// no entry goes.
TEST(ReplaceSound, KeepsEveryOtherEntryAndTheDirectoryOrder) {
    TempDir tmp;
    const std::string named("GAP\0\0\0\0\0", 8);
    // Data in another order than the directory, a gap of junk, a trailing tail.
    const std::string data = "junk" + std::string("SECOND") + "FIRST" + "THIRD";
    // Offsets count from the start of the file: twelve header bytes and "junk" put SECOND at 16,
    // FIRST at 22 and THIRD at 27. GAP has size 0, so its offset 99 refers to no data.
    std::vector<RawEntry> entries = {
        {0, 0, "REMOSTRT"}, {22, 5, "ONE"},   {99, 0, "GAP"},
        {16, 6, "TWO"},     {27, 5, "THREE"}, {0, 0, "REMOSTOP"},
    };
    writeFile(tmp / "b.rts", buildBank(entries, data) + "tail");
    writeFile(tmp / "new.wav", "RIFFnew!");

    ASSERT_TRUE(replaceSound(tmp / "b.rts", 3, tmp / "new.wav", std::nullopt));
    // Entry 3 gets eight bytes in place of six and keeps its name, as no new one is given. The
    // data are laid out again in directory order, FIRST at 12, the new sound at 17 and THIRD at
    // 25, which puts the directory at 30. GAP still says 99.
    EXPECT_EQ(readFile(tmp / "b.rts"),
              "IWAD" + le32(6) + le32(30) + "FIRST" + "RIFFnew!" + "THIRD" +
                  entryBytes(0, 0, "REMOSTRT") +
                  entryBytes(12, 5, std::string("ONE\0\0\0\0\0", 8)) + entryBytes(99, 0, named) +
                  entryBytes(17, 8, std::string("TWO\0\0\0\0\0", 8)) +
                  entryBytes(25, 5, std::string("THREE\0\0\0", 8)) + entryBytes(0, 0, "REMOSTOP"));

    ASSERT_TRUE(replaceSound(tmp / "b.rts", 1, tmp / "new.wav", std::string("NEWNAME_")));
    InFile in;
    ASSERT_TRUE(in.open(tmp / "b.rts"));
    DirectoryResult d = readDirectory(in, "b.rts");
    ASSERT_TRUE(d.status);
    // Markers and empty entries are not listed, so three of the six entries remain and entry 3 is
    // sounds[1].
    ASSERT_EQ(d.directory.sounds.size(), 3u);
    EXPECT_EQ(d.directory.sounds[0].name, "NEWNAME_");
    EXPECT_EQ(d.directory.sounds[1].name, "TWO");
    in.close();

    // Refusals leave the bank as it was.
    const std::string before = readFile(tmp / "b.rts");
    writeFile(tmp / "empty.voc", "");
    struct Refusal {
        int position;
        fs::path sound;
        std::string reason;
    };
    // Entry 6 is a playable position that this bank does not have. 11 is beyond the directory too,
    // yet its message is about the playable range, so that rule takes precedence.
    const Refusal refusals[] = {
        {6, tmp / "new.wav", "it has no entry 6 (its directory holds entries 0 to 5)"},
        {11, tmp / "new.wav", "position 11 is out of range: the game plays entries 1 to 10"},
        {3, tmp / "empty.voc", "is empty: an entry of size 0 holds no sound"},
        {3, tmp / "missing.voc", "cannot be read: No such file or directory"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.position);
        auto err = replaceSound(tmp / "b.rts", r.position, r.sound, std::nullopt);
        ASSERT_FALSE(err);
        EXPECT_EQ(err.error().reason, r.reason);
    }
    EXPECT_EQ(readFile(tmp / "b.rts"), before);
    // A damaged bank is not rewritten.
    writeFile(tmp / "past.rts", buildBank({{0, 0, ""}, {12, 4, "A"}, {12, 500, "PAST"}}, "RIFF"));
    // The entry to be replaced is whole; entry 2 claims 500 bytes from offset 12, more than the
    // file has, and that is enough to stop the rewrite.
    auto err = replaceSound(tmp / "past.rts", 1, tmp / "new.wav", std::nullopt);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().reason, "the data of entry 2 run past the end of the file")
        << err.error().message();
    // Counts temporary files left by the replacements above, the refused ones included.
    int parts = 0;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        parts += isTemporaryName(fromPath(e.path().filename()));
    EXPECT_EQ(parts, 0);
}

// An empty entry among the keys gets the sound: its data go where its place
// in the directory puts them, it keeps its name, and one without a name is
// named after the file.
TEST(ReplaceSound, PutsASoundOnAnEmptyKey) {
    TempDir tmp;
    const std::string none(8, '\0');
    // FIRST lies at 12 and SEC at 17; entries 2 and 4 are empty, and entry 4 has no name either.
    writeFile(tmp / "b.rts", buildBank({{0, 0, "REMOSTRT"},
                                        {12, 5, "ONE"},
                                        {99, 0, "GAP"},
                                        {17, 3, "TWO"},
                                        {20, 0, none},
                                        {0, 0, "REMOSTOP"}},
                                       "FIRSTSEC"));
    writeFile(tmp / "new.wav", "RIFFnew!");
    writeFile(tmp / "taunt.voc", "VOC!");

    ASSERT_TRUE(replaceSound(tmp / "b.rts", 2, tmp / "new.wav", std::nullopt));
    // Entry 2 now starts at 17, right after FIRST, and keeps the name GAP; TWO moves from 17 to
    // 25. Entry 4 is still empty and keeps its offset 20, although data now lie there.
    EXPECT_EQ(readFile(tmp / "b.rts"), "IWAD" + le32(6) + le32(28) + "FIRST" + "RIFFnew!" + "SEC" +
                                           entryBytes(0, 0, "REMOSTRT") +
                                           entryBytes(12, 5, std::string("ONE\0\0\0\0\0", 8)) +
                                           entryBytes(17, 8, std::string("GAP\0\0\0\0\0", 8)) +
                                           entryBytes(25, 3, std::string("TWO\0\0\0\0\0", 8)) +
                                           entryBytes(20, 0, none) + entryBytes(0, 0, "REMOSTOP"));

    ASSERT_TRUE(replaceSound(tmp / "b.rts", 4, tmp / "taunt.voc", std::nullopt));
    InFile in;
    ASSERT_TRUE(in.open(tmp / "b.rts"));
    const DirectoryResult d = readDirectory(in, "b.rts");
    ASSERT_TRUE(d.status);
    ASSERT_EQ(d.directory.sounds.size(), 4u);
    // index is the place in the directory, not in the list: the gap at entry 2 is filled by now,
    // and the start marker is entry 0.
    EXPECT_EQ(d.directory.sounds[3].index, 4);
    EXPECT_EQ(d.directory.sounds[3].name, "taunt___");
    // 12 + 5 + 8 + 3: behind all the other data, since no later entry holds a sound.
    EXPECT_EQ(d.directory.sounds[3].offset, 28);
    EXPECT_EQ(d.directory.sounds[3].size, 4);
}

TEST(JsonString, EscapesWhatJsonNeedsAndWhatCouldSteerATerminal) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\0\t\n\x1b\x7f", 5), "\"\\u0000\\u0009\\u000a\\u001b\\u007f\""},
        {"\xC2\x85 \xE2\x80\xA8 \xE2\x80\xAE", "\"\\u0085 \\u2028 \\u202e\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        // Not UTF-8: each byte as its Windows-1252 character.
        {"caf\xE9 \x80 \x81", "\"caf\xC3\xA9 \xE2\x82\xAC \\u0081\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}
