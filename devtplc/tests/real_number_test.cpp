// REAL values: the decimal syntax a description may use and the single
// precision bits, truncated toward zero.
#include <gtest/gtest.h>

#include "real_number.h"

namespace devtplc {
namespace {

TEST(RealNumber, AcceptsDecimalNumbersOnly) {
    for (const char* good : {"1", "-1", "+1.5", ".5", "5.", "1e3", "1E-3", "-2.5e+2", "0.0"})
        EXPECT_TRUE(IsDecimalNumber(good)) << good;
    for (const char* bad : {"", "-", ".", "1e", "1e+", "e3", "1.2.3", "1x", "0x10", "inf", " 1"})
        EXPECT_FALSE(IsDecimalNumber(bad)) << bad;
}

TEST(RealNumber, TruncatesToSinglePrecision) {
    const std::pair<long double, uint32_t> cases[] = {
        {1.0L, 0x3F800000},
        {16777216.0L, 0x4B800000},
        {-2.0L, 0xC0000000},
        {0.1L, 0x3DCCCCCC},            // nearest would round up to ...CD
        {16777217.0L, 0x4B800000},     // needs 25 bits: the last one is cut
        {3.4028234e38L, 0x7F7FFFFE},   // just below the largest: truncated
        {0x1p-126L, 0x00800000},       // smallest normal
        {1.17549435e-38L, 0x007FFFFF}, // just below it: subnormal
        {1.0e-39L, 0x000AE397},        // subnormal
        {-1.0e-39L, 0x800AE397},
        {1.0e-46L, 0x00000000}, // below the smallest subnormal
        {0.0L, 0x00000000},
    };
    for (const auto& [value, bits] : cases)
        EXPECT_EQ(SingleBits(value), bits) << static_cast<double>(value);
    EXPECT_FALSE(SingleBits(1e39L));
    EXPECT_FALSE(SingleBits(-3.5e38L));
    EXPECT_EQ(LargestSingle(false), 0x7F7FFFFFu);
    EXPECT_EQ(LargestSingle(true), 0xFF7FFFFFu);
}

} // namespace
} // namespace devtplc
