#include <gtest/gtest.h>

#include <string>

#include "rts/fileio.h"
#include "rts/text.h"
#include "rts/writer.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

TEST(TemporaryName, FitsWheneverTheFinalNameFitsAndIsRecognised) {
    struct Case {
        std::string stem;
        std::size_t expectedSize;
    };
    const std::string accented = "\xC3\xA9"; // two bytes, never split
    const Case cases[] = {
        {"out.rts", 1 + 7 + 1 + 16 + 5},
        {"", 1 + 1 + 16 + 5},
        {std::string(255, 'a'), 255},
        {std::string(231, 'a'), 254},
        {std::string(232, 'a'), 255},
        {std::string(231, 'a') + accented, 254}, // the accent would end at 256: dropped whole
    };
    for (const auto& c : cases) {
        const std::string name = temporaryName(c.stem, 0x0123456789abcdefULL);
        EXPECT_EQ(name.size(), c.expectedSize) << c.stem.size();
        EXPECT_TRUE(name.ends_with(".0123456789abcdef.part")) << name;
        EXPECT_TRUE(isTemporaryName(name)) << name;
    }
}

TEST(TemporaryName, OnlyItsOwnPatternIsRecognised) {
    const char* others[] = {
        "out.rts", ".out.rts.part", ".out.0123456789ABCDEF.part", ".out.0123456789abcde.part",
        "x.0123456789abcdef.part", ".out.0123456789abcdef.parts", ".out-0123456789abcdef.part",
        ".0123456789abcdef.part",
    };
    for (const char* n : others) EXPECT_FALSE(isTemporaryName(n)) << n;
}

TEST(TemporaryName, ABankNamedAtTheLengthLimitIsWritten) {
    TempDir tmp;
    std::array<BankSound, kSounds> sounds;
    for (int i = 0; i < kSounds; ++i) {
        sounds[i].path = tmp / ("s" + std::to_string(i) + ".voc");
        writeFile(sounds[i].path, "Creative Voice File\x1a");
        sounds[i].entryName = "SOUND__" + std::to_string(i);
    }
    const fs::path out = tmp / (std::string(251, 'b') + ".rts");
    auto err = writeBank(out, sounds);
    ASSERT_FALSE(err) << err->message();
    EXPECT_TRUE(fs::exists(out));
}

TEST(Printable, EscapesWhatCouldSteerATerminalAndKeepsTheRest) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"HELLO   .wav", "HELLO   .wav"},
        {"caf\xC3\xA9 \xD0\x96", "caf\xC3\xA9 \xD0\x96"},             // letters stay
        {"C:\\SOUNDS\\a.voc", "C:\\SOUNDS\\a.voc"},                     // separators stay
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},                     // title change
        {"\x1b[2J", "\\x1b[2J"},                                        // clear screen
        {std::string("AB\0CD", 5), "AB\\x00CD"},                         // NUL keeps the rest
        {"a\nb\rc\td\x7f", "a\\x0ab\\x0dc\\x09d\\x7f"},                 // one line
        {"\xC2\x9B" "31m", "\\u{009b}31m"},                             // C1 CSI
        {"\x9b\x80\xff", "\\x9b\\x80\\xff"},                             // not UTF-8
        {"\xC0\xAF", "\\xc0\\xaf"},                                      // overlong
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                             // surrogate
        {"abc\xE2\x80\xAEgpj.exe", "abc\\u{202e}gpj.exe"},               // right-to-left override
        {"x\xE2\x80\xA8y", "x\\u{2028}y"},                               // line separator
        {"\xF0\x9F\x94\x8A", "\xF0\x9F\x94\x8A"},                        // four-byte character
        {"\xF0\x9F\x94", "\\xf0\\x9f\\x94"},                             // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out);
}
