// The text parser: guessed types, values by the property's data type, the
// readers of each type, and printed values read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "BacTexts.h"

namespace {

// A descriptor over a buffer of its own, large enough for any test value.
struct Value {
    // Aligned for the records the parser lays at its start: an octet string puts a
    // PELORIX_OCTET_STRING here, with its octets behind it.
    alignas(8) BYTE buffer[128];
    PELORIX_PROPERTY_CONTENTS contents{};

    // A copy's contents would still point into the buffer of the object it was copied from, so
    // copying is ruled out.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    // size is only what the descriptor is told; the array stays 128 bytes. With a smaller size,
    // the bytes behind it keep 0xA5, so a write past the stated end shows up. It must not exceed
    // 128.
    explicit Value(DWORD size = sizeof buffer) {
        std::memset(buffer, 0xA5, sizeof buffer);
        PelorixInitContentsToBuf(&contents, buffer, size);
        // Marks the descriptor as untouched: a test that still finds this type after a parse knows
        // that nothing was stored.
        PelorixSetContentsType(&contents, PELORIX_DT_RAW_BUFFER);
    }
    PELORIX_DATA_TYPE Type() const { return PelorixGetContentsType(&contents); }
    // Returns a copy of the text, so the result outlives a temporary Value, as in
    // guessed("'abc'")->String(). Call it only when the type is a string.
    std::string String() const { return PelorixGetContentsStringPtr(&contents); }
};

// The descriptor points into its own object, which therefore stays put.
std::unique_ptr<Value> guessed(const char* text) {
    auto value = std::make_unique<Value>();
    // The last argument 0 makes the parser guess the type from the text, where by_property passes
    // 1. Property 0 still counts: a text guessed as enumerated is looked up in that property's
    // names.
    TxtParseContents(text, &value->contents, 0, 0, 0);
    return value;
}

std::unique_ptr<Value> by_property(const char* text, PELORIX_OBJECT_TYPE type,
                                   PELORIX_PROPERTY_ID property) {
    auto value = std::make_unique<Value>();
    TxtParseContents(text, &value->contents, type, property, 1);
    return value;
}

// The opening characters mostly decide, not the whole word: "NULLIFY" is null and "Fahrenheit" a
// boolean. A sign makes a whole number signed, a decimal point makes it real, and "1e5" without a
// point stays unsigned. X needs an apostrophe after it to be an octet string.
TEST(GuessedTypes, TypeOfEachTextForm) {
    const struct {
        const char* text;
        PELORIX_DATA_TYPE type;
    } cases[] = {
        {"NULLIFY", PELORIX_DT_NULL},       {"", PELORIX_DT_NULL},
        {"Fahrenheit", PELORIX_DT_BOOLEAN}, {"True", PELORIX_DT_BOOLEAN},
        {"12", PELORIX_DT_UNSIGNED},        {"1e5", PELORIX_DT_UNSIGNED},
        {"-12", PELORIX_DT_SIGNED},         {"+3", PELORIX_DT_SIGNED},
        {"-", PELORIX_DT_SIGNED},           {"1.5", PELORIX_DT_REAL},
        {"-0.25", PELORIX_DT_REAL},         {"X'0A'", PELORIX_DT_OCTET_STRING},
        {"x'", PELORIX_DT_OCTET_STRING},    {"'abc'", PELORIX_DT_STRING},
        {"`abc'", PELORIX_DT_STRING},       {"\"abc\"", PELORIX_DT_STRING},
        {"INF", PELORIX_DT_ENUMERATED},     {"X", PELORIX_DT_ENUMERATED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TxtGuessDataType(c.text), c.type) << c.text;
}

TEST(GuessedTypes, StoredValues) {
    EXPECT_EQ(guessed("NULLIFY")->Type(), PELORIX_DT_NULL);
    auto fahrenheit = guessed("Fahrenheit");
    EXPECT_EQ(fahrenheit->Type(), PELORIX_DT_BOOLEAN);
    // The leading F alone gives FALSE; the rest of the word is ignored.
    EXPECT_EQ(PelorixGetContentsBool(&fahrenheit->contents), FALSE);
    auto truth = guessed("True");
    EXPECT_EQ(PelorixGetContentsBool(&truth->contents), TRUE);
    auto twelve = guessed("12");
    EXPECT_EQ(PelorixGetContentsUnsigned(&twelve->contents), 12u);
    EXPECT_EQ(PelorixGetContentsElementsNum(&twelve->contents), 1);
    auto minus = guessed("-12");
    EXPECT_EQ(PelorixGetContentsSigned(&minus->contents), -12);
    auto plus = guessed("+3");
    EXPECT_EQ(PelorixGetContentsSigned(&plus->contents), 3);
    auto lone = guessed("-");
    // A sign without digits is still a signed value, and reads as 0.
    EXPECT_EQ(PelorixGetContentsSigned(&lone->contents), 0);
    auto half = guessed("1.5");
    EXPECT_EQ(PelorixGetContentsReal(&half->contents), 1.5);
    auto quarter = guessed("-0.25");
    EXPECT_EQ(PelorixGetContentsReal(&quarter->contents), -0.25);
    auto exponent = guessed("1e5");
    // Reading stops at the "e", so the exponent is lost and 1 is stored, not 100000.
    EXPECT_EQ(PelorixGetContentsUnsigned(&exponent->contents), 1u);
    EXPECT_EQ(guessed("'abc'")->String(), "abc");
    EXPECT_EQ(guessed("`abc'")->String(), "abc");
    EXPECT_EQ(guessed("\"it's\"")->String(), "it's");
    auto inf = guessed("INF");
    EXPECT_EQ(inf->Type(), PELORIX_DT_ENUMERATED);
    // No name of the enumeration of property 0 (event transitions) matches.
    EXPECT_EQ(PelorixGetContentsEnum(&inf->contents), 3u);

    auto octets = guessed("X'0A'");
    ASSERT_EQ(octets->Type(), PELORIX_DT_OCTET_STRING);
    const PELORIX_OCTET_STRING* record = PelorixGetContentsOctetStrPtr(&octets->contents);
    ASSERT_EQ(PelorixGetOctetStringCount(record), 1u);
    EXPECT_EQ(PelorixGetOctetStringBufferPtr(record)[0], 0x0A);
    // The octets lie directly behind their record in the same buffer, so the value needs no
    // storage of its own, and the capacity is what remains of the 128 bytes.
    EXPECT_EQ(PelorixGetOctetStringBufferPtr(record),
              octets->buffer + sizeof(PELORIX_OCTET_STRING));
    EXPECT_EQ(PelorixGetOctetStringBufferSize(record), 128 - sizeof(PELORIX_OCTET_STRING));
}

TEST(ByProperty, RealsEnumerationsAndKeptTexts) {
    constexpr PELORIX_OBJECT_TYPE kAnalogInput = 0;
    constexpr PELORIX_OBJECT_TYPE kBinaryOutput = 4;
    constexpr PELORIX_OBJECT_TYPE kDevice = 8;
    // Uses EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda that
    // returns one does not allow.
    auto real = [](const char* text) {
        auto v = by_property(text, kAnalogInput, 85);
        EXPECT_EQ(v->Type(), PELORIX_DT_REAL) << text;
        return PelorixGetContentsReal(&v->contents);
    };
    EXPECT_EQ(real("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(real("-INF"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(real("nan")));
    // A text that is no number becomes NaN, not 0, so it can't be mistaken for a real reading.
    EXPECT_TRUE(std::isnan(real("abc")));
    EXPECT_TRUE(std::isnan(real("-nan")));
    EXPECT_EQ(real(" 21.5"), 21.5);
    // The null text is recognised before the property's data type is applied, so NULL can be given
    // for a real property.
    EXPECT_EQ(by_property("NULL", kAnalogInput, 85)->Type(), PELORIX_DT_NULL);

    auto enumerated = [](const char* text, PELORIX_OBJECT_TYPE type, PELORIX_PROPERTY_ID property) {
        auto v = by_property(text, type, property);
        EXPECT_EQ(v->Type(), PELORIX_DT_ENUMERATED) << text;
        return PelorixGetContentsEnum(&v->contents);
    };
    EXPECT_EQ(enumerated("device", kDevice, 79), 8u);
    // The whole name must match. An unmatched text gives the number just past the last name:
    // object types are named 0 to 24, so the result is 25.
    EXPECT_EQ(enumerated("devices", kDevice, 79), 25u);
    EXPECT_EQ(enumerated("130", kDevice, 79), 130u);
    // Plain digits are taken as the number itself, even beyond the names, as 130 is above. A minus
    // sign isn't a digit, so "-5" counts as an unmatched name.
    EXPECT_EQ(enumerated("-5", kDevice, 79), 25u);
    EXPECT_EQ(enumerated("active", kBinaryOutput, 85), 1u);
    // Names are compared with their case: "Active" misses "active" (1) and gives 2, one past the
    // two names.
    EXPECT_EQ(enumerated("Active", kBinaryOutput, 85), 2u);
    // vt-classes-supported has no enumeration of its own: no standard names.
    EXPECT_EQ(enumerated("anything", kDevice, 122), 0u);

    // A date and an object identifier are kept as the text itself.
    auto date = by_property("(Monday,05-March-2007)", kDevice, 56);
    EXPECT_EQ(date->Type(), PELORIX_DT_STRING);
    EXPECT_EQ(date->String(), "(Monday,05-March-2007)");
    auto id = by_property("(device,1)", kDevice, 75);
    EXPECT_EQ(id->Type(), PELORIX_DT_STRING);
    EXPECT_EQ(id->String(), "(device,1)");

    // A text too long for the buffer leaves the descriptor as it was.
    Value small(4);
    // Ten characters and their terminating zero don't fit into 4 bytes; the text is not cut, and
    // neither the type nor the buffer changes.
    TxtParseContents("(device,1)", &small.contents, kDevice, 75, 1);
    EXPECT_EQ(small.Type(), PELORIX_DT_RAW_BUFFER);
    EXPECT_EQ(small.buffer[0], 0xA5);

    auto unsignedWord = by_property("many", kDevice, 120);
    EXPECT_EQ(PelorixGetContentsUnsigned(&unsignedWord->contents), 0u);
}

TEST(Readers, UnsignedAndSignedAsA32BitLong) {
    EXPECT_EQ(TxtParseUnsigned("  42abc"), 42u);
    // A negative text wraps modulo 2^32: 4294967296 - 5 = 4294967291.
    EXPECT_EQ(TxtParseUnsigned("-5"), 4294967291u);
    EXPECT_EQ(TxtParseUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(TxtParseUnsigned("4294967296"), 4294967295u);
    // The magnitude is out of range, so the result is the maximum; wrapping as for "-5" would have
    // given 0.
    EXPECT_EQ(TxtParseUnsigned("-4294967296"), 4294967295u);
    EXPECT_EQ(TxtParseUnsigned("99999999999999999999999"), 4294967295u);
    EXPECT_EQ(TxtParseUnsigned("word"), 0u);
    EXPECT_EQ(TxtParseSigned("-2147483648"), INT32_MIN);
    // Signed values stop at the nearer limit instead of wrapping: one below the minimum stays the
    // minimum.
    EXPECT_EQ(TxtParseSigned("-2147483649"), INT32_MIN);
    EXPECT_EQ(TxtParseSigned("2147483648"), INT32_MAX);
    EXPECT_EQ(TxtParseSigned("+"), 0);
    EXPECT_EQ(TxtParseSigned(" -7x"), -7);
}

TEST(Readers, OctetsQuotedTextsAndBooleans) {
    BYTE octets[8] = {};
    PELORIX_OCTET_STRING record{};
    PelorixInitOctetString(&record, octets, sizeof octets, 0);
    EXPECT_TRUE(TxtParseOctets("X'0a1bff'", &record));
    EXPECT_EQ(PelorixGetOctetStringCount(&record), 3u);
    EXPECT_EQ(octets[0], 0x0A);
    EXPECT_EQ(octets[2], 0xFF);
    // Digits are paired from the left, and an odd last digit becomes an octet of its own: "ABC"
    // gives AB and 0C, not 0A and BC.
    EXPECT_TRUE(TxtParseOctets("X'ABC'", &record));
    ASSERT_EQ(PelorixGetOctetStringCount(&record), 2u);
    EXPECT_EQ(octets[0], 0xAB);
    EXPECT_EQ(octets[1], 0x0C);
    EXPECT_TRUE(TxtParseOctets("0x1234", &record));
    EXPECT_EQ(PelorixGetOctetStringCount(&record), 2u);
    // No octets means failure, and the count is reset, so the 2 of the previous parse does not
    // linger.
    EXPECT_FALSE(TxtParseOctets("X''", &record));
    EXPECT_EQ(PelorixGetOctetStringCount(&record), 0u);
    // Ten octets for a capacity of 8: the surplus is dropped and the parse still succeeds, so the
    // return value doesn't reveal the cut.
    EXPECT_TRUE(TxtParseOctets("X'0102030405060708090a'", &record));
    EXPECT_EQ(PelorixGetOctetStringCount(&record), 8u);

    char text[8];
    // A text opened by a double quote ends only at the next double quote; the apostrophe inside is
    // kept and the "d" behind it dropped.
    TxtParseQuoted("\"ab'c\"d", text, sizeof text);
    EXPECT_STREQ(text, "ab'c");
    // After an apostrophe, a backtick closes the text as well, so only "ab" remains.
    TxtParseQuoted("'ab`c'", text, sizeof text);
    EXPECT_STREQ(text, "ab");
    // Without an opening quote, a later one is an ordinary character. The copy is cut to 7
    // characters to leave room for the terminating zero.
    TxtParseQuoted("plain\"text", text, sizeof text);
    EXPECT_STREQ(text, "plain\"t");
    TxtParseQuoted("", text, sizeof text);
    EXPECT_STREQ(text, "");
    text[0] = 'z';
    // With size 0 not even the terminating zero may be written, so the 'z' must survive.
    TxtParseQuoted("abc", text, 0);
    EXPECT_EQ(text[0], 'z');

    EXPECT_TRUE(TxtIsNullText("NULL"));
    EXPECT_FALSE(TxtIsNullText("null"));
    EXPECT_TRUE(TxtIsBooleanText("F"));
    EXPECT_FALSE(TxtIsBooleanText("t"));
    EXPECT_TRUE(TxtParseBoolean("T"));
    EXPECT_FALSE(TxtParseBoolean("F"));
}

TEST(Readers, OctetStringBufferAtTheRecordSize) {
    Value tooSmall(sizeof(PELORIX_OCTET_STRING) - 1);
    // One byte short of the record itself: nothing is stored, not even a part of it.
    TxtParseContents("X'0102'", &tooSmall.contents, 0, 0, 0);
    EXPECT_EQ(tooSmall.Type(), PELORIX_DT_RAW_BUFFER);
    EXPECT_EQ(tooSmall.buffer[0], 0xA5);

    Value twoOctets(sizeof(PELORIX_OCTET_STRING) + 2);
    TxtParseContents("X'010203'", &twoOctets.contents, 0, 0, 0);
    ASSERT_EQ(twoOctets.Type(), PELORIX_DT_OCTET_STRING);
    const PELORIX_OCTET_STRING* record = PelorixGetContentsOctetStrPtr(&twoOctets.contents);
    EXPECT_EQ(PelorixGetOctetStringCount(record), 2u);
    // The first byte past the stated size: the third octet must be dropped, not written here.
    EXPECT_EQ(twoOctets.buffer[sizeof(PELORIX_OCTET_STRING) + 2], 0xA5);
}

// What the printers write, the parser reads back to the same value.
std::string print(const PELORIX_PROPERTY_CONTENTS* value, PELORIX_PROPERTY_ID property) {
    char text[256];
    CBacGeneral::PrintContents(text, sizeof text, value, property, 0);
    return text;
}

TEST(RoundTrip, PrintedPrimitivesParseBack) {
    struct Case {
        PELORIX_OBJECT_TYPE type;
        PELORIX_PROPERTY_ID property;
    };
    // Null, boolean, unsigned, signed, real, character string, enumerated.
    Value source;
    const Case boolean{6, 85}, count{8, 120}, offset{8, 119}, real{0, 85}, name{8, 77},
        units{0, 117}, objectType{8, 79};
    // Prints source, parses the text by the property's type and prints the result again; equal
    // texts also cover values such as NaN that don't compare equal. The parsed value is returned
    // so that the caller can compare it exactly.
    auto round_trip = [&](const Case& c) {
        const std::string text = print(&source.contents, c.property);
        auto back = by_property(text.c_str(), c.type, c.property);
        EXPECT_EQ(back->Type(), source.Type()) << text;
        EXPECT_EQ(print(&back->contents, c.property), text);
        return back;
    };
    PelorixSetContentsNull(&source.contents);
    round_trip(real);
    for (BOOLEAN b : {0, 1}) {
        PelorixSetContentsBool(&source.contents, b);
        round_trip(boolean);
    }
    for (DWORD u : {0u, 7u, 4294967295u}) {
        PelorixSetContentsUnsigned(&source.contents, u);
        EXPECT_EQ(PelorixGetContentsUnsigned(&round_trip(count)->contents), u);
    }
    for (int32_t s : {INT32_MIN, -1, 0, 12345, INT32_MAX}) {
        PelorixSetContentsSigned(&source.contents, s);
        EXPECT_EQ(PelorixGetContentsSigned(&round_trip(offset)->contents), s);
    }
    // Compared exactly, so the finite values have at most six significant digits; one with more
    // digits than the printer writes would not come back equal.
    for (double r :
         {0.5, -21.25, 123456.0, 1.5e-7, 9.87654e+20, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        PelorixSetContentsReal(&source.contents, r);
        EXPECT_EQ(PelorixGetContentsReal(&round_trip(real)->contents), r);
    }
    // Kept out of the loop because NaN is unequal to itself and EXPECT_EQ would fail.
    PelorixSetContentsReal(&source.contents, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(PelorixGetContentsReal(&round_trip(real)->contents)));
    PelorixCopyContentsString(&source.contents, "Boiler room 2");
    EXPECT_EQ(round_trip(name)->String(), "Boiler room 2");
    // Also shows that the printed names are distinct: of two units sharing a name, one would come
    // back as the other.
    for (DWORD unit = 0; unit < 166; ++unit) {
        PelorixSetContentsEnum(&source.contents, unit);
        EXPECT_EQ(PelorixGetContentsEnum(&round_trip(units)->contents), unit);
    }
    for (DWORD type = 0; type < 25; ++type) {
        PelorixSetContentsEnum(&source.contents, type);
        EXPECT_EQ(PelorixGetContentsEnum(&round_trip(objectType)->contents), type);
    }
}

TEST(RoundTrip, OctetStringsByGuessing) {
    BYTE octets[] = {0x00, 0x7F, 0xA5, 0xFF};
    PELORIX_OCTET_STRING record[1] = {};
    PelorixInitOctetString(&record[0], octets, sizeof octets, sizeof octets);
    PELORIX_PROPERTY_CONTENTS source{};
    // The descriptor refers to record, which refers to octets; both must stay alive while source
    // is printed.
    PelorixInitContentsToArray(&source, PELORIX_DT_OCTET_STRING, record, sizeof record, 1);
    const std::string text = print(&source, 0);
    EXPECT_EQ(text, "X'007fa5ff'");
    auto back = guessed(text.c_str());
    ASSERT_EQ(back->Type(), PELORIX_DT_OCTET_STRING);
    const PELORIX_OCTET_STRING* parsed = PelorixGetContentsOctetStrPtr(&back->contents);
    // Must stop the test on a mismatch, since the memcmp below reads this many octets from the
    // parsed buffer.
    ASSERT_EQ(PelorixGetOctetStringCount(parsed), sizeof octets);
    EXPECT_EQ(std::memcmp(PelorixGetOctetStringBufferPtr(parsed), octets, sizeof octets), 0);
    EXPECT_EQ(print(&back->contents, 0), text);
}

} // namespace
