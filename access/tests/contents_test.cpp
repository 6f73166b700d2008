// The property-contents descriptor: setting it up, the size of its value, the
// deep copy and the strings, with the bounds of the caller's buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "plx_packed.h"
#include "plxaccess.h"

namespace {

using Octets = std::vector<uint8_t>;

// The descriptor borrows the vector's memory and takes its full length as the buffer size. It goes
// stale if the vector is resized or destroyed.
PELORIX_PROPERTY_CONTENTS over(PELORIX_DATA_TYPE type, Octets& buffer, WORD count) {
    return {type, buffer.data(), static_cast<DWORD>(buffer.size()), count};
}

// Compares the descriptors themselves, including the buffer address; the octets in the buffers are
// not looked at.
bool same(const PELORIX_PROPERTY_CONTENTS& a, const PELORIX_PROPERTY_CONTENTS& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The size includes the terminators: "ab" and "c" take 3 + 2 = 5 octets. In the wider forms a
// terminator is a full unit, so two UCS2 characters take 6 octets and one UCS4 character takes 8.
// Octets after the last counted string do not add to the size.
TEST(ContentsSize, MeasuresStringsOneAfterAnother) {
    Octets ansi{0x61, 0x62, 0, 0x63, 0};
    PELORIX_PROPERTY_CONTENTS c = over(PELORIX_DT_STRING, ansi, 2);
    EXPECT_EQ(PelorixGetContentsSize(&c), 5u);

    Octets ucs2{0x41, 0, 0x42, 0, 0, 0, 0x99, 0x99};
    c = over(PELORIX_DT_STRING_UCS2, ucs2, 1);
    EXPECT_EQ(PelorixGetContentsSize(&c), 6u);

    Octets ucs4{0x41, 0, 0, 0, 0, 0, 0, 0};
    c = over(PELORIX_DT_STRING_UCS4, ucs4, 1);
    EXPECT_EQ(PelorixGetContentsSize(&c), 8u);
}

TEST(ContentsSize, NeverScansPastTheBuffer) {
    // The octets after the buffer hold no terminator either: a scan that went
    // on would run into them.
    Octets memory(64, 0x61);
    // The memory has 64 octets but the descriptor admits 4, so an unterminated string is measured
    // as 4.
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_STRING, memory.data(), 4, 1};
    EXPECT_EQ(PelorixGetContentsSize(&c), 4u);

    Octets two{0x61, 0, 0x62, 0};
    // The count claims five strings where two fit; measuring stops at the end of the buffer.
    c = over(PELORIX_DT_STRING, two, 5);
    EXPECT_EQ(PelorixGetContentsSize(&c), 4u);

    Octets odd{0x41, 0x42, 0x43};
    // Three octets hold one UCS2 unit and half of another. The half must not be read as a full
    // unit, and the result is the buffer size of 3.
    c = over(PELORIX_DT_STRING_UCS2, odd, 1);
    EXPECT_EQ(PelorixGetContentsSize(&c), 3u);

    // Without a buffer the size is 0, whatever BufferSize claims.
    c = {PELORIX_DT_STRING, nullptr, 100, 1};
    EXPECT_EQ(PelorixGetContentsSize(&c), 0u);
}

// The size of a fixed type is the element count times the element size, three dates being 3 * 11 =
// 33. It is not cut to the buffer: three destinations give 177 although the buffer has 64 octets.
// A caller has to compare the result with BufferSize before using it as a length.
TEST(ContentsSize, CountsFixedElementsAndNothingForSizeZeroTypes) {
    Octets buffer(64);
    const std::array<std::pair<PELORIX_DATA_TYPE, size_t>, 9> sizes{{
        {PELORIX_DT_NULL, 0},
        {PELORIX_DT_BOOLEAN, 1},
        {PELORIX_DT_UNSIGNED, 4},
        {PELORIX_DT_REAL, 8},
        {PELORIX_DT_DATE, 11},
        {PELORIX_DT_TIME_STAMP, 19},
        {PELORIX_DT_DESTINATION, 59},
        {PELORIX_DT_ADDRESS_BINDING, 0},
        {PELORIX_DT_OCTET_STRING, sizeof(PELORIX_OCTET_STRING)},
    }};
    for (const auto& [type, size] : sizes) {
        PELORIX_PROPERTY_CONTENTS c = over(type, buffer, 3);
        EXPECT_EQ(PelorixGetContentsSize(&c), 3 * size) << type;
    }
    EXPECT_EQ(PelorixGetContentsSize(nullptr), 0u);
}

// The destination keeps its own pointer and receives the 5 octets the two strings occupy. The
// sixth source octet is no part of the value, so the rest of the destination keeps its fill.
TEST(ContentsCopy, CopiesTypeCountAndOctetsIntoTheOwnBuffer) {
    Octets from{0x61, 0x62, 0, 0x63, 0, 0x77};
    Octets to(8, 0xEE);
    const PELORIX_PROPERTY_CONTENTS src = over(PELORIX_DT_STRING, from, 2);
    PELORIX_PROPERTY_CONTENTS dst = over(PELORIX_DT_NULL, to, 7);
    EXPECT_TRUE(PelorixCopyContents(&dst, &src));
    EXPECT_EQ(dst.Type, PELORIX_DT_STRING);
    EXPECT_EQ(dst.ElementsNum, 2);
    EXPECT_EQ(plxtest::copy(dst.Buffer), to.data());
    EXPECT_EQ(to, (Octets{0x61, 0x62, 0, 0x63, 0, 0xEE, 0xEE, 0xEE}));
}

// With a size of 0 there is nothing to read or write, so the null source buffer is no reason to
// refuse; type and count are still taken over.
TEST(ContentsCopy, OfASizeZeroTypeCopiesTypeAndCountOnly) {
    Octets to(4, 0xEE);
    const PELORIX_PROPERTY_CONTENTS src{PELORIX_DT_ADDRESS_BINDING, nullptr, 0, 3};
    PELORIX_PROPERTY_CONTENTS dst = over(PELORIX_DT_NULL, to, 1);
    EXPECT_TRUE(PelorixCopyContents(&dst, &src));
    EXPECT_EQ(dst.Type, PELORIX_DT_ADDRESS_BINDING);
    EXPECT_EQ(dst.ElementsNum, 3);
    EXPECT_EQ(to, Octets(4, 0xEE));
}

TEST(ContentsCopy, RefusesValuesBeyondEitherBuffer) {
    Octets from(8, 1);
    Octets to(16, 0xEE);
    // Three unsigned values do not lie in an 8-octet source buffer.
    PELORIX_PROPERTY_CONTENTS src = over(PELORIX_DT_UNSIGNED, from, 3);
    PELORIX_PROPERTY_CONTENTS dst = over(PELORIX_DT_NULL, to, 1);
    const PELORIX_PROPERTY_CONTENTS before = dst;
    // Three values need 12 octets and the source has 8, so copying would read past its end even
    // though the destination has room for 16.
    EXPECT_FALSE(PelorixCopyContents(&dst, &src));
    EXPECT_TRUE(same(dst, before));

    // Two fit the source but not a 4-octet destination.
    src.ElementsNum = 2;
    // Two values take 8 octets, which the source holds, so this time the destination's limit of 4
    // is what refuses the copy.
    dst.BufferSize = 4;
    EXPECT_FALSE(PelorixCopyContents(&dst, &src));
    // No part of the value was copied: the size is checked before the first octet is written.
    EXPECT_EQ(to, Octets(16, 0xEE));
    EXPECT_FALSE(PelorixCopyContents(nullptr, &src));
    EXPECT_FALSE(PelorixCopyContents(&dst, nullptr));
}

// A pointer and its size must be given together, and the cases differ in when both may be left
// out: for the null type, for an array of no elements and for an empty raw buffer.
TEST(ContentsSetUp, NeedsABufferExceptForNull) {
    Octets buffer(8);
    PELORIX_PROPERTY_CONTENTS c{};
    EXPECT_TRUE(PelorixInitContentsToVar(&c, PELORIX_DT_NULL, nullptr, 0));
    // A null value still counts as one element, so a count of 0 is not how null is recognised.
    EXPECT_EQ(c.ElementsNum, 1);
    EXPECT_FALSE(PelorixInitContentsToVar(&c, PELORIX_DT_UNSIGNED, nullptr, 4));
    EXPECT_FALSE(PelorixInitContentsToVar(&c, PELORIX_DT_UNSIGNED, buffer.data(), 0));
    EXPECT_TRUE(PelorixInitContentsToVar(&c, PELORIX_DT_UNSIGNED, buffer.data(), 8));
    EXPECT_EQ(c.Type, PELORIX_DT_UNSIGNED);

    EXPECT_TRUE(PelorixInitContentsToArray(&c, PELORIX_DT_UNSIGNED, nullptr, 0, 0));
    // Two elements need a buffer; the call above succeeds without one because its count is 0.
    EXPECT_FALSE(PelorixInitContentsToArray(&c, PELORIX_DT_UNSIGNED, nullptr, 0, 2));
    EXPECT_TRUE(PelorixInitContentsToArray(&c, PELORIX_DT_UNSIGNED, buffer.data(), 8, 2));
    EXPECT_EQ(c.ElementsNum, 2);

    EXPECT_TRUE(PelorixInitContentsToBuf(&c, nullptr, 0));
    EXPECT_FALSE(PelorixInitContentsToBuf(&c, buffer.data(), 0));
    EXPECT_FALSE(PelorixInitContentsToBuf(&c, nullptr, 8));
    EXPECT_TRUE(PelorixInitContentsToBuf(&c, buffer.data(), 8));
    EXPECT_EQ(c.Type, PELORIX_DT_RAW_BUFFER);
    // A raw buffer has been attached but holds no value yet, hence the count of 0.
    EXPECT_EQ(c.ElementsNum, 0);

    EXPECT_FALSE(PelorixSetContentsBuffer(&c, buffer.data(), 0));
    EXPECT_FALSE(PelorixSetContentsBuffer(&c, nullptr, 3));
    EXPECT_TRUE(PelorixSetContentsBuffer(&c, buffer.data(), 3));
    EXPECT_EQ(c.BufferSize, 3u);
    EXPECT_FALSE(PelorixInitContentsToVar(nullptr, PELORIX_DT_NULL, nullptr, 0));
}

// Empty and null are different states. A raw buffer without a value is empty until a value is set,
// while a null value has the type PELORIX_DT_NULL and a count of 1.
TEST(ContentsTests, EmptyAndNull) {
    Octets buffer(8);
    PELORIX_PROPERTY_CONTENTS c{};
    PelorixInitContentsToBuf(&c, buffer.data(), 8);
    EXPECT_TRUE(PelorixIsContentsEmpty(&c));
    PelorixSetContentsUnsigned(&c, 5);
    EXPECT_FALSE(PelorixIsContentsEmpty(&c));
    // A missing descriptor is treated as null but not as empty, so the two tests give opposite
    // answers for it.
    EXPECT_FALSE(PelorixIsContentsEmpty(nullptr));
    EXPECT_TRUE(PelorixIsContentsNull(nullptr));
    EXPECT_FALSE(PelorixIsContentsNull(&c));
    EXPECT_TRUE(PelorixSetContentsNull(&c));
    EXPECT_TRUE(PelorixIsContentsNull(&c));
    EXPECT_EQ(c.ElementsNum, 1);
}

TEST(ContentsRecords, PriorityArrayHoldsSixteenNullSlots) {
    PELORIX_PRI_ARRAY array;
    // The fill makes sure that the slots are null because the initialiser wrote them, not because
    // the memory happened to be zero.
    std::memset(&array, 0x5A, sizeof(array));
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_NULL, &array, sizeof(array), 0};
    EXPECT_TRUE(PelorixInitInContentsPriArray(&c));
    EXPECT_EQ(c.Type, PELORIX_DT_PRI_ARRAY);
    EXPECT_EQ(c.ElementsNum, 16);
    for (const PELORIX_PRI_ARRAY_ITEM& slot : array.Slots)
        EXPECT_TRUE(PelorixIsPriArrayItemNull(&slot));
    // One octet short is refused; the buffer has to hold the complete array of sixteen slots.
    c.BufferSize = sizeof(array) - 1;
    EXPECT_FALSE(PelorixInitInContentsPriArray(&c));
}

TEST(ContentsStrings, CopyWithTheTerminatorWithinTheBuffer) {
    Octets buffer(6, 0xEE);
    PELORIX_PROPERTY_CONTENTS c = over(PELORIX_DT_NULL, buffer, 0);
    // Five characters and the terminator fill the six octets exactly. The six characters tried
    // below would need seven and are refused with the descriptor unchanged.
    EXPECT_TRUE(PelorixCopyContentsString(&c, "abcde"));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING);
    EXPECT_EQ(c.ElementsNum, 1);
    EXPECT_STREQ(PelorixGetContentsStringPtr(&c), "abcde");

    const PELORIX_PROPERTY_CONTENTS before = c;
    EXPECT_FALSE(PelorixCopyContentsString88591(&c, "abcdef"));
    EXPECT_TRUE(same(c, before));
    EXPECT_FALSE(PelorixCopyContentsString(&c, nullptr));

    // Two characters and a terminator take 3 * 2 = 6 octets in UCS2 and just fit; in UCS4 they
    // take 12, so the next copy fails and the type stays UCS2.
    EXPECT_TRUE(PelorixCopyContentsStringUCS2(&c, u"ab"));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING_UCS2);
    EXPECT_EQ(std::u16string(PelorixGetContentsStringUCS2Ptr(&c)), u"ab");
    EXPECT_FALSE(PelorixCopyContentsStringUCS4(&c, U"ab"));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING_UCS2);

    Octets wide(12);
    c = over(PELORIX_DT_NULL, wide, 0);
    EXPECT_TRUE(PelorixCopyContentsStringUCS4(&c, U"ab"));
    EXPECT_EQ(PelorixGetContentsSize(&c), 12u);
    EXPECT_TRUE(PelorixCopyContentsStringJISC6226(&c, "x"));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING_JISC6226);
}

TEST(ContentsStrings, TheEmptyStringSetsTypeAndCountEvenWithoutBuffer) {
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_UNSIGNED, nullptr, 0, 5};
    // Here a FALSE result does not mean an untouched descriptor: type and count are set first, and
    // only the terminator could not be written. The copy routines above differ, leaving the
    // descriptor alone when they fail.
    EXPECT_FALSE(PelorixInitInContentsString(&c));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING);
    EXPECT_EQ(c.ElementsNum, 1);
    Octets buffer(3, 0xEE);
    c = over(PELORIX_DT_NULL, buffer, 0);
    EXPECT_TRUE(PelorixInitInContentsString(&c));
    // The empty string is a single zero octet; the rest of the buffer is left as it was.
    EXPECT_EQ(buffer, (Octets{0, 0xEE, 0xEE}));
    EXPECT_FALSE(PelorixInitInContentsString(nullptr));
}

// What gets copied is the record with its pointer, not the text, so the pointer read back is the
// original one and the text must outlive the contents. The size is likewise that of the record,
// whatever the length of the text.
TEST(ContentsStrings, ADBCSStringCopiesItsRecordOnly) {
    static const char text[] = "\x82\xa0";
    const PELORIX_DBCS_STRING dbcs{932, text};
    PELORIX_DBCS_STRING slot{};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_NULL, &slot, sizeof(slot), 0};
    EXPECT_TRUE(PelorixCopyContentsStringDBCS(&c, &dbcs));
    EXPECT_EQ(c.Type, PELORIX_DT_STRING_DBCS);
    EXPECT_EQ(plxtest::copy(PelorixGetContentsStringDBCSPtr(&c)->String), text);
    EXPECT_EQ(PelorixGetContentsSize(&c), sizeof(PELORIX_DBCS_STRING));
}

TEST(ContentsObjList, CopiesTheIdentifiersWhenTheyFit) {
    const PELORIX_OBJECT_ID ids[2] = {{8, 1}, {0, 2}};
    std::array<PELORIX_OBJECT_ID, 2> slots{};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_NULL, slots.data(), sizeof(slots) - 1, 0};
    // The buffer is one octet short for two identifiers, so the call fails as a whole instead of
    // copying the one that fits.
    EXPECT_FALSE(PelorixCopyContentsObjList(&c, ids, 2));
    EXPECT_EQ(c.Type, PELORIX_DT_NULL);
    c.BufferSize = sizeof(slots);
    EXPECT_TRUE(PelorixCopyContentsObjList(&c, ids, 2));
    EXPECT_EQ(c.Type, PELORIX_DT_OBJECT_ID);
    EXPECT_EQ(c.ElementsNum, 2);
    EXPECT_EQ(slots[1].InstNum, 2u);
    // A null list is refused when it should hold an identifier, but accepted with a count of 0,
    // which leaves contents with no elements.
    EXPECT_FALSE(PelorixCopyContentsObjList(&c, nullptr, 1));
    EXPECT_TRUE(PelorixCopyContentsObjList(&c, nullptr, 0));
    EXPECT_EQ(c.ElementsNum, 0);
}

} // namespace
