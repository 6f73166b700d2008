// The primitive rows: exact encodings of clause 20.2 both ways, the limits
// each encoder enforces, and malformed or truncated input refused.
#include <gtest/gtest.h>

#include "codec_test_support.h"

#include <cmath>
#include <limits>

namespace {

// One row serves both directions: record is the in-memory form given to the encoder and expected
// back from the decoder, and encoded is the wire form in hex. A row must therefore be fully
// reversible, including the type code, because the decoder has to report the same code that the
// encoder was asked for.
struct RoundTrip {
    const char* name;
    int32_t code;
    Octets record;
    const char* encoded;
};

// The braces zero the octets that the list leaves out, so Bits(80, {}) holds ten zero octets and
// records can be compared octet for octet. The copy has no bound of its own: the list must fit
// b.Bits, while count may be set beyond it to test a refusal.
PELORIX_BIT_STRING Bits(uint32_t count, std::initializer_list<uint8_t> octets) {
    PELORIX_BIT_STRING b{};
    b.BitCount = count;
    std::copy(octets.begin(), octets.end(), b.Bits);
    return b;
}

// The record marks an unspecified field in two ways: 0xFFFF for the year and 0xFF for the day, but
// 0 for the month and the weekday. The "any date" row shows all four becoming FF on the wire.
PELORIX_DATE Date(WORD year, DWORD month, BYTE day, DWORD weekday) {
    PELORIX_DATE d;
    d.Year = year;
    d.Month = month;
    d.DayOfMonth = day;
    d.DayOfWeek = weekday;
    return d;
}

// The result includes the terminating zero, which the inline text encoders need to find the end.
// Text("") is thus one octet and Text("Hi") three.
Octets Text(const std::string& s) {
    return Octets(s.begin(), s.end() + 1);
}

// Builds wide text as the record holds it, unit by unit and closed by a zero unit. Two char16_t
// units give six octets, while the wire form of the same text carries four octets of text and no
// terminator.
template <typename Unit> Octets Units(std::initializer_list<Unit> units) {
    Octets o;
    for (Unit u : units)
        Concat(o, Rec(u)).swap(o);
    return Concat(o, Rec(Unit{0}));
}

// The numeric rows sit where the content length changes. Signed 128 needs 00 80, because a lone 80
// would read back as -128. A low nibble of 5 in the first octet moves the length to the next one:
// 75 19 announces 25 octets, the set octet plus 24 characters. A 9-bit string takes two octets
// with 16 - 9 = 7 unused bits, hence 83 07. A date stores the year less 1900, so 1991 becomes 5B.
// Device 4194303 packs as 8 << 22 | 0x3FFFFF, which is 02 3F FF FF.
const RoundTrip kRoundTrips[] = {
    {"null", PELORIX_DT_NULL, {}, "00"},
    {"false", PELORIX_DT_BOOLEAN, {0}, "10"},
    {"true", PELORIX_DT_BOOLEAN, {1}, "11"},
    {"unsigned 0", PELORIX_DT_UNSIGNED, Rec(uint32_t{0}), "21 00"},
    {"unsigned 256", PELORIX_DT_UNSIGNED, Rec(uint32_t{256}), "22 01 00"},
    {"unsigned 70000", PELORIX_DT_UNSIGNED, Rec(uint32_t{70000}), "23 01 11 70"},
    {"unsigned max", PELORIX_DT_UNSIGNED, Rec(uint32_t{0xFFFFFFFF}), "24 FF FF FF FF"},
    {"signed 72", PELORIX_DT_SIGNED, Rec(int32_t{72}), "31 48"},
    {"signed -1", PELORIX_DT_SIGNED, Rec(int32_t{-1}), "31 FF"},
    {"signed 128", PELORIX_DT_SIGNED, Rec(int32_t{128}), "32 00 80"},
    {"signed -129", PELORIX_DT_SIGNED, Rec(int32_t{-129}), "32 FF 7F"},
    {"signed min", PELORIX_DT_SIGNED, Rec(std::numeric_limits<int32_t>::min()), "34 80 00 00 00"},
    {"real 72.0", PELORIX_DT_REAL, Rec(72.0), "44 42 90 00 00"},
    {"real -0.5", PELORIX_DT_REAL, Rec(-0.5), "44 BF 00 00 00"},
    {"double 1.5", PELORIX_DT_DOUBLE, Rec(1.5), "55 08 3F F8 00 00 00 00 00 00"},
    {"ansi text", PELORIX_DT_STRING, Text("This is a BACnet string!"),
     "75 19 00 54 68 69 73 20 69 73 20 61 20 42 41 43 6E 65 74 20 73 74 72 69 6E 67 21"},
    {"empty text", PELORIX_DT_STRING, Text(""), "71 00"},
    {"jis text", PELORIX_DT_STRING_JISC6226, Text("ab"), "73 02 61 62"},
    {"latin-1 text", PELORIX_DT_STRING_88591, Text("\xE9"), "72 05 E9"},
    {"ucs-4 text", PELORIX_DT_STRING_UCS4, Units<char32_t>({0x1F600, 0x41}),
     "75 09 03 00 01 F6 00 00 00 00 41"},
    {"ucs-2 text", PELORIX_DT_STRING_UCS2, Units<char16_t>({0x20AC, 0x41}), "75 05 04 20 AC 00 41"},
    {"bit string", PELORIX_DT_BIT_STRING, Rec(Bits(5, {0xA8})), "82 03 A8"},
    {"bit string of 9", PELORIX_DT_BIT_STRING, Rec(Bits(9, {0xFF, 0x80})), "83 07 FF 80"},
    {"enumerated 0", PELORIX_DT_ENUMERATED, Rec(uint32_t{0}), "91 00"},
    {"enumerated 65535", PELORIX_DT_ENUMERATED, Rec(uint32_t{65535}), "92 FF FF"},
    {"date", PELORIX_DT_DATE, Rec(Date(1991, 1, 24, 4)), "A4 5B 01 18 04"},
    {"any date", PELORIX_DT_DATE, Rec(Date(0xFFFF, 0, 0xFF, 0)), "A4 FF FF FF FF"},
    {"time", PELORIX_DT_TIME, Rec(PELORIX_TIME{17, 35, 45, 17}), "B4 11 23 2D 11"},
    {"object id", PELORIX_DT_OBJECT_ID, Rec(PELORIX_OBJECT_ID{0, 5}), "C4 00 00 00 05"},
    {"device", PELORIX_DT_OBJECT_ID, Rec(PELORIX_OBJECT_ID{8, 4194303}), "C4 02 3F FF FF"},
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RoundTrip. Without it a failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PrimitiveRoundTrip, EncodesExactlyAndDecodesBack) {
    const RoundTrip& c = GetParam();
    const Octets encoded = Hex(c.encoded);
    APIL_RV rv;
    EXPECT_EQ(Encode(c.code, c.record, &rv), encoded);
    EXPECT_EQ(rv, APIL_RV_OK);

    // The size call gives the octets of the decoded record, not of the encoding. Decoding into
    // exactly that much room shows that the two functions agree: a larger need would fail, a
    // smaller one would leave avail above 0. For the null row the size is 0, so its decode runs
    // with an empty cursor.
    const uint32_t size = Row(c.code).size(encoded.data(), encoded.size());
    EXPECT_EQ(size, c.record.size());
    Decoded d = Decode(c.code, encoded, size);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, encoded.size());
    EXPECT_EQ(d.type, c.code);
    EXPECT_EQ(d.area, c.record);
    EXPECT_EQ(d.cursor.avail, 0u);
    EXPECT_EQ(d.cursor.next, d.area.data() + size);
}

// Every shorter piece of a valid encoding is refused, never read past.
TEST_P(PrimitiveRoundTrip, TruncatedEncodingsFail) {
    const Octets encoded = Hex(GetParam().encoded);
    // The loop starts at 0, so empty input is covered as well. Each piece is a vector of its own,
    // without the octets that were cut off. The room of 64 exceeds the records in the table, which
    // rules out a small destination as the cause of the failure. Which error comes back is left
    // open.
    for (size_t n = 0; n < encoded.size(); ++n) {
        const Octets piece(encoded.begin(), encoded.begin() + n);
        EXPECT_NE(Decode(GetParam().code, piece, 64).rv, APIL_RV_OK) << n;
    }
}

// With no room at all the decoder returns OK rather than APIL_RV_TOO_SMALL, and still reports the
// type and the length consumed. A caller can therefore step over a value without storing it, but
// must not take OK as proof that a record was written.
TEST_P(PrimitiveRoundTrip, MeasuresWithAnEmptyCursor) {
    const RoundTrip& c = GetParam();
    const Octets encoded = Hex(c.encoded);
    Decoded d = Decode(c.code, encoded, 0);
    EXPECT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, encoded.size());
    EXPECT_EQ(d.type, c.code);
    EXPECT_EQ(d.cursor.avail, 0u);
}

TEST_P(PrimitiveRoundTrip, RefusesTooSmallDestination) {
    const RoundTrip& c = GetParam();
    // Null, the booleans and the empty text stop here. For null, size() - 1 would also wrap around
    // to a huge unsigned number.
    if (c.record.size() < 2)
        return; // a cursor of 0 octets only measures
    Decoded d = Decode(c.code, Hex(c.encoded), c.record.size() - 1);
    EXPECT_EQ(d.rv, APIL_RV_TOO_SMALL);
    // The area still holds its 0xAA fill, so a decoder has to check the room before it stores
    // anything; a partly written record would fail here.
    EXPECT_EQ(d.area, Octets(c.record.size() - 1, 0xAA));
}

// gtest accepts only letters, digits and underscores in these suffixes and wants them unique.
// Names such as "real -0.5" do not qualify as they stand, so they pass through CaseName.
INSTANTIATE_TEST_SUITE_P(Rows, PrimitiveRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return CaseName(info.param.name); });

// A context tag octet comes in with its length bits clear and the encoder fills them: 0x18 with
// two content octets becomes 1A. At eight octets the length moves out, so 0x08 becomes 0D 08. A
// boolean changes shape: under its application tag the value sits in the length bits (11), under a
// context tag it needs a content octet (29 01).
TEST(PrimitiveEncoders, ContextTagsCarryTheContentLength) {
    struct {
        int32_t code;
        Octets record;
        uint8_t tag;
        const char* encoded;
    } const cases[] = {
        {PELORIX_DT_UNSIGNED, Rec(uint32_t{256}), 0x18, "1A 01 00"},
        {PELORIX_DT_BOOLEAN, {1}, 0x28, "29 01"},
        {PELORIX_DT_NULL, {}, 0x38, "38"},
        {PELORIX_DT_DOUBLE, Rec(1.5), 0x08, "0D 08 3F F8 00 00 00 00 00 00"},
        {PELORIX_DT_OBJECT_ID, Rec(PELORIX_OBJECT_ID{0, 5}), 0x18, "1C 00 00 00 05"},
    };
    for (const auto& c : cases) {
        APIL_RV rv;
        EXPECT_EQ(Encode(c.code, c.record, &rv, c.tag), Hex(c.encoded)) << c.encoded;
        EXPECT_EQ(rv, APIL_RV_OK);
    }
    // And a context-tagged value decodes by its row.
    Decoded d = Decode(PELORIX_DT_UNSIGNED, Hex("1A 01 00"), 4);
    EXPECT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.area, Rec(uint32_t{256}));
    // A context tag does not name a datatype, so the row's code alone decides how 29 01 is read.
    // Two octets are consumed here, against one for an application-tagged boolean.
    d = Decode(PELORIX_DT_BOOLEAN, Hex("29 01"), 1);
    EXPECT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, 2u);
    EXPECT_EQ(d.area, Octets{1});
}

// The rows come in pairs around each limit. The record of a real is a double, but the wire holds a
// float: 3.41e38 lies just above the largest float, about 3.4028e38, and is refused, while the
// infinities and NaN pass because they have a float form. For the same reason the four octets of
// 1.0f are a short source.
TEST(PrimitiveEncoders, RefuseWhatTheEncodingCannotCarry) {
    const double inf = std::numeric_limits<double>::infinity();
    // Year 2154 is the last one, as 2154 - 1900 = 254 = FE; 2155 would give FF, which already
    // means any year. Months up to 14 and days up to 32 pass. An object identifier shares 32 bits
    // between type and instance, so 1024 is the first type beyond 10 bits and 4194304 the first
    // instance beyond 22. Eighty bits give a length of 0B: one octet for the unused count and ten
    // of data.
    struct {
        const char* name;
        int32_t code;
        Octets record;
        APIL_RV rv;
        const char* encoded;
    } const cases[] = {
        {"real 1e39", PELORIX_DT_REAL, Rec(1e39), APIL_RV_OUT_OF_RANGE, ""},
        {"real 3.41e38", PELORIX_DT_REAL, Rec(3.41e38), APIL_RV_OUT_OF_RANGE, ""},
        {"real -3.41e38", PELORIX_DT_REAL, Rec(-3.41e38), APIL_RV_OUT_OF_RANGE, ""},
        {"largest float", PELORIX_DT_REAL, Rec(double{std::numeric_limits<float>::max()}),
         APIL_RV_OK, "44 7F 7F FF FF"},
        {"+inf", PELORIX_DT_REAL, Rec(inf), APIL_RV_OK, "44 7F 80 00 00"},
        {"-inf", PELORIX_DT_REAL, Rec(-inf), APIL_RV_OK, "44 FF 80 00 00"},
        {"nan", PELORIX_DT_REAL, Rec(std::nan("")), APIL_RV_OK, "44 7F FF FF FF"},
        {"year 2155", PELORIX_DT_DATE, Rec(Date(2155, 1, 1, 0)), APIL_RV_OUT_OF_RANGE, ""},
        {"year 1899", PELORIX_DT_DATE, Rec(Date(1899, 1, 1, 0)), APIL_RV_OUT_OF_RANGE, ""},
        {"year 2154", PELORIX_DT_DATE, Rec(Date(2154, 14, 32, 7)), APIL_RV_OK, "A4 FE 0E 20 07"},
        {"month 15", PELORIX_DT_DATE, Rec(Date(2000, 15, 1, 0)), APIL_RV_OUT_OF_RANGE, ""},
        {"day 0", PELORIX_DT_DATE, Rec(Date(2000, 1, 0, 0)), APIL_RV_OUT_OF_RANGE, ""},
        {"weekday 8", PELORIX_DT_DATE, Rec(Date(2000, 1, 1, 8)), APIL_RV_OUT_OF_RANGE, ""},
        {"hour 24", PELORIX_DT_TIME, Rec(PELORIX_TIME{24, 0, 0, 0}), APIL_RV_OUT_OF_RANGE, ""},
        {"hundredths 100", PELORIX_DT_TIME, Rec(PELORIX_TIME{0, 0, 0, 100}), APIL_RV_OUT_OF_RANGE,
         ""},
        {"any time", PELORIX_DT_TIME, Rec(PELORIX_TIME{255, 255, 255, 255}), APIL_RV_OK,
         "B4 FF FF FF FF"},
        {"81 bits", PELORIX_DT_BIT_STRING, Rec(Bits(81, {})), APIL_RV_OUT_OF_RANGE, ""},
        {"0 bits", PELORIX_DT_BIT_STRING, Rec(Bits(0, {})), APIL_RV_OUT_OF_RANGE, ""},
        {"80 bits", PELORIX_DT_BIT_STRING, Rec(Bits(80, {})), APIL_RV_OK,
         "85 0B 00 00 00 00 00 00 00 00 00 00 00"},
        {"type 1024", PELORIX_DT_OBJECT_ID, Rec(PELORIX_OBJECT_ID{1024, 0}), APIL_RV_OUT_OF_RANGE,
         ""},
        {"instance 2^22", PELORIX_DT_OBJECT_ID, Rec(PELORIX_OBJECT_ID{0, 4194304}),
         APIL_RV_OUT_OF_RANGE, ""},
        {"short unsigned", PELORIX_DT_UNSIGNED, {1, 0, 0}, APIL_RV_SOURCE_SHORT, ""},
        {"short real", PELORIX_DT_REAL, Rec(1.0f), APIL_RV_SOURCE_SHORT, ""},
        {"no boolean", PELORIX_DT_BOOLEAN, {}, APIL_RV_SOURCE_SHORT, ""},
        {"short date", PELORIX_DT_DATE, Octets(10), APIL_RV_SOURCE_SHORT, ""},
    };
    for (const auto& c : cases) {
        APIL_RV rv;
        EXPECT_EQ(Encode(c.code, c.record, &rv), Hex(c.encoded)) << c.name;
        EXPECT_EQ(rv, c.rv) << c.name;
    }
}

// Inline texts end at a zero unit inside the source; without one the
// encoder stops at the source's end instead of reading on.
TEST(PrimitiveEncoders, InlineTextsNeverReadPastTheSource) {
    // No source here holds a complete zero unit. The UCS-2 case has one character and half a
    // terminator, the UCS-4 case one character and three of four zero octets. An encoder that
    // looked for a single zero octet, or rounded the length up, would miss the error.
    struct {
        int32_t code;
        Octets record;
    } const cases[] = {
        {PELORIX_DT_STRING, Octets{'a', 'b'}},
        {PELORIX_DT_STRING_UCS2, Octets{0x41, 0x00, 0x00}},
        {PELORIX_DT_STRING_UCS4, Octets{0x41, 0, 0, 0, 0, 0, 0}},
        {PELORIX_DT_STRING_88591, Octets{}},
    };
    for (const auto& c : cases) {
        APIL_RV rv;
        // The copy holds just the record's octets, so a read beyond them leaves the vector's
        // contents, where a memory checker can notice it.
        Octets heap(c.record);
        Encode(c.code, heap, &rv);
        EXPECT_EQ(rv, APIL_RV_SOURCE_SHORT) << c.code;
    }
}

TEST(PrimitiveEncoders, CapacityIsEnforced) {
    const Octets record = Rec(uint32_t{256});
    // 256 encodes as 22 01 00, so capacities 0, 1 and 2 are all too small. The buffer is one octet
    // longer than the capacity passed, and that last octet is the guard checked below.
    for (uint32_t cap = 0; cap < 3; ++cap) {
        Octets out(cap + 1, 0xEE);
        ApilSource src{record.data(), 4};
        uint32_t written = 0;
        EXPECT_EQ(Row(PELORIX_DT_UNSIGNED).encode(&src, out.data(), cap, &written, 0xFF),
                  APIL_RV_TOO_SMALL);
        EXPECT_EQ(out[cap], 0xEE);
    }
    // A length that needs the extended form needs room for it.
    const Octets text = Text("abcdefgh");
    // Eight characters and the set octet make 9 content octets, too many for the length bits. The
    // header alone then takes two octets, and a capacity of 1 must be refused before the length
    // octet is stored.
    Octets out(2);
    ApilSource src{text.data(), static_cast<uint32_t>(text.size())};
    uint32_t written = 0;
    EXPECT_EQ(Row(PELORIX_DT_STRING).encode(&src, out.data(), 1, &written, 0xFF),
              APIL_RV_TOO_SMALL);
}

// Passing null for written encodes the value but leaves the source where it is, so the same record
// can be encoded again. With a place for the length, the source moves on by the four octets of one
// record.
TEST(PrimitiveEncoders, SourceAdvancesOnlyWithAWrittenPlace) {
    const Octets records = Concat(Rec(uint32_t{1}), Rec(uint32_t{2}));
    ApilSource src{records.data(), 8};
    Octets out(8);
    uint32_t written = 0;
    ASSERT_EQ(Row(PELORIX_DT_UNSIGNED).encode(&src, out.data(), 8, nullptr, 0xFF), APIL_RV_OK);
    EXPECT_EQ(src.next, records.data());
    ASSERT_EQ(Row(PELORIX_DT_UNSIGNED).encode(&src, out.data(), 8, &written, 0xFF), APIL_RV_OK);
    EXPECT_EQ(src.next, records.data() + 4);
    EXPECT_EQ(src.avail, 4u);
    ASSERT_EQ(Row(PELORIX_DT_UNSIGNED).encode(&src, out.data(), 8, &written, 0xFF), APIL_RV_OK);
    // Each call writes from the start of out, so out[1] is the content octet of the last one. The
    // 2 shows that the third call took the second record.
    EXPECT_EQ(out[1], 2);
}

// These four datatypes accept a null in place of their value. The result is OK with the type set
// to null and the destination untouched, so a caller must look at the type before reading the
// record.
TEST(PrimitiveDecoders, NullStandsInForRelinquishedValues) {
    for (int32_t code :
         {PELORIX_DT_UNSIGNED, PELORIX_DT_ENUMERATED, PELORIX_DT_REAL, PELORIX_DT_DOUBLE}) {
        Decoded d = Decode(code, Hex("00"), 8);
        EXPECT_EQ(d.rv, APIL_RV_OK) << code;
        EXPECT_EQ(d.type, PELORIX_DT_NULL);
        EXPECT_EQ(d.consumed, 1u);
        EXPECT_EQ(d.area, Octets(8, 0xAA));
        EXPECT_EQ(Row(code).size(Hex("00").data(), 1), 0u);
    }
    // Signed and boolean rows make no such exception: for them a null is simply the wrong tag.
    EXPECT_NE(Decode(PELORIX_DT_SIGNED, Hex("00"), 8).rv, APIL_RV_OK);
    EXPECT_NE(Decode(PELORIX_DT_BOOLEAN, Hex("00"), 8).rv, APIL_RV_OK);
}

// The codes separate three cases. MALFORMED means the octets contradict themselves or the row,
// OUT_OF_RANGE a well-formed value too big for the record, such as five significant octets of
// unsigned, and NOT_SUPPORTED an unknown character set. The length of 2^32-1 guards the bounds
// check: adding the header size to it in 32 bits would wrap to a small number, so it has to be
// compared with the octets that remain.
TEST(PrimitiveDecoders, RefuseMalformedEncodings) {
    const Refusal cases[] = {
        {"other application tag", PELORIX_DT_UNSIGNED, "91 01", APIL_RV_MALFORMED},
        {"empty unsigned", PELORIX_DT_UNSIGNED, "20", APIL_RV_MALFORMED},
        {"unsigned of 5", PELORIX_DT_UNSIGNED, "25 05 01 00 00 00 00", APIL_RV_OUT_OF_RANGE},
        {"real of 3", PELORIX_DT_REAL, "43 00 00 00", APIL_RV_MALFORMED},
        {"double of 4", PELORIX_DT_DOUBLE, "54 00 00 00 00", APIL_RV_MALFORMED},
        {"opening tag", PELORIX_DT_UNSIGNED, "0E", APIL_RV_MALFORMED},
        {"closing tag", PELORIX_DT_REAL, "1F", APIL_RV_MALFORMED},
        {"boolean 2", PELORIX_DT_BOOLEAN, "12", APIL_RV_MALFORMED},
        {"context boolean 2", PELORIX_DT_BOOLEAN, "09 02", APIL_RV_MALFORMED},
        {"11 octets of bits", PELORIX_DT_BIT_STRING, "85 0C 00 00 00 00 00 00 00 00 00 00 00 00",
         APIL_RV_OUT_OF_RANGE},
        {"8 unused bits", PELORIX_DT_BIT_STRING, "82 08 00", APIL_RV_MALFORMED},
        {"empty bit string", PELORIX_DT_BIT_STRING, "80", APIL_RV_MALFORMED},
        {"date of 3", PELORIX_DT_DATE, "A3 01 01 01", APIL_RV_MALFORMED},
        {"set 6", PELORIX_DT_STRING, "72 06 41", APIL_RV_NOT_SUPPORTED},
        {"empty string", PELORIX_DT_STRING, "70", APIL_RV_MALFORMED},
        {"odd ucs-2", PELORIX_DT_STRING, "72 04 41", APIL_RV_MALFORMED},
        {"ucs-4 of 3", PELORIX_DT_STRING, "74 03 00 00 41", APIL_RV_MALFORMED},
        {"dbcs without code page", PELORIX_DT_STRING, "72 01 00", APIL_RV_MALFORMED},
        {"length beyond data", PELORIX_DT_OCTET_STRING, "65 10 00", APIL_RV_MALFORMED},
        {"length 2^32-1", PELORIX_DT_OCTET_STRING, "65 FF FF FF FF FF 00", APIL_RV_MALFORMED},
        {"application tag 6 of 7", PELORIX_DT_SIGNED, "36", APIL_RV_MALFORMED},
    };
    for (const auto& c : cases) {
        Decoded d = Decode(c.code, Hex(c.encoded), 64);
        EXPECT_EQ(d.rv, c.rv) << c.name;
        EXPECT_EQ(d.area, Octets(64, 0xAA)) << c.name;
    }
    // Size has no error code and answers 0 for text it cannot decode. A null measures 0 too, so 0
    // alone does not tell a failure from an empty record.
    EXPECT_EQ(Row(PELORIX_DT_STRING).size(Hex("72 06 41").data(), 3), 0u);
}

// The record goes to the front of the destination and the body to its end. With 40 octets of room
// the record takes 0 to 15 and the body 20 to 39, leaving 16 to 19 untouched. The cursor then
// covers just that gap, so a following value can be placed between the two.
TEST(PrimitiveDecoders, OctetStringBodyGoesToTheEndOfTheDestination) {
    const Octets encoded = Concat(Hex("65 14"), Repeat("5A", 20));
    ASSERT_EQ(Row(PELORIX_DT_OCTET_STRING).size(encoded.data(), encoded.size()),
              20 + sizeof(PELORIX_OCTET_STRING));
    Decoded d = Decode(PELORIX_DT_OCTET_STRING, encoded, 40);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    PELORIX_OCTET_STRING record;
    std::memcpy(&record, d.area.data(), sizeof record);
    // The unary plus turns the field into a value, so EXPECT_EQ binds to a temporary and not to a
    // field inside the record.
    EXPECT_EQ(+record.Buffer, d.area.data() + 20);
    EXPECT_EQ(+record.BufferSize, 20u);
    EXPECT_EQ(+record.Count, 20u);
    EXPECT_EQ(Octets(d.area.begin() + 20, d.area.end()), Repeat("5A", 20));
    EXPECT_EQ(Octets(d.area.begin() + 16, d.area.begin() + 20), Repeat("AA", 4));
    EXPECT_EQ(d.cursor.next, d.area.data() + 16);
    EXPECT_EQ(d.cursor.avail, 4u);

    // The need is 16 + 20 = 36 octets, so 35 is the largest room that must fail.
    EXPECT_EQ(Decode(PELORIX_DT_OCTET_STRING, encoded, 35).rv, APIL_RV_TOO_SMALL);

    APIL_RV rv;
    // The 16 octets copied here are only the record; its Buffer still points into d.area. That
    // area must stay alive and unmoved until the encoder has returned.
    EXPECT_EQ(Encode(PELORIX_DT_OCTET_STRING, Octets(d.area.begin(), d.area.begin() + 16), &rv),
              encoded);
    EXPECT_EQ(rv, APIL_RV_OK);
}

// A null buffer is accepted only when both numbers are 0. In the 2, 3 row the second number
// exceeds the first, and the encoder reports a short source instead of trusting the pointer.
TEST(PrimitiveEncoders, OctetStringRecordIsChecked) {
    uint8_t octets[4] = {1, 2, 3, 4};
    struct {
        PELORIX_OCTET_STRING record;
        APIL_RV rv;
    } const cases[] = {
        {{octets, 4, 4}, APIL_RV_OK},
        {{octets, 2, 3}, APIL_RV_SOURCE_SHORT},
        {{nullptr, 4, 0}, APIL_RV_SOURCE_SHORT},
        {{nullptr, 0, 0}, APIL_RV_OK},
    };
    for (const auto& c : cases) {
        APIL_RV rv;
        Encode(PELORIX_DT_OCTET_STRING, Rec(c.record), &rv);
        EXPECT_EQ(rv, c.rv);
    }
}

TEST(PrimitiveCodecs, DbcsTextRoundTrips) {
    // The length of 7 covers the set octet, two octets of code page and four of text. The size
    // adds one for the terminating zero, hence the + 5.
    const Octets encoded = Hex("75 07 01 03 A4 41 B0 A1 42");
    ASSERT_EQ(Row(PELORIX_DT_STRING_DBCS).size(encoded.data(), encoded.size()),
              sizeof(PELORIX_DBCS_STRING) + 5);
    Decoded d = Decode(PELORIX_DT_STRING_DBCS, encoded, 32);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.type, PELORIX_DT_STRING_DBCS);
    PELORIX_DBCS_STRING record;
    std::memcpy(&record, d.area.data(), sizeof record);
    EXPECT_EQ(+record.CodePage, 0x03A4);
    // As with octet strings, the body goes to the end of the room: 32 - 5 = 27. The terminating
    // zero takes the last octet.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(record.String), d.area.data() + 27);
    // The literal is split because a hex escape takes in as many hex digits as follow, and B is
    // one of them.
    EXPECT_STREQ(record.String, "A\xB0\xA1"
                                "B");

    APIL_RV rv;
    EXPECT_EQ(Encode(PELORIX_DT_STRING_DBCS, Rec(record), &rv), encoded);
    EXPECT_EQ(rv, APIL_RV_OK);

    // A lead octet just before the end leaves its character incomplete.
    const char broken[] = "A\xB0";
    const PELORIX_DBCS_STRING bad{0x03A4, broken};
    Encode(PELORIX_DT_STRING_DBCS, Rec(bad), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
    const PELORIX_DBCS_STRING none{0, nullptr};
    Encode(PELORIX_DT_STRING_DBCS, Rec(none), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
}

// The set octet in the data decides, not the code the caller asked for: a UCS-2 request on set 0
// yields single-octet text and reports PELORIX_DT_STRING. Callers must go by the reported type to
// know the width of the units.
TEST(PrimitiveCodecs, StringsReportTheSetTheyCarry) {
    const Octets five = Hex("75 06 00 48 65 6C 6C 6F");
    EXPECT_EQ(Row(PELORIX_DT_STRING).size(five.data(), five.size()), 6u);
    Decoded d = Decode(PELORIX_DT_STRING_UCS2, five, 6);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.type, PELORIX_DT_STRING);
    EXPECT_EQ(d.area, Text("Hello"));

    Octets area(16);
    ApilCursor dest{area.data(), 16};
    // The set starts at 99 so that the 4 expected below can only come from the decoder.
    uint32_t consumed = 0, set = 99;
    const Octets ucs2 = Hex("73 04 00 41");
    ASSERT_EQ(ApilDecodeStringOfAnySet(ucs2.data(), ucs2.size(), &consumed, &set, &dest),
              APIL_RV_OK);
    EXPECT_EQ(set, 4u);
    EXPECT_EQ(consumed, 4u);
    // One UCS-2 character and its zero unit take 4 of the 16 octets.
    EXPECT_EQ(dest.avail, 12u);
    const Octets set9 = Hex("72 09 41");
    EXPECT_EQ(ApilDecodeStringOfAnySet(set9.data(), 3, &consumed, &set, &dest),
              APIL_RV_NOT_SUPPORTED);

    const Octets text = Text("Hi");
    // In these three sets a character unit is one octet. The source of three octets is used up,
    // terminator included, but the zero is not sent: the content is the set octet, H and i, hence
    // tag 73.
    for (uint32_t s : {0u, 2u, 5u}) {
        ApilSource src{text.data(), 3};
        Octets out(8);
        uint32_t written = 0;
        ASSERT_EQ(ApilEncodeStringOfSet(s, &src, out.data(), 8, &written, 0xFF), APIL_RV_OK);
        out.resize(written);
        EXPECT_EQ(out, Concat(Hex("73"), Octets{static_cast<uint8_t>(s), 'H', 'i'}));
        EXPECT_EQ(src.avail, 0u);
    }
    ApilSource src{text.data(), 3};
    uint32_t written = 0;
    Octets out(8);
    // An unknown set is the caller's mistake when encoding, so the answer is INVALID_ARGUMENT;
    // found in received data it is NOT_SUPPORTED, as above.
    EXPECT_EQ(ApilEncodeStringOfSet(6, &src, out.data(), 8, &written, 0xFF),
              APIL_RV_INVALID_ARGUMENT);
}

// The high nibble of the first octet selects the row, and the type reported is the actual one, not
// ANY_PRIMITIVE. For strings the set octet refines it further: set 4 gives the UCS-2 code.
TEST(AnyPrimitive, DecodesByTheApplicationTag) {
    struct {
        const char* encoded;
        int32_t type;
        uint32_t size;
    } const cases[] = {
        {"44 42 90 00 00", PELORIX_DT_REAL, 8},
        {"91 02", PELORIX_DT_ENUMERATED, 4},
        {"00", PELORIX_DT_NULL, 0},
        {"75 03 04 00 41", PELORIX_DT_STRING_UCS2, 4},
        {"C4 02 00 00 01", PELORIX_DT_OBJECT_ID, 8},
    };
    for (const auto& c : cases) {
        const Octets encoded = Hex(c.encoded);
        EXPECT_EQ(Row(PELORIX_DT_ANY_PRIMITIVE).size(encoded.data(), encoded.size()), c.size);
        Decoded d = Decode(PELORIX_DT_ANY_PRIMITIVE, encoded, 16);
        EXPECT_EQ(d.rv, APIL_RV_OK) << c.encoded;
        EXPECT_EQ(d.type, c.type) << c.encoded;
        EXPECT_EQ(d.consumed, encoded.size());
    }
    // Application tags 13 to 15 have no datatype. The size call passes a length of 1, so the tag
    // octet alone must be enough to answer 0.
    for (const char* bad : {"D0", "E1 00", "F5 02 00"}) {
        EXPECT_EQ(Decode(PELORIX_DT_ANY_PRIMITIVE, Hex(bad), 16).rv, APIL_RV_NOT_SUPPORTED);
        EXPECT_EQ(Row(PELORIX_DT_ANY_PRIMITIVE).size(Hex(bad).data(), 1), 0u);
    }
    // A context tag gives no hint of the type, so nothing can be chosen and the input counts as
    // malformed.
    EXPECT_EQ(Decode(PELORIX_DT_ANY_PRIMITIVE, Hex("09 01"), 16).rv, APIL_RV_MALFORMED);
    APIL_RV rv;
    // Encoding has no counterpart, since the octets of a record do not say which datatype they
    // hold.
    Encode(PELORIX_DT_ANY_PRIMITIVE, Rec(1.0), &rv);
    EXPECT_EQ(rv, APIL_RV_NOT_SUPPORTED);
}

// Position is checked as well as content, so a new row needs its code at the same place in this
// list. The plain primitives use the application tag shifted left by four, such as 0x40 for tag 4.
// The missing codes are gaps between used ones or neighbours such as -1 and 293.
TEST(DatatypeTable, HasFiftyRowsInTheirOrder) {
    const int32_t codes[APIL_DATATYPE_ROWS] = {
        0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 278, 279, 280, 281, 282,
        0x80, 0x90, 0xA0, 0xB0, 0xC0, 256,  258,  274,  262, 263, 264, 259, 269,
        268,  270,  272,  265,  271,  266,  -2,   260,  286, 261, 276, 275, 277,
        283,  284,  285,  287,  288,  290,  291,  292,  512, 513, 514};
    for (uint32_t i = 0; i < APIL_DATATYPE_ROWS; ++i)
        EXPECT_EQ(ApilDatatypeTable[i].code, codes[i]) << i;
    for (int32_t missing : {257, 267, 273, 289, -1, 293})
        EXPECT_EQ(ApilFindDatatype(missing), nullptr);
}

// The source holds the record, a count and a pointer, and the encoder copies the octets it points
// to without adding a tag. They must already be a complete encoding. One octet of room for two is
// refused at the end.
TEST(DatatypeTable, RawRowsCopyOctetsAndHaveNoDecoder) {
    uint8_t octets[] = {0x21, 0x05};
    const PELORIX_RAW_ASN1 raw{2, octets};
    for (int32_t code : {512, 513, 514}) {
        APIL_RV rv;
        EXPECT_EQ(Encode(code, Rec(raw), &rv), Hex("21 05"));
        EXPECT_EQ(rv, APIL_RV_OK);
        EXPECT_EQ(Decode(code, Hex("21 05"), 16).rv, APIL_RV_NOT_SUPPORTED);
    }
    Octets out(1);
    ApilSource src{reinterpret_cast<const uint8_t*>(&raw), sizeof raw};
    uint32_t written;
    EXPECT_EQ(Row(513).encode(&src, out.data(), 1, &written, 0xFF), APIL_RV_TOO_SMALL);
}

} // namespace
