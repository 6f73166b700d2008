// Whole property values: the datatype and kind of the property decide how
// the encoded value fills a PELORIX_PROPERTY_CONTENTS, and the way back.
#include <gtest/gtest.h>

#include "apil_descriptors.h"
#include "codec_test_support.h"

namespace {

// Object types and properties go to the codec as plain BACnet numbers, so the few cases without a
// constant below, such as 20 and 131, are of the same kind.
constexpr uint32_t kAnalogInput = 0, kAnalogOutput = 1, kBinaryInput = 3, kDevice = 8,
                   kMultiStateInput = 13, kSchedule = 17;
constexpr uint32_t kPresentValue = 85, kObjectList = 76, kPriorityArray = 87, kObjectName = 77,
                   kStateText = 110;

// Type and ElementsNum start with junk, so a test that finds the right values knows the decoder
// wrote them. The result borrows the vector's storage: the buffer must outlive it and must not be
// resized meanwhile.
PELORIX_PROPERTY_CONTENTS Contents(Octets& buffer) {
    PELORIX_PROPERTY_CONTENTS c{};
    c.Type = 12345;
    // data() of an empty vector need not be null, so null is set explicitly; with size 0 it asks
    // the decoder for a count without storage.
    c.Buffer = buffer.empty() ? nullptr : buffer.data();
    c.BufferSize = static_cast<DWORD>(buffer.size());
    c.ElementsNum = 77;
    return c;
}

// An index of -1 means the whole property, 0 the size of an array and a higher one a single
// element.
APIL_RV DecodeValue(uint32_t objectType, uint32_t property, int32_t index, const Octets& value,
                    PELORIX_PROPERTY_CONTENTS* contents) {
    return ApilDecodeValue(objectType, property, index, value.data(),
                           static_cast<uint32_t>(value.size()), contents);
}

// Gives the octets the decoded value needs in a buffer. A result of 0 is ambiguous: a null value
// and an unknown property both give it.
uint32_t SizeOf(uint32_t objectType, uint32_t property, int32_t index, const Octets& value) {
    return ApilDecodedValueSize(objectType, property, index, value.data(),
                                static_cast<uint32_t>(value.size()));
}

TEST(PropertyType, ComesFromTheDescriptors) {
    // The descriptor version is chosen first, because the lookups below are answered from the
    // descriptors.
    ApilUseDescriptorVersion(4, 2);
    struct {
        uint32_t objectType, property;
        int32_t code;
        uint32_t kind;
    } const cases[] = {
        {kAnalogInput, kPresentValue, PELORIX_DT_REAL, APIL_KIND_SINGLE},
        {kBinaryInput, kPresentValue, PELORIX_DT_ENUMERATED, APIL_KIND_SINGLE},
        {kDevice, kObjectList, PELORIX_DT_OBJECT_ID, APIL_KIND_ARRAY},
        {kSchedule, kPresentValue, PELORIX_DT_ANY_PRIMITIVE, APIL_KIND_SINGLE},
        {20, 131, PELORIX_DT_LOG_RECORD, APIL_KIND_LIST},
    };
    for (const auto& c : cases) {
        int32_t code = 0;
        uint32_t kind = 9;
        ASSERT_TRUE(ApilGetPropertyType(c.objectType, c.property, &code, &kind));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(kind, c.kind);
    }
    int32_t code;
    uint32_t kind;
    // The object list belongs to the device, not to an analog input, so the pair is refused; code
    // and kind stay unread and need no start value.
    EXPECT_FALSE(ApilGetPropertyType(kAnalogInput, kObjectList, &code, &kind));
}

TEST(DecodeValue, OneValue) {
    Octets buffer(8, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    // 44 is application tag 4 (real) with length 4, and 42 90 00 00 is 72.0 in single precision.
    // It is stored as a double, hence 8 octets for 4 encoded ones.
    ASSERT_EQ(DecodeValue(kAnalogInput, kPresentValue, -1, Hex("44 42 90 00 00"), &c), APIL_RV_OK);
    // The unary plus passes a copy of the field: EXPECT_EQ takes references, and a member of a
    // packed struct cannot be bound to one.
    EXPECT_EQ(+c.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+c.ElementsNum, 1);
    EXPECT_EQ(buffer, Rec(72.0));
    EXPECT_EQ(SizeOf(kAnalogInput, kPresentValue, -1, Hex("44 42 90 00 00")), 8u);
}

TEST(DecodeValue, NullOfAnUnsignedPropertyWritesNothing) {
    Octets buffer(4, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    // The single octet 00 is an application-tagged null. The type reported follows the value, not
    // the unsigned type of the property, yet it still counts as one element.
    ASSERT_EQ(DecodeValue(kMultiStateInput, kPresentValue, -1, Hex("00"), &c), APIL_RV_OK);
    EXPECT_EQ(+c.Type, PELORIX_DT_NULL);
    EXPECT_EQ(+c.ElementsNum, 1);
    EXPECT_EQ(buffer, Octets(4, 0xAA));
    EXPECT_EQ(SizeOf(kMultiStateInput, kPresentValue, -1, Hex("00")), 0u);
}

TEST(DecodeValue, ArrayIndexZeroIsTheArraySize) {
    Octets buffer(4, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    // 21 0C is an unsigned of one octet, 12. Index 0 thus changes the result type from object
    // identifier to unsigned.
    ASSERT_EQ(DecodeValue(kDevice, kObjectList, 0, Hex("21 0C"), &c), APIL_RV_OK);
    EXPECT_EQ(+c.Type, PELORIX_DT_UNSIGNED);
    EXPECT_EQ(+c.ElementsNum, 1);
    EXPECT_EQ(buffer, Rec(uint32_t{12}));
    EXPECT_EQ(SizeOf(kDevice, kObjectList, 0, Hex("21 0C")), 4u);

    // One octet less than the count needs: the call must fail before it writes a part of it.
    Octets small(3, 0xAA);
    c = Contents(small);
    EXPECT_EQ(DecodeValue(kDevice, kObjectList, 0, Hex("21 0C"), &c), APIL_RV_TOO_SMALL);
    EXPECT_EQ(small, Octets(3, 0xAA));
}

TEST(DecodeValue, WholeArrayCountsItsElements) {
    // An object identifier holds the type in its upper 10 bits and the instance in the lower 22:
    // 02 00 00 01 is type 8, instance 1, and 00 40 00 02 is type 1, instance 2. Three records of 8
    // octets make the 24 below.
    const Octets list = Hex("C4 02 00 00 01 C4 00 00 00 05 C4 00 40 00 02");
    EXPECT_EQ(SizeOf(kDevice, kObjectList, -1, list), 24u);
    Octets buffer(24, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    ASSERT_EQ(DecodeValue(kDevice, kObjectList, -1, list, &c), APIL_RV_OK);
    EXPECT_EQ(+c.Type, PELORIX_DT_OBJECT_ID);
    EXPECT_EQ(+c.ElementsNum, 3);
    EXPECT_EQ(buffer, Concat(Concat(Rec(PELORIX_OBJECT_ID{8, 1}), Rec(PELORIX_OBJECT_ID{0, 5})),
                             Rec(PELORIX_OBJECT_ID{1, 2})));

    // Without a buffer the elements are only counted.
    Octets none;
    c = Contents(none);
    ASSERT_EQ(DecodeValue(kDevice, kObjectList, -1, list, &c), APIL_RV_OK);
    EXPECT_EQ(+c.ElementsNum, 3);

    // The walk stops at a closing tag.
    c = Contents(buffer);
    // 3F closes context tag 3. The list after it is ignored without an error, so the count is 1
    // and not 4.
    ASSERT_EQ(DecodeValue(kDevice, kObjectList, -1, Concat(Hex("C4 02 00 00 01 3F"), list), &c),
              APIL_RV_OK);
    EXPECT_EQ(+c.ElementsNum, 1);

    // Two records fit in 23 octets and the third lacks one. What the buffer holds after this
    // failure is left open.
    Octets small(23, 0xAA);
    c = Contents(small);
    EXPECT_EQ(DecodeValue(kDevice, kObjectList, -1, list, &c), APIL_RV_TOO_SMALL);

    // A single element by its index.
    c = Contents(buffer);
    // The index does not select from the encoded octets: the value given is already the one
    // element.
    ASSERT_EQ(DecodeValue(kDevice, kObjectList, 2, Hex("C4 00 00 00 05"), &c), APIL_RV_OK);
    EXPECT_EQ(+c.ElementsNum, 1);
}

TEST(DecodeValue, ArrayOfStringsKeepsEachTextInline) {
    // 73 and 74 announce 3 and 4 octets, the first of each being the character set. Decoding drops
    // that octet and adds a terminating zero, so "On" and "Off" take 3 + 4 = 7 octets.
    const Octets texts = Hex("73 00 4F 6E 74 00 4F 66 66");
    EXPECT_EQ(SizeOf(kMultiStateInput, kStateText, -1, texts), 7u);
    Octets buffer(7, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    ASSERT_EQ(DecodeValue(kMultiStateInput, kStateText, -1, texts, &c), APIL_RV_OK);
    EXPECT_EQ(+c.ElementsNum, 2);
    EXPECT_EQ(buffer, Octets({'O', 'n', 0, 'O', 'f', 'f', 0}));
}

TEST(DecodeValue, OctetStringRecordAtTheFrontItsOctetsAtTheEnd) {
    // The 5 in 65 says that the length follows in the next octet: 14 is 20. A schedule's present
    // value may be any primitive, so the type reported comes from this tag.
    const Octets value = Concat(Hex("65 14"), Repeat("5A", 20));
    EXPECT_EQ(SizeOf(kSchedule, kPresentValue, -1, value), 20 + sizeof(PELORIX_OCTET_STRING));
    // Four octets more than the 36 needed, to show the layout: the record fills 0 to 15, the
    // octets fill 20 to 39, and the gap between them stays untouched.
    Octets buffer(40, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    ASSERT_EQ(DecodeValue(kSchedule, kPresentValue, -1, value, &c), APIL_RV_OK);
    EXPECT_EQ(+c.Type, PELORIX_DT_OCTET_STRING);
    EXPECT_EQ(+c.ElementsNum, 1);
    PELORIX_OCTET_STRING record;
    std::memcpy(&record, buffer.data(), sizeof record);
    EXPECT_EQ(sizeof record, 16u);
    // The record points into the same buffer, so it is valid just as long as the buffer stays in
    // place.
    EXPECT_EQ(+record.Buffer, buffer.data() + 20);
    EXPECT_EQ(+record.Count, 20u);
    EXPECT_EQ(Octets(buffer.begin() + 16, buffer.begin() + 20), Repeat("AA", 4));
    EXPECT_EQ(Octets(buffer.begin() + 20, buffer.end()), Repeat("5A", 20));
}

TEST(DecodeValue, PriorityArrayOfItemsAndNulls) {
    // Priority 8 holds 72.0 and the other 15 slots are null. A null still takes a whole item here,
    // which keeps slot n at index n - 1.
    const Octets slots = Concat(Concat(Repeat("00", 7), Hex("44 42 90 00 00")), Repeat("00", 8));
    EXPECT_EQ(SizeOf(kAnalogOutput, kPriorityArray, -1, slots),
              16 * sizeof(PELORIX_PRI_ARRAY_ITEM));
    PELORIX_PRI_ARRAY array;
    Octets buffer(sizeof array, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    ASSERT_EQ(DecodeValue(kAnalogOutput, kPriorityArray, -1, slots, &c), APIL_RV_OK);
    EXPECT_EQ(+c.Type, PELORIX_DT_PRI_ARRAY);
    EXPECT_EQ(+c.ElementsNum, 16);
    std::memcpy(&array, buffer.data(), sizeof array);
    EXPECT_EQ(+array.Slots[0].Tag, static_cast<DWORD>(PELORIX_DT_NULL));
    EXPECT_EQ(+array.Slots[7].Tag, static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(+array.Slots[7].Value.Real, 72.0);

    Octets out(64);
    uint32_t written = 0;
    // The decoded contents serve directly as input, so this must come before c is set up again.
    // The slots return to 7 + 5 + 8 = 20 octets.
    ASSERT_EQ(ApilEncodeValue(&c, out.data(), out.size(), &written), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), slots);

    // One slot by its index; a slot that holds a text cannot be kept.
    Octets item(sizeof(PELORIX_PRI_ARRAY_ITEM));
    c = Contents(item);
    ASSERT_EQ(DecodeValue(kAnalogOutput, kPriorityArray, 8, Hex("44 42 90 00 00"), &c), APIL_RV_OK);
    EXPECT_EQ(+c.ElementsNum, 1);
    // The text is well formed, a character set octet and eight letters, so the error concerns what
    // an item can hold and not the encoding.
    EXPECT_EQ(
        DecodeValue(kAnalogOutput, kPriorityArray, 8, Hex("75 09 00 41 41 41 41 41 41 41 41"), &c),
        APIL_RV_OUT_OF_RANGE);
}

TEST(DecodeValue, UnknownPropertiesAndMalformedValuesFail) {
    Octets buffer(16, 0xAA);
    PELORIX_PROPERTY_CONTENTS c = Contents(buffer);
    // The value itself is a complete unsigned; the error comes from the property, which an analog
    // input does not have.
    EXPECT_EQ(DecodeValue(kAnalogInput, kObjectList, -1, Hex("21 01"), &c), APIL_RV_SOURCE_SHORT);
    EXPECT_EQ(SizeOf(kAnalogInput, kObjectList, -1, Hex("21 01")), 0u);
    // The real announces 4 octets and has 2; the text on the next line announces 32 and has 2.
    // Neither may touch the buffer, as the check after them shows.
    EXPECT_NE(DecodeValue(kAnalogInput, kPresentValue, -1, Hex("44 42 90"), &c), APIL_RV_OK);
    EXPECT_NE(DecodeValue(kAnalogInput, kObjectName, -1, Hex("75 20 00 41"), &c), APIL_RV_OK);
    EXPECT_EQ(buffer, Octets(16, 0xAA));
    // Elements lie at the stride of their records: a null, which takes no
    // room, cannot stand for one (life-safety-point, alarm-values).
    EXPECT_EQ(SizeOf(21, 7, -1, Hex("91 01 91 02")), 8u);
    // The buffer has room for more than the two values, so it is the null between them that fails,
    // not a lack of space.
    EXPECT_EQ(DecodeValue(21, 7, -1, Hex("91 01 00 91 02"), &c), APIL_RV_MALFORMED);
    // A list that breaks off may leave the elements before the break.
    EXPECT_NE(DecodeValue(kDevice, kObjectList, -1, Hex("C4 02 00 00 01 C4 00"), &c), APIL_RV_OK);
}

TEST(EncodeValue, EncodesEveryElement) {
    Octets records = Concat(Rec(PELORIX_OBJECT_ID{8, 1}), Rec(PELORIX_OBJECT_ID{0, 5}));
    PELORIX_PROPERTY_CONTENTS c = Contents(records);
    c.Type = PELORIX_DT_OBJECT_ID;
    c.ElementsNum = 2;
    Octets out(16);
    uint32_t written = 99;
    ASSERT_EQ(ApilEncodeValue(&c, out.data(), 16, &written), APIL_RV_OK);
    out.resize(written);
    EXPECT_EQ(out, Hex("C4 02 00 00 01 C4 00 00 00 05"));

    // The two identifiers need 5 octets each, so 9 is one too few.
    Octets tight(9);
    EXPECT_EQ(ApilEncodeValue(&c, tight.data(), 9, &written), APIL_RV_TOO_SMALL);

    // Three records would take 24 octets and BufferSize says 16: the count is checked against the
    // source before it is trusted.
    c.ElementsNum = 3;
    EXPECT_EQ(ApilEncodeValue(&c, out.data(), 16, &written), APIL_RV_SOURCE_SHORT);

    c.ElementsNum = 0;
    ASSERT_EQ(ApilEncodeValue(&c, out.data(), 16, &written), APIL_RV_OK);
    EXPECT_EQ(written, 0u);
}

TEST(EncodeValue, RefusesBadDescriptors) {
    Octets none;
    PELORIX_PROPERTY_CONTENTS c = Contents(none);
    uint32_t written;
    Octets out(4);
    c.Type = PELORIX_DT_UNSIGNED;
    c.ElementsNum = 1;
    EXPECT_EQ(ApilEncodeValue(&c, out.data(), 4, &written), APIL_RV_INVALID_ARGUMENT);
    EXPECT_EQ(ApilEncodeValue(nullptr, out.data(), 4, &written), APIL_RV_INVALID_ARGUMENT);
    // A null has no content to read, so the missing buffer that failed an unsigned above is
    // accepted here.
    c.Type = PELORIX_DT_NULL;
    ASSERT_EQ(ApilEncodeValue(&c, out.data(), 4, &written), APIL_RV_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(out[0], 0x00);
    Octets buffer(4);
    c = Contents(buffer);
    // A real buffer is given this time, so that the unknown type is what fails.
    c.Type = 0x777;
    EXPECT_EQ(ApilEncodeValue(&c, out.data(), 4, &written), APIL_RV_NO_DATATYPE);
}

TEST(ErrorClassCode, RoundTripsAndLimits) {
    // Two enumerated values, class 2 and code 0x20 = 32, of two octets each; every shorter cut
    // must fail.
    const Octets encoded = Hex("91 02 91 20");
    PELORIX_ERROR_TYPE error{};
    uint32_t consumed = 0;
    ASSERT_EQ(ApilDecodeErrorClassCode(encoded.data(), 4, &error, &consumed), APIL_RV_OK);
    EXPECT_EQ(+error.Class, 2u);
    EXPECT_EQ(+error.Code, 32u);
    EXPECT_EQ(consumed, 4u);
    for (uint32_t n = 0; n < 4; ++n)
        EXPECT_NE(ApilDecodeErrorClassCode(encoded.data(), n, &error, &consumed), APIL_RV_OK);

    Octets out(8);
    uint32_t written = 0;
    // The record has been through four failed decodes by now, so the match also shows that they
    // left its class and code intact.
    ASSERT_EQ(ApilEncodeErrorClassCode(&error, out.data(), 8, &written), APIL_RV_OK);
    out.resize(written);
    EXPECT_EQ(out, encoded);
    // 65536 is the first value that does not fit in 16 bits.
    const PELORIX_ERROR_TYPE wide{65536, 1};
    EXPECT_EQ(ApilEncodeErrorClassCode(&wide, out.data(), 8, &written), APIL_RV_INVALID_ARGUMENT);
    // 300 is 0x012C and needs two octets, so the tag becomes 92 where a small code has 91.
    const PELORIX_ERROR_TYPE twoOctets{2, 300};
    ASSERT_EQ(ApilEncodeErrorClassCode(&twoOctets, out.data(), 8, &written), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), Hex("91 02 92 01 2C"));
}

TEST(UnsignedFields, SixteenAndThirtyTwoBits) {
    uint16_t narrow = 0;
    uint32_t wide = 0, consumed = 0;
    // Length 3, value 65536: one more than the 16-bit decoder can return, while the 32-bit one
    // takes it.
    const Octets big = Hex("23 01 00 00");
    EXPECT_EQ(ApilDecodeUnsigned16(big.data(), 4, &consumed, &narrow), APIL_RV_OUT_OF_RANGE);
    ASSERT_EQ(ApilDecodeUnsigned32(big.data(), 4, &consumed, &wide), APIL_RV_OK);
    EXPECT_EQ(wide, 65536u);
    EXPECT_EQ(consumed, 4u);
    const Octets small = Hex("22 FF FF");
    ASSERT_EQ(ApilDecodeUnsigned16(small.data(), 3, &consumed, &narrow), APIL_RV_OK);
    EXPECT_EQ(narrow, 0xFFFF);
    EXPECT_NE(ApilDecodeUnsigned16(small.data(), 2, &consumed, &narrow), APIL_RV_OK);

    Octets out(8);
    uint32_t written = 0;
    // The last argument is the tag octet without its length: 0x28 is context tag 2, and the length
    // 2 makes it 2A. The value is still the one decoded before the failed call above.
    ASSERT_EQ(ApilEncodeUnsigned16(&narrow, out.data(), 8, &written, 0x28), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), Hex("2A FF FF"));
    wide = 0x01000000;
    // With 0xFF the application tag for unsigned is written instead, 24 for four octets.
    ASSERT_EQ(ApilEncodeUnsigned32(&wide, out.data(), 8, &written, 0xFF), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), Hex("24 01 00 00 00"));
}

} // namespace
