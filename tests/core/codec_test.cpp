/*
 * Checks the four-byte numbers of a bank: writeLong puts out an int32 lowest byte first, and
 * readLong gives a number back or nothing. The two are not mirror images, since negative values
 * can be written but are refused on reading.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rts/bank_numbers.h"

using namespace vorlix;

using Bytes = std::vector<std::uint8_t>;

struct CodecCase {
    std::int64_t value;
    Bytes bytes;
};

class WriteLongTest : public testing::TestWithParam<CodecCase> {};

TEST_P(WriteLongTest, WritesLowestByteFirst) {
    Bytes out;
    LittleEndianWriter w(out);
    writeLong(w, static_cast<std::int32_t>(GetParam().value));
    EXPECT_EQ(out, GetParam().bytes);
}

// Negative values go out in two's complement: -257 is FFFFFEFF hex and so becomes FF FE FF FF.
INSTANTIATE_TEST_SUITE_P(Table, WriteLongTest,
                         testing::Values(CodecCase{0, {0, 0, 0, 0}}, CodecCase{12, {0x0C, 0, 0, 0}},
                                         CodecCase{192, {0xC0, 0, 0, 0}},
                                         CodecCase{256, {0, 1, 0, 0}},
                                         CodecCase{2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
                                         CodecCase{-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                                         CodecCase{-2147483648LL, {0, 0, 0, 0x80}},
                                         CodecCase{-257, {0xFF, 0xFE, 0xFF, 0xFF}}));

namespace {
std::optional<std::int32_t> read(const Bytes& b) {
    LittleEndianReader r(b);
    return readLong(r);
}
} // namespace

TEST(ReadLong, ReadsValuesBelowTwoToThe31) {
    EXPECT_EQ(read({0x0C, 0, 0, 0}), 12);
    EXPECT_EQ(read({0xFF, 0xFF, 0xFF, 0x7F}), 2147483647);
    EXPECT_EQ(read({0x34, 0x12, 0, 0}), 0x1234);
}

TEST(ReadLong, RefusesTopBitInsteadOfGoingNegative) {
    // With the top bit set the four bytes mean 2^31 or more, which an int32 cannot hold as a
    // positive number.
    EXPECT_EQ(read({0, 0, 0, 0x80}), std::nullopt);
    EXPECT_EQ(read({0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt);
    EXPECT_EQ(read({0x0C, 0, 0}), std::nullopt); // cut short
}

TEST(Codec, RoundTripsEveryNonNegativeShape) {
    for (std::int64_t v : {0LL, 1LL, 255LL, 65535LL, 16777216LL, 2147483646LL}) {
        Bytes b;
        LittleEndianWriter w(b);
        writeLong(w, static_cast<std::int32_t>(v));
        // An empty optional equals no number, so a refused read fails here as well.
        EXPECT_EQ(read(b), v);
    }
}
