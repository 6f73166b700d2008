// Request encoders against hand-written requests, answer decoders against
// hand-written answers, and the rules that classify answer values.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "apil_codec.h"
#include "apil_rv.h"
#include "hex_bytes.h"
#include "property_read_acks.h"
#include "request_encoders.h"
#include "tag_lengths.h"
#include "value_classes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns just the octets written: the buffer starts at full capacity and is trimmed to the
// writer's length. The status is checked with EXPECT because gtest's ASSERT macros need a void
// function, so after a failure the caller still compares whatever was written.
Bytes encode(ApilParamEncoder encoder, const void* request, uint32_t capacity = 200) {
    Bytes out(capacity);
    ApilWriter w = ApilMakeWriter(out.data(), capacity);
    EXPECT_EQ(encoder(w, request), APIL_RV_OK);
    out.resize(w.length);
    return out;
}

TEST(RequestEncoders, ReadProperty) {
    struct Case {
        PELORIX_OBJ_PROP_REFERENCE ref;
        const char* octets;
    };
    // An identifier is the type shifted left by 22 bits plus the instance: {8, 4194303} gives
    // 02000000 + 3FFFFF = 02 3F FF FF. Numbers take the fewest octets, so 85 goes as 19 55 and 300
    // as 1A 01 2C. Index -1 means no index and leaves tag 2 out, while index 0 is a real index and
    // is sent as 29 00.
    const Case cases[] = {
        {{{0, 1}, 85, -1}, "0C 00 00 00 01 19 55"},
        {{{8, 4194303}, 76, 0}, "0C 02 3F FF FF 19 4C 29 00"},
        {{{2, 7}, 300, 258}, "0C 00 80 00 07 1A 01 2C 2A 01 02"},
        {{{17, 1}, 4194302, -1}, "0C 04 40 00 01 1B 3F FF FE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(ApilEncodeReadProperty, &c.ref), Hex(c.octets)) << c.octets;
}

TEST(RequestEncoders, ReadPropertyMultiple) {
    PELORIX_PROP_REFERENCE first[] = {{85, -1}, {77, 2}};
    PELORIX_PROP_REFERENCE second[] = {{8, -1}};
    PELORIX_RPM_HOOK_LIST lists[] = {{{0, 1}, 2, first}, {{8, 99}, 1, second}};
    // The counts in the records, 2 lists with 2 and 1 references, drive the encoder. Each object
    // gives its identifier and then its references between 1E and 1F; only the reference with
    // index 2 carries a 19 02 after its property.
    PELORIX_RPM_HOOK_INFO request{2, lists};
    EXPECT_EQ(encode(ApilEncodeRPMRequest, &request),
              Hex("0C 00 00 00 01 1E 09 55 09 4D 19 02 1F 0C 02 00 00 63 1E 09 08 1F"));
}

TEST(RequestEncoders, SubscriptionsWritesAndDeviceControl) {
    // The leading 1 makes the confirmation flag (29 01) and the lifetime (600 = 02 58) go out.
    // With 0 there, as in the cancelling record below, both are left out although the record still
    // holds them.
    PELORIX_COV_CONTEXT subscribe{1, 18, {0, 2}, 1, 600};
    EXPECT_EQ(encode(ApilEncodeSubscribeCOV, &subscribe),
              Hex("09 12 1C 00 00 00 02 29 01 3A 02 58"));
    PELORIX_COV_CONTEXT cancel{0, 18, {0, 2}, 1, 600};
    EXPECT_EQ(encode(ApilEncodeSubscribeCOV, &cancel), Hex("09 12 1C 00 00 00 02"));

    // All optional parts are on here: the flag as 29 00, the lifetime 60 as 39 3C and the
    // increment 0.5 as the four-octet real 3F 00 00 00. The property reference stands between its
    // own tags 4E and 4F.
    PELORIX_COVP_INFO covp{7, 5, {1, 3}, 0, 60, {85, -1}, 0.5};
    EXPECT_EQ(encode(ApilEncodeSubscribeCOVProperty, &covp),
              Hex("09 05 1C 00 40 00 03 29 00 39 3C 4E 09 55 4F 5C 3F 00 00 00"));

    // The value is handed over already encoded, tag octet 44 included, and must appear unchanged
    // between 3E and 3F.
    const uint8_t value[] = {0x44, 0x41, 0xAC, 0x00, 0x00};
    ApilWriteRequest write{{1, 3}, 85, -1, value, sizeof value, 8};
    EXPECT_EQ(encode(ApilEncodeWriteProperty, &write),
              Hex("0C 00 40 00 03 19 55 3E 44 41 AC 00 00 3F 49 08"));
    // Priority 8 went out above as 49 08. The WritePropertyMultiple encoder differs and does carry
    // a priority of 0. The new index 2 has to land between the property and the value, as 29 02.
    write.priority = 0;
    write.index = 2;
    EXPECT_EQ(encode(ApilEncodeWriteProperty, &write),
              Hex("0C 00 40 00 03 19 55 29 02 3E 44 41 AC 00 00 3F"))
        << "priority 0 is left out";

    // DeleteObject uses the application tag C4 for its identifier, where the requests above use
    // context tags. 10 shifted left by 22 bits is 02800000, plus instance 4.
    PELORIX_OBJECT_ID doomed{10, 4};
    EXPECT_EQ(encode(ApilEncodeDeleteObject, &doomed), Hex("C4 02 80 00 04"));

    PELORIX_DCC_INFO dcc{};
    dcc.Duration = 5;
    dcc.Value = 1;
    dcc.PasswordType = PELORIX_CHARSET_ANSI;
    // Four bytes are copied to bring the terminating zero along. The terminator is not sent: the
    // string has length 4 because a character set octet 00 precedes the three letters, hence 2C 00
    // 61 62 63.
    std::memcpy(dcc.Password, "abc", 4);
    EXPECT_EQ(encode(ApilEncodeDCC, &dcc), Hex("09 05 19 01 2C 00 61 62 63"));
    // A duration of 0 and a password type of 0xFFFFFFFF each leave their part out. Password still
    // holds "abc", so this also shows that the type decides, not the text.
    dcc.Duration = 0;
    dcc.PasswordType = 0xFFFFFFFF;
    EXPECT_EQ(encode(ApilEncodeDCC, &dcc), Hex("19 01"));

    PELORIX_REINIT_DEV_INFO reinit{};
    reinit.Type = 1;
    reinit.PasswordType = PELORIX_CHARSET_ANSI;
    std::memcpy(reinit.Password, "pw", 3);
    EXPECT_EQ(encode(ApilEncodeReinitializeDevice, &reinit), Hex("09 01 1B 00 70 77"));
}

// The largest finite float is about 3.4e38, so 3.6e38 has no four-octet form and is refused
// instead of turning into infinity. Real infinities do pass, and a NaN gets one fixed pattern.
// 21.5 is 1.34375 times 2^4, which gives 41 AC 00 00.
TEST(RequestEncoders, RealsBeyondTheLargestFloatAreRefused) {
    uint8_t out[4];
    EXPECT_FALSE(ApilPackReal(3.6e38, out));
    EXPECT_FALSE(ApilPackReal(-3.6e38, out));
    ASSERT_TRUE(ApilPackReal(std::numeric_limits<double>::infinity(), out));
    EXPECT_EQ(Bytes(out, out + 4), Hex("7F 80 00 00"));
    ASSERT_TRUE(ApilPackReal(-std::numeric_limits<double>::infinity(), out));
    EXPECT_EQ(Bytes(out, out + 4), Hex("FF 80 00 00"));
    ASSERT_TRUE(ApilPackReal(std::nan(""), out));
    EXPECT_EQ(Bytes(out, out + 4), Hex("7F FF FF FF"));
    ASSERT_TRUE(ApilPackReal(21.5, out));
    EXPECT_EQ(Bytes(out, out + 4), Hex("41 AC 00 00"));
}

TEST(RequestEncoders, DoublesKeepTheirInfinitiesAndOneNaN) {
    uint8_t out[8];
    ApilPackDouble(std::numeric_limits<double>::infinity(), out);
    EXPECT_EQ(Bytes(out, out + 8), Hex("7F F0 00 00 00 00 00 00"));
    ApilPackDouble(-std::numeric_limits<double>::infinity(), out);
    EXPECT_EQ(Bytes(out, out + 8), Hex("FF F0 00 00 00 00 00 00"));
    // The sign of a NaN is dropped: a negative one gives 7F FF and not FF FF at the front. Unlike
    // ApilPackReal, the result of this function is not tested, since doubles go out at their own
    // width and there is no range to exceed.
    ApilPackDouble(-std::nan(""), out);
    EXPECT_EQ(Bytes(out, out + 8), Hex("7F FF FF FF FF FF FF FF"));
    ApilPackDouble(21.5, out);
    EXPECT_EQ(Bytes(out, out + 8), Hex("40 35 80 00 00 00 00 00"));
}

// An encoder told there is no room says so; the frame turns that into the
// request-too-long status that fits the transaction.
TEST(RequestEncoders, NoRoomIsReported) {
    PELORIX_OBJ_PROP_REFERENCE ref{{0, 1}, 85, -1};
    // The whole request takes 7 octets, 5 for the identifier and 2 for the property. With 6 the
    // room ends in the middle of the property, after a part that fitted.
    Bytes out(6);
    ApilWriter w = ApilMakeWriter(out.data(), 6);
    EXPECT_EQ(ApilEncodeReadProperty(w, &ref), APIL_RV_TOO_SMALL);
}

// Result of one decoding, with the storage the value is written to. The buffer is aligned to 8
// because decoded reals are stored as doubles.
struct Decoded {
    APIL_RV rv;
    PELORIX_PROPERTY_CONTENTS contents;
    alignas(8) uint8_t buffer[64];
};

// Decodes an answer against the request it should belong to, since the decoder compares the two. A
// room of 0 passes a null buffer together with size 0; any other room must not exceed the 64
// octets of the buffer.
Decoded read_property_ack(const Bytes& answer, PELORIX_OBJ_PROP_REFERENCE request,
                          uint32_t room = 64) {
    Decoded d{};
    d.contents.Buffer = room != 0 ? d.buffer : nullptr;
    d.contents.BufferSize = room;
    d.rv = ApilDecodeReadPropertyAck(answer.data(), static_cast<uint32_t>(answer.size()), &request,
                                     &d.contents);
    return d;
}

TEST(ReadPropertyAck, ValueOfItsDatatype) {
    Decoded d =
        read_property_ack(Hex("0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"), {{0, 1}, 85, -1});
    ASSERT_EQ(d.rv, APIL_RV_OK);
    // The unary plus gives gtest a promoted copy instead of a reference to the record's member,
    // here and in the later checks.
    EXPECT_EQ(+d.contents.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+d.contents.ElementsNum, 1);
    // The four-octet real 41 AC 00 00 arrives in the buffer as an eight-byte double, so it has to
    // be read back at that size.
    double value = 0;
    std::memcpy(&value, d.buffer, sizeof value);
    EXPECT_EQ(value, 21.5);
}

TEST(ReadPropertyAck, AnswerForAnotherPropertyOrIndexIsInvalid) {
    // This answer is for object {0, 1}, property 85, without an index. Each request below differs
    // from it in one part, and the last asks for index 1 where the answer names none.
    const Bytes value = Hex("0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F");
    EXPECT_EQ(read_property_ack(value, {{0, 1}, 77, -1}).rv, APIL_RV_MALFORMED);
    EXPECT_EQ(read_property_ack(value, {{0, 2}, 85, -1}).rv, APIL_RV_MALFORMED);
    EXPECT_EQ(read_property_ack(value, {{0, 1}, 85, 1}).rv, APIL_RV_MALFORMED);
    const Bytes indexed = Hex("0C 00 00 00 01 19 57 29 03 3E 44 41 AC 00 00 3F");
    EXPECT_EQ(read_property_ack(indexed, {{0, 1}, 87, 3}).rv, APIL_RV_OK);
    EXPECT_EQ(read_property_ack(indexed, {{0, 1}, 87, 4}).rv, APIL_RV_MALFORMED);
    // The index 80 00 00 00 is 2^31, which a signed 32-bit index cannot hold. Wrapped to a
    // negative number it could be confused with "no index", which the request here uses.
    const Bytes huge = Hex("0C 00 00 00 01 19 57 2C 80 00 00 00 3E 44 41 AC 00 00 3F");
    EXPECT_EQ(read_property_ack(huge, {{0, 1}, 87, -1}).rv, APIL_RV_MALFORMED)
        << "an index of 2^31 or more";
}

// Property 600 of an analog input, a value that is no run of one primitive.
TEST(ReadPropertyAck, ProprietaryValueIsDeliveredRaw) {
    // The value holds an unsigned (21 01) followed by a real (44 and four zeros). The two types
    // differ, so it cannot become an array and its 7 octets are handed over as they stand.
    const Bytes answer = Hex("0C 00 00 00 01 1A 02 58 3E 21 01 44 00 00 00 00 3F");
    Decoded d = read_property_ack(answer, {{0, 1}, 600, -1});
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(+d.contents.Type, PELORIX_DT_RAW_ASN1);
    // The raw form is a four-byte length, a pointer and then the octets the pointer refers to. The
    // pointer sits at offset 4, which need not suit its alignment, so both fields are copied out
    // with memcpy.
    uint32_t length = 0;
    uint8_t* octets = nullptr;
    std::memcpy(&length, d.buffer, 4);
    std::memcpy(&octets, d.buffer + 4, sizeof octets);
    EXPECT_EQ(length, 7u);
    ASSERT_EQ(octets, d.buffer + 4 + sizeof octets);
    EXPECT_EQ(Bytes(octets, octets + length), Hex("21 01 44 00 00 00 00"));
    // Length, pointer and 7 octets need 19 bytes with eight-byte pointers and 15 with four-byte
    // ones, so 10 is too little either way.
    EXPECT_EQ(read_property_ack(answer, {{0, 1}, 600, -1}, 10).rv, APIL_RV_TOO_SMALL);
}

TEST(ReadPropertyAck, EveryShorterAnswerIsRefusedSafely) {
    const Bytes answer = Hex("0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F");
    // Starts at 0 to include the empty answer. The exact status is left open; only success is
    // ruled out.
    for (size_t n = 0; n < answer.size(); ++n) {
        Bytes cut(answer.begin(), answer.begin() + n);
        EXPECT_NE(read_property_ack(cut, {{0, 1}, 85, -1}).rv, APIL_RV_OK) << n;
    }
}

TEST(RPMAck, ValuesAndErrorsPerObject) {
    PELORIX_PROP_REFERENCE refs[] = {{85, -1}, {77, -1}, {28, -1}};
    PELORIX_RPM_HOOK_LIST list{{0, 1}, 3, refs};
    PELORIX_RPM_HOOK_INFO request{1, &list};
    // Room for the one value that gets decoded: item 0 receives the real. Item 1 receives an
    // error, which needs no buffer, and the third property has no item at all.
    alignas(8) uint8_t room[16];
    PELORIX_RPM_RESULT_ITEM items[2]{};
    items[0].Value = PELORIX_PROPERTY_CONTENTS{0, room, sizeof room, 0};
    PELORIX_RPM_RAW_RESULT_LIST results{{}, 2, 0, items};
    // Three results for object {0, 1}: property 85 with a real in 4E..4F, property 77 with an
    // error in 5E..5F (class 2, code 20 hex = 32), and property 28 with a two-letter string. There
    // are only two items, so the third is counted but not kept.
    const Bytes answer = Hex("0C 00 00 00 01 1E 29 55 4E 44 41 AC 00 00 4F 29 4D 5E 91 02 91 20 "
                             "5F 29 1C 4E 75 03 00 61 62 4F 1F");
    ASSERT_EQ(ApilDecodeRPMAck(answer.data(), answer.size(), &request, &results), APIL_RV_OK);
    EXPECT_EQ(+results.ObjectID.Type, 0u);
    EXPECT_EQ(+results.ObjectID.InstNum, 1u);
    EXPECT_EQ(+results.ActualCount, 3u) << "counted beyond the capacity";
    EXPECT_EQ(+items[0].Status, PELORIX_RESULT_VALUE);
    EXPECT_EQ(+items[0].ID, 85u);
    EXPECT_EQ(+items[0].Index, -1);
    EXPECT_EQ(+items[0].Value.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+items[1].Status, PELORIX_RESULT_ERROR);
    EXPECT_EQ(+items[1].ErrClass, 2u);
    EXPECT_EQ(+items[1].ErrCode, 32u);
    for (size_t n = 0; n < answer.size(); ++n)
        EXPECT_NE(ApilDecodeRPMAck(answer.data(), n, &request, &results), APIL_RV_OK) << n;
    // The request now names two objects while the answer holds one. Both result lists share the
    // same items array, because copying a list copies its pointer.
    PELORIX_RPM_HOOK_LIST two[] = {list, list};
    PELORIX_RPM_HOOK_INFO more{2, two};
    PELORIX_RPM_RAW_RESULT_LIST two_results[] = {results, results};
    EXPECT_EQ(ApilDecodeRPMAck(answer.data(), answer.size(), &more, two_results), APIL_RV_MALFORMED)
        << "fewer objects than asked for";
}

TEST(PrimitiveCheck, WellFormedPrimitivesOnly) {
    struct Case {
        const char* octets;
        // Octets taken by tag and content together, or -1 when the primitive is refused.
        int32_t length;
    };
    // The refusals follow from the encoding rules. 22 00 01 and 32 FF 80 use more octets than
    // needed, whereas 32 00 80 is fine because +128 does not fit one signed octet. 82 08 80 claims
    // 8 unused bits and 81 01 an unused bit without any data. Month 0E passes and 0F does not;
    // hour 17 hex is 23, and 18 hex is 24 and refused. 09 01 has a context tag.
    const Case cases[] = {
        {"00", 1},
        {"01", -1},
        {"10", 1},
        {"11", 1},
        {"12", -1},
        {"21 00", 2},
        {"22 00 01", -1},
        {"25 05 01 02 03 04 05", -1},
        {"31 FF", 2},
        {"32 FF 80", -1},
        {"32 00 7F", -1},
        {"32 00 80", 3},
        {"44 00 00 00 00", 5},
        {"43 00 00 00", -1},
        {"55 08 00 00 00 00 00 00 00 00", 10},
        {"62 00 00", 3},
        {"75 04 00 61 62 63", 6},
        {"73 00 61 00", -1},
        {"70", -1},
        {"73 01 00 03", 4},
        {"72 01 00", -1},
        {"75 04 01 00 03 41", 6},
        {"75 04 01 00 03 81", -1},
        {"75 05 04 00 41 00 42", 7},
        {"75 05 04 00 41 00 00", -1},
        {"81 00", 2},
        {"81 01", -1},
        {"82 07 80", 3},
        {"82 08 80", -1},
        {"A4 7F 0E 20 07", 5},
        {"A4 7F 0F 01 01", -1},
        {"B4 17 3B 3B 63", 5},
        {"B4 18 00 00 00", -1},
        {"B4 FF FF FF FF", 5},
        {"C4 02 00 00 01", 5},
        {"D1 00", -1},
        {"09 01", -1},
        {"44 00 00", -1},
    };
    for (const Case& c : cases) {
        Bytes v = Hex(c.octets);
        EXPECT_EQ(ApilCheckPrimitive(v.data(), v.size(), kApilAnyTag, kApilAnyTag), c.length)
            << c.octets;
    }
}

TEST(ValueClasses, RawDatatypeFollowsTheObjectTypeAndProperty) {
    struct Case {
        uint32_t type, property;
        ApilValueClass cls;
        PELORIX_DATA_TYPE datatype;
    };
    // Type and property alone choose the raw form here, as the octets are the same in every row.
    // Type 1024 does not fit the 10 bits an identifier has for the type, and property 4194303 is
    // refused although 4194302 can still be encoded in a request.
    const Case cases[] = {
        {0, 150, APIL_VALUE_RAW, PELORIX_DT_RAW_FORM_202},
        {0, 300, APIL_VALUE_RAW, PELORIX_DT_RAW_FORM_200},
        {30, 511, APIL_VALUE_RAW, PELORIX_DT_RAW_FORM_200},
        {0, 600, APIL_VALUE_RAW, PELORIX_DT_RAW_ASN1},
        {200, 5, APIL_VALUE_RAW, PELORIX_DT_RAW_ASN1},
        {0, 4194303, APIL_VALUE_REFUSED, 0},
        {1024, 5, APIL_VALUE_REFUSED, 0},
    };
    // A constructed value between 0E and 0F, so it can never count as a run of primitives.
    const Bytes value = Hex("0E 21 01 0F");
    for (const Case& c : cases) {
        PELORIX_DATA_TYPE datatype = 0;
        uint32_t count = 0;
        EXPECT_EQ(ApilTestPropertyValue(c.type, c.property, -1, value.data(), value.size(),
                                        &datatype, &count),
                  c.cls)
            << c.type << "/" << c.property;
        // A refused value has no datatype to compare; the 0 in those rows is not checked.
        if (c.cls == APIL_VALUE_RAW) {
            EXPECT_EQ(datatype, c.datatype) << c.type << "/" << c.property;
        }
    }
}

TEST(ValueClasses, ARunOfOnePrimitiveType) {
    // Three unsigneds, 1, 2 and 256, the last in two octets. Differing widths do not break the
    // run, since the type is what has to match.
    const Bytes value = Hex("21 01 21 02 22 01 00");
    PELORIX_DATA_TYPE datatype = 0;
    uint32_t count = 0;
    EXPECT_EQ(ApilTestPropertyValue(0, 600, -1, value.data(), value.size(), &datatype, &count),
              APIL_VALUE_PRIMITIVES);
    EXPECT_EQ(datatype, PELORIX_DT_UNSIGNED);
    EXPECT_EQ(count, 3u);
    // Exactly three values of four bytes each. With the size lowered to 8 further down, two would
    // fit, but the decoder reports too little room.
    alignas(8) uint8_t buffer[12];
    PELORIX_PROPERTY_CONTENTS c{0, buffer, sizeof buffer, 0};
    ASSERT_EQ(ApilDecodeAnswerValue(0, 600, -1, value.data(), value.size(), &c), APIL_RV_OK);
    uint32_t values[3];
    std::memcpy(values, buffer, sizeof values);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[2], 256u);
    c.BufferSize = 8;
    EXPECT_EQ(ApilDecodeAnswerValue(0, 600, -1, value.data(), value.size(), &c), APIL_RV_TOO_SMALL);
}

TEST(TagLengths, ElementsWithNestedTags) {
    struct Case {
        const char* octets;
        uint32_t length;
    };
    // 0 means that no whole element is there. The nested case ends at its own 3F, 9 octets in, and
    // ignores the 00 behind it. In 65 FE 00 03 the FE announces a two-octet length, so 4 + 3 = 7;
    // in F9 20 07 the tag number has an octet of its own. Only lengths matter here: 22 00 01 is
    // accepted inside, although the primitive check refuses it.
    const Case cases[] = {
        {"21 05", 2},
        {"10", 1},
        {"3E 21 01 4E 22 00 01 4F 3F 00", 9},
        {"3E 21 01", 0},
        {"3F", 0},
        {"65 FE 00 03 01 02 03", 7},
        {"65 FE 00 04 01 02 03", 0},
        {"F9 20 07", 3},
        {"44 00", 0},
    };
    for (const Case& c : cases) {
        Bytes v = Hex(c.octets);
        EXPECT_EQ(ApilElementLength(v.data(), v.size()), c.length) << c.octets;
    }
}

} // namespace
