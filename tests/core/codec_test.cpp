#include <gtest/gtest.h>

#include "rts/codec.h"

using namespace vorlix;

struct CodecCase {
    std::int64_t value;
    Str4 bytes;
};

class LongToStr4Test : public testing::TestWithParam<CodecCase> {};

TEST_P(LongToStr4Test, WritesLowestByteFirst) {
    EXPECT_EQ(LongToStr4(static_cast<std::int32_t>(GetParam().value)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, LongToStr4Test,
                         testing::Values(CodecCase{0, {0, 0, 0, 0}}, CodecCase{12, {0x0C, 0, 0, 0}},
                                         CodecCase{192, {0xC0, 0, 0, 0}},
                                         CodecCase{256, {0, 1, 0, 0}},
                                         CodecCase{2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
                                         CodecCase{-1, {0xFF, 0xFF, 0xFF, 0xFF}},
                                         CodecCase{-2147483648LL, {0, 0, 0, 0x80}},
                                         CodecCase{-257, {0xFF, 0xFE, 0xFF, 0xFF}}));

TEST(Str4ToLong, ReadsValuesBelowTwoToThe31) {
    EXPECT_EQ(Str4ToLong(Str4{0x0C, 0, 0, 0}), 12);
    EXPECT_EQ(Str4ToLong(Str4{0xFF, 0xFF, 0xFF, 0x7F}), 2147483647);
    EXPECT_EQ(Str4ToLong(Str4{0x34, 0x12, 0, 0}), 0x1234);
}

TEST(Str4ToLong, RefusesTopBitInsteadOfGoingNegative) {
    EXPECT_EQ(Str4ToLong(Str4{0, 0, 0, 0x80}), std::nullopt);
    EXPECT_EQ(Str4ToLong(Str4{0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt);
}

TEST(Codec, RoundTripsEveryNonNegativeShape) {
    for (std::int64_t v : {0LL, 1LL, 255LL, 65535LL, 16777216LL, 2147483646LL})
        EXPECT_EQ(Str4ToLong(LongToStr4(static_cast<std::int32_t>(v))), v);
}
