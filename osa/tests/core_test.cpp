// Initialisation, counters, the private heap and the floating-point pair.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

// Checks the nesting of init and close, the heap with its counters, and how doubles are generated
// and classified. The counters belong to the whole process, so the tests that use them pair each
// init with a close and expect exact totals in between.
class OsaCore : public ::testing::Test {
protected:
    plxtest::StackEnv env;
};

TEST_F(OsaCore, InitNestsAndOnlyTheLastCloseEnds) {
    ASSERT_TRUE(OSAInit());
    ASSERT_TRUE(OSAInit());
    void* block = OSAAlloc(10);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(OSAClose());
    // Still initialised: the heap and its block survive the inner close.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), 1u);
    EXPECT_TRUE(OSAFree(block));
    EXPECT_TRUE(OSAClose());
}

TEST_F(OsaCore, FirstInitStartsCountersFromZero) {
    ASSERT_TRUE(OSAInit());
    // Left unfreed on purpose: the count of 1 must not carry over into the next init.
    OSAAlloc(5);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), 1u);
    OSAClose();
    ASSERT_TRUE(OSAInit());
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), 0u);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_OCTETS), 0u);
    OSAClose();
}

TEST_F(OsaCore, HeapCountsExactlyAndRefusesForeignBlocks) {
    ASSERT_TRUE(OSAInit());
    // A request for 0 octets is counted as 1, which gives the total of 1001 below.
    void* zero = OSAAlloc(0);
    ASSERT_NE(zero, nullptr);
    static_cast<char*>(zero)[0] = 'x'; // a usable 1-octet block
    void* big = OSAAlloc(1000);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0xAB, 1000);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), 2u);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_OCTETS), 1001u);

    EXPECT_FALSE(OSAFree(nullptr));
    alignas(16) char foreign[64] = {};
    // Pointing at the middle keeps 32 zeroed octets in front of the pointer, so a look at what
    // precedes the block stays inside the array.
    EXPECT_FALSE(OSAFree(foreign + 32));

    EXPECT_TRUE(OSAFree(big));
    EXPECT_TRUE(OSAFree(zero));
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), 0u);
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_OCTETS), 0u);
    OSAClose();
}

TEST_F(OsaCore, StatusOutsideTheCountersIsZero) {
    ASSERT_TRUE(OSAInit());
    EXPECT_EQ(OSAGetStatus(12), 0u);
    EXPECT_EQ(OSAGetStatus(0xFFFFFFFF), 0u);
    OSAClose();
}

TEST(OsaFloat, GeneratedValuesClassifyAsTheirKind) {
    for (uint32_t kind = 0; kind < 3; ++kind) {
        // Starts as an ordinary number, so a call that stored nothing would classify as 3 and
        // fail.
        double value = 1.5;
        ASSERT_TRUE(OSAGenerateSpecFPValue(kind, &value)) << kind;
        EXPECT_EQ(OSAFPClassify(value), static_cast<int32_t>(kind)) << kind;
    }
    double untouched = 42.0;
    EXPECT_FALSE(OSAGenerateSpecFPValue(3, &untouched));
    EXPECT_EQ(untouched, 42.0);
    EXPECT_FALSE(OSAGenerateSpecFPValue(0, nullptr));
}

// Kind 0 is plus infinity, 1 minus infinity, 2 a NaN of either sign, and 3 everything else, from
// zeros and the smallest subnormal to the largest finite value. One low bit separates
// 7FF0000000000001, a NaN, from infinity.
TEST(OsaFloat, ClassifyLooksAtTheBits) {
    struct Case {
        uint64_t bits;
        int32_t kind;
    } cases[] = {
        {0x7FF0000000000000ull, 0}, {0xFFF0000000000000ull, 1}, {0x7FFFFFFFFFFFFFFFull, 2},
        {0xFFF8000000000000ull, 2}, {0x7FF0000000000001ull, 2}, {0x0000000000000000ull, 3},
        {0x8000000000000000ull, 3}, {0x7FEFFFFFFFFFFFFFull, 3}, {0x0000000000000001ull, 3},
    };
    for (const Case& c : cases) {
        double value;
        // Copies the bit pattern as it is; an assignment would convert the integer to a number.
        std::memcpy(&value, &c.bits, sizeof value);
        EXPECT_EQ(OSAFPClassify(value), c.kind) << std::hex << c.bits;
    }
}

} // namespace
