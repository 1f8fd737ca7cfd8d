// Inputs the fuzz targets found faults with, kept so the faults stay fixed.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rts/text.h"
#include "rts/writer.h"

using namespace vorlix;

// Asking for zero characters read one element past the character table.
TEST(FuzzRegression, ZeroLastCharsIsTheWholeOrNothing) {
    for (std::string s : {"", "a", "Ding.wav", "\xC3\x9C" "ber", "\xFF\xFE"}) {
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
    for (const auto& n : names) EXPECT_EQ(n.find('\0'), std::string::npos) << n;
}
