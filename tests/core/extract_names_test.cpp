#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "rts/reader.h"
#include "test_support.h"

using namespace vorlix;
using namespace vorlix::test;
namespace fs = std::filesystem;

// The command line's way with two entries of one file name: both sounds kept,
// the later under its position, and which entry it met is told. Where the file
// system ignores letter case, names that differ only in case meet as well.
TEST(ExtractSameName, KeepBothWritesTheLaterUnderItsPosition) {
    TempDir tmp;
    writeFile(tmp / "b.rts",
              buildBank({{12, 4, "SAME"}, {16, 4, "SAME"}, {20, 4, "SAME"}, {24, 4, "same"}},
                        "old!new!RIFFcase"));
    fs::create_directory(tmp / "out");
    ExtractResult r = extractBank(tmp / "b.rts", tmp / "out", nullptr, SameFileName::KeepBoth);
    ASSERT_TRUE(r.status) << r.status.error().message();
    ASSERT_EQ(r.written.size(), 4u);

    EXPECT_EQ(readFile(tmp / "out" / "SAME    .voc"), "old!");
    EXPECT_EQ(r.written[1].fileName, "SAME     (entry 1).voc");
    EXPECT_EQ(r.written[1].sameNameAs, 0);
    EXPECT_EQ(readFile(tmp / "out" / "SAME     (entry 1).voc"), "new!");
    // Another kind is another file name.
    EXPECT_EQ(r.written[2].fileName, "SAME    .wav");
    EXPECT_EQ(r.written[2].sameNameAs, -1);

    const std::string lower =
        kCaseInsensitiveFileSystem ? "same     (entry 3).voc" : "same    .voc";
    EXPECT_EQ(r.written[3].fileName, lower);
    EXPECT_EQ(r.written[3].sameNameAs, kCaseInsensitiveFileSystem ? 0 : -1);
    EXPECT_EQ(readFile(tmp / "out" / lower), "case");
    EXPECT_EQ(readFile(tmp / "out" / "SAME    .voc"), "old!");
}
