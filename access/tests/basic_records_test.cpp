// The hand-written routines of the basic records: the APDU-property selector,
// address kinds and transitions, bit strings, object identifiers and the
// date and time initialisers.
#include <gtest/gtest.h>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// For each selector the test sets, reads and removes one property, and checks both the raw octets
// at the field's offset and the Mask bit that marks it present. Offsets and bits do not run
// evenly: selector 0 uses bit 0x0001 but selector 1 uses 0x0004, and selector 5 lies at offset 22
// but selector 6 at 30. A computed index would miss those gaps, hence the table.
TEST(APDUProp, SelectorsReachTheirFieldAndBit) {
    struct Case {
        APDU_PROP_INT selector;
        size_t offset;
        WORD bit;
    };
    const Case cases[] = {
        {0, 2, 0x0001},  {1, 6, 0x0004},  {2, 10, 0x0008}, {3, 14, 0x0010},
        {4, 18, 0x0020}, {5, 22, 0x0040}, {6, 30, 0x0080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // The record starts uninitialised in each round, so the initialiser itself must clear the
        // presence bit checked next.
        PELORIX_APDU_PROP rec;
        EXPECT_TRUE(PelorixInitAPDUProp(&rec));
        EXPECT_EQ(PelorixIsAPDUPropIntPresent(&rec, c.selector), FALSE);
        EXPECT_TRUE(PelorixSetAPDUPropInt(&rec, c.selector, 0x01020304));
        // Offsets such as 2 and 6 are not multiples of four, so the value is copied out with
        // memcpy rather than read through a DWORD pointer.
        DWORD stored;
        std::memcpy(&stored, octets(&rec) + c.offset, 4);
        EXPECT_EQ(stored, 0x01020304u);
        EXPECT_EQ(rec.Mask, c.bit);
        // The presence test returns the Mask bit itself, not TRUE: selector 2 yields 8. Callers
        // must therefore test for nonzero and not compare with TRUE.
        EXPECT_EQ(PelorixIsAPDUPropIntPresent(&rec, c.selector), static_cast<BOOLEAN>(c.bit));
        EXPECT_EQ(PelorixGetAPDUPropInt(&rec, c.selector), 0x01020304u);
        EXPECT_TRUE(PelorixRemoveAPDUPropInt(&rec, c.selector));
        EXPECT_EQ(rec.Mask, 0);
        // Removing a property clears its Mask bit but leaves the value in place, and the getter
        // does not look at Mask. Only the presence test tells a removed value from a current one.
        EXPECT_EQ(PelorixGetAPDUPropInt(&rec, c.selector), 0x01020304u);
    }
}

// Setting through selector 7 fails and reading gives 0, yet removing reports TRUE although nothing
// changes; a null record is what makes removal fail.
TEST(APDUProp, ASelectorBeyondSixNamesNoField) {
    auto rec = filled<PELORIX_APDU_PROP>();
    EXPECT_FALSE(PelorixSetAPDUPropInt(&rec, 7, 1));
    EXPECT_EQ(PelorixGetAPDUPropInt(&rec, 7), 0u);
    EXPECT_EQ(PelorixIsAPDUPropIntPresent(&rec, 7), FALSE);
    EXPECT_TRUE(PelorixRemoveAPDUPropInt(&rec, 7));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_FALSE(PelorixRemoveAPDUPropInt(nullptr, 0));
    EXPECT_EQ(PelorixGetAPDUPropInt(nullptr, 0), 0u);
    EXPECT_TRUE(PelorixSetAPDUPropSegmentation(&rec, 3));
    // Segmentation owns bit 0x0002, the one the selector table skips, so its presence test returns
    // 2.
    EXPECT_EQ(PelorixIsAPDUPropSegmentationPresent(&rec), 2);
}

// One record is initialised again and again, so each initialiser must overwrite whatever the
// previous kind left behind. Broadcast is independent of local, remote and global: the remote
// broadcast on network 5 answers to two tests at once.
TEST(Address, KindsFollowFromTheFields) {
    const BYTE mac[6] = {10, 0, 0, 1, 0xBA, 0xC0};
    PELORIX_ADDRESS rec;
    EXPECT_TRUE(PelorixInitAddrLocal(&rec, mac, 6));
    EXPECT_TRUE(PelorixIsAddrLocal(&rec));
    EXPECT_FALSE(PelorixIsAddrBroadcast(&rec));
    EXPECT_TRUE(PelorixInitAddrRemote(&rec, mac, 6, 5));
    EXPECT_TRUE(PelorixIsAddrRemote(&rec));
    EXPECT_FALSE(PelorixIsAddrGlobal(&rec));
    EXPECT_TRUE(PelorixInitAddrRemoteBroadcast(&rec, 5));
    EXPECT_TRUE(PelorixIsAddrRemote(&rec));
    EXPECT_TRUE(PelorixIsAddrBroadcast(&rec));
    EXPECT_TRUE(PelorixInitAddrGlobalBroadcast(&rec));
    EXPECT_TRUE(PelorixIsAddrGlobal(&rec));
    EXPECT_FALSE(PelorixIsAddrRemote(&rec));
    EXPECT_TRUE(PelorixInitAddrLocalBroadcast(&rec));
    EXPECT_TRUE(PelorixIsAddrLocal(&rec));
    EXPECT_TRUE(PelorixIsAddrBroadcast(&rec));
    // A null address belongs to neither kind asked for here; the predicates return FALSE instead
    // of reading it.
    EXPECT_FALSE(PelorixIsAddrLocal(nullptr));
    EXPECT_FALSE(PelorixIsAddrBroadcast(nullptr));
}

TEST(Address, NetworkAndMACTransitions) {
    const BYTE mac[6] = {1, 2, 3, 4, 5, 6};
    PELORIX_ADDRESS rec;
    PelorixInitAddrRemote(&rec, mac, 6, 7);
    // Network 0xFFFF makes the address global, and it then counts as a broadcast even though a
    // six-octet MAC was stored before.
    EXPECT_TRUE(PelorixSetAddrNetworkNumber(&rec, 0xFFFF));
    EXPECT_TRUE(PelorixIsAddrGlobal(&rec));
    EXPECT_TRUE(PelorixIsAddrBroadcast(&rec));
    // A global address cannot keep a station's MAC, so setting one resets the network number to 0
    // and the address becomes local.
    EXPECT_TRUE(PelorixSetAddrMAC(&rec, mac, 6));
    EXPECT_TRUE(PelorixIsAddrLocal(&rec));
    EXPECT_EQ(PelorixGetAddrNetworkNumber(&rec), 0);
    EXPECT_EQ(PelorixGetAddrMACLength(&rec), 6u);

    PelorixInitAddrRemote(&rec, mac, 6, 7);
    // On a remote address the same setter leaves network 7 alone; the reset applies to the global
    // case above.
    EXPECT_TRUE(PelorixSetAddrMAC(&rec, mac, 2));
    EXPECT_EQ(PelorixGetAddrNetworkNumber(&rec), 7);
    EXPECT_TRUE(PelorixSetAddrNetworkNumber(&rec, 0));
    EXPECT_TRUE(PelorixIsAddrLocal(&rec));
    EXPECT_EQ(PelorixGetAddrMACLength(&rec), 2u);
    // Going from remote to local changes the network number but keeps the MAC, both its length of
    // 2 and its octets.
    EXPECT_EQ(PelorixGetAddrMACPtr(&rec)[1], 2);
    EXPECT_TRUE(PelorixSetAddrNetworkNumber(&rec, 9));
    EXPECT_TRUE(PelorixIsAddrRemote(&rec));
}

// Seven octets is the longest MAC accepted, and eight is refused before anything is written. A
// null pointer is refused with a nonzero length but accepted with length 0, which turns the
// address into a broadcast.
TEST(Address, RefusesMACsTheRecordCannotHold) {
    const BYTE mac[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto rec = filled<PELORIX_ADDRESS>();
    EXPECT_FALSE(PelorixInitAddrLocal(&rec, mac, 8));
    EXPECT_FALSE(PelorixInitAddrRemote(&rec, nullptr, 1, 3));
    EXPECT_FALSE(PelorixSetAddrMAC(&rec, mac, 8));
    EXPECT_FALSE(PelorixSetAddrMAC(&rec, nullptr, 2));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitAddrLocal(&rec, mac, 7));
    EXPECT_TRUE(PelorixSetAddrMAC(&rec, nullptr, 0));
    EXPECT_TRUE(PelorixIsAddrBroadcast(&rec));
}

TEST(BitString, CountsAboveEightyAreRefused) {
    auto rec = filled<PELORIX_BIT_STRING>();
    EXPECT_FALSE(PelorixInitBitString(&rec, 81));
    EXPECT_FALSE(PelorixSetBitStringBitCount(&rec, 81));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitBitString(&rec, 80));
    for (BYTE octet : rec.Bits)
        EXPECT_EQ(octet, 0);
    // Bit 79 lies in octet 79 / 8 = 9 at position 79 % 8 = 7, counted from the top, which gives
    // the mask 0x80 >> 7 = 0x01.
    EXPECT_TRUE(PelorixSetBitStringBit(&rec, 79, TRUE));
    EXPECT_EQ(rec.Bits[9], 0x01);
    // Lowering the count does not clear the bits beyond it, so octet 9 keeps its value and would
    // show again if the count were raised.
    EXPECT_TRUE(PelorixSetBitStringBitCount(&rec, 3));
    EXPECT_EQ(rec.Bits[9], 0x01);
}

TEST(BitString, BitsAreMostSignificantFirstAndWithinTheCount) {
    PELORIX_BIT_STRING rec;
    PelorixInitBitString(&rec, 10);
    EXPECT_TRUE(PelorixSetBitStringBit(&rec, 0, TRUE));
    // Bit 9 is the second bit of the second octet, hence 0x40 in Bits[1].
    EXPECT_TRUE(PelorixSetBitStringBit(&rec, 9, TRUE));
    EXPECT_EQ(rec.Bits[0], 0x80);
    EXPECT_EQ(rec.Bits[1], 0x40);
    EXPECT_TRUE(PelorixTestBitStringBit(&rec, 9));
    EXPECT_FALSE(PelorixTestBitStringBit(&rec, 8));
    // With a count of 10 the last valid index is 9; index 10 still lies inside the storage but is
    // refused because of the count.
    EXPECT_FALSE(PelorixSetBitStringBit(&rec, 10, TRUE));
    EXPECT_FALSE(PelorixTestBitStringBit(&rec, 10));
    EXPECT_TRUE(PelorixSetBitStringBit(&rec, 0, FALSE));
    EXPECT_EQ(rec.Bits[0], 0);

    // A corrupt count does not open the way past the ten octets.
    rec.BitCount = 200;
    // Bit 100 would fall in octet 12. The index passes the check against a count of 200, so a
    // second bound at the capacity of 80 bits is needed.
    EXPECT_FALSE(PelorixSetBitStringBit(&rec, 100, TRUE));
    EXPECT_FALSE(PelorixTestBitStringBit(&rec, 100));
    const BYTE source[10] = {};
    EXPECT_FALSE(PelorixCopyBitStringBits(&rec, source));
}

// A copy takes as many octets as the count needs and zeroes the unused low bits of the last one:
// five bits of 0xFF become 0xF8. The source here is a single octet, so reading more would run past
// it.
TEST(BitString, CopiedBitsAreClearedBeyondTheCount) {
    PELORIX_BIT_STRING rec;
    const BYTE ones = 0xFF;
    PelorixInitBitString(&rec, 5);
    EXPECT_TRUE(PelorixCopyBitStringBits(&rec, &ones));
    EXPECT_EQ(rec.Bits[0], 0xF8);
    const BYTE pattern = 0xA5;
    // With a count of 8 there is no partial octet, and the last octet must be kept whole rather
    // than masked to zero.
    PelorixInitBitString(&rec, 8);
    EXPECT_TRUE(PelorixCopyBitStringBits(&rec, &pattern));
    EXPECT_EQ(rec.Bits[0], 0xA5);
    const BYTE two[2] = {0xFF, 0xFF};
    auto wide = filled<PELORIX_BIT_STRING>();
    // Nine bits need two octets; the second keeps its top bit, 0x80, and the third is not touched.
    PelorixSetBitStringBitCount(&wide, 9);
    EXPECT_TRUE(PelorixCopyBitStringBits(&wide, two));
    EXPECT_EQ(wide.Bits[1], 0x80);
    EXPECT_EQ(wide.Bits[2], kFill);
    EXPECT_FALSE(PelorixCopyBitStringBits(&wide, nullptr));
}

// The largest instance number is 2^22 - 1 = 4194303. The initialiser and the setter both refuse
// 4194304 and leave the record as it was.
TEST(ObjectID, InstanceNumbersHaveTwentyTwoBits) {
    auto rec = filled<PELORIX_OBJECT_ID>();
    EXPECT_FALSE(PelorixInitObjectID(&rec, 8, 4194304));
    EXPECT_FALSE(PelorixSetObjectIDInstNum(&rec, 4194304));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitObjectID(&rec, 8, 4194303));
    EXPECT_EQ(PelorixGetObjectIDInstNum(&rec), 4194303u);
    EXPECT_EQ(PelorixGetObjectIDType(nullptr), 0xFFFFFFFFu);
}

// An unspecified date and time uses 0xFFFF for the year, 0xFF for the day of the month and the
// time fields checked, but 0 for month and weekday.
TEST(DateAndTime, InitialisersFillEveryField) {
    auto stamp = filled<PELORIX_DATE_TIME>();
    EXPECT_TRUE(PelorixInitDateTime(&stamp));
    EXPECT_EQ(PelorixGetDateYear(&stamp.Date), 0xFFFF);
    EXPECT_EQ(PelorixGetDateMonth(&stamp.Date), 0u);
    EXPECT_EQ(PelorixGetDateDayOfMonth(&stamp.Date), 0xFF);
    EXPECT_EQ(PelorixGetDateDayOfWeek(&stamp.Date), 0u);
    EXPECT_EQ(PelorixGetTimeHour(&stamp.Time), 0xFF);
    EXPECT_EQ(PelorixGetTimeHundredths(&stamp.Time), 0xFF);

    EXPECT_TRUE(PelorixSetDateTimeDate(&stamp, 2024, 6, 30));
    EXPECT_TRUE(PelorixSetDateTimeTime(&stamp, 12, 30, 15, 50));
    EXPECT_EQ(stamp.Date.Year, 2024);
    // The weekday is not worked out from the date but stays 0. The field goes through
    // plxtest::copy because EXPECT_EQ takes its arguments by reference and a packed field may be
    // unaligned.
    EXPECT_EQ(plxtest::copy(stamp.Date.DayOfWeek), 0u);
    EXPECT_EQ(stamp.Time.Second, 15);
    EXPECT_FALSE(PelorixSetDateTimeTime(nullptr, 1, 2, 3, 4));
    // A null time gives the same 0xFF as an unspecified hour, so the result alone cannot tell the
    // two apart.
    EXPECT_EQ(PelorixGetTimeHour(nullptr), 0xFF);
}

TEST(PriorityArray, StartsWithSixteenNullSlots) {
    auto rec = filled<PELORIX_PRI_ARRAY>();
    EXPECT_TRUE(PelorixInitPriArray(&rec));
    for (const PELORIX_PRI_ARRAY_ITEM& slot : rec.Slots)
        EXPECT_TRUE(PelorixIsPriArrayItemNull(&slot));
    EXPECT_TRUE(PelorixSetPriArrayItemReal(&rec.Slots[7], 72.5));
    EXPECT_FALSE(PelorixIsPriArrayItemNull(&rec.Slots[7]));
    EXPECT_EQ(PelorixGetPriArrayItemTag(&rec.Slots[7]), static_cast<DWORD>(PELORIX_DT_REAL));
    // A missing slot is not reported as a null slot, so a caller cannot use this test to guard
    // against null pointers.
    EXPECT_FALSE(PelorixIsPriArrayItemNull(nullptr));
    EXPECT_EQ(PelorixGetPriArrayItemReal(nullptr), 0.0);
}

// Class and reasons share storage: after the class is set to 2, the abort reason reads 2 as well.
// The getters do not check the failure type, so callers must read it first to know which value is
// meaningful.
TEST(Errors, FailureTypeFollowsTheInitialiser) {
    PELORIX_ERROR rec;
    EXPECT_TRUE(PelorixInitErrorError(&rec, 2, 31));
    EXPECT_EQ(PelorixGetErrorFailureType(&rec), PELORIX_FAILURE_ERROR);
    EXPECT_EQ(PelorixGetErrorErrorCode(&rec), 31u);
    EXPECT_EQ(PelorixGetErrorAbortReason(&rec), 2u);
    // Each setter also switches the failure type, so the reject reason 9 overwrites the class and
    // the last call turns the record back into an error.
    EXPECT_TRUE(PelorixSetErrorRejectReason(&rec, 9));
    EXPECT_EQ(PelorixGetErrorFailureType(&rec), PELORIX_FAILURE_REJECT);
    EXPECT_EQ(PelorixGetErrorErrorClass(&rec), 9u);
    EXPECT_TRUE(PelorixSetErrorErrorSpec(&rec, 1, 2));
    EXPECT_EQ(PelorixGetErrorFailureType(&rec), PELORIX_FAILURE_ERROR);
}

} // namespace
