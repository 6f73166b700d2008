// The engine on single elements: tag and length forms, the rules of each
// primitive datatype, runs, content of any form, and the answer each failure
// kind gives in each mode.
#include <gtest/gtest.h>

#include "hex_bytes.h"
#include "prs_engine.h"
#include "prs_tables.h"

namespace {

// On a rejection area[0] holds the reason; on an error area[1] holds the class and area[3] the
// code.
struct Checked {
    int32_t result;
    uint32_t consumed;
    uint8_t area[4];
};

// Checks one application-tagged element as a request parameter.
Checked CheckOne(uint16_t type, const std::vector<uint8_t>& data, uint32_t limit = 0,
                 const PRS_ELEMENT_TABLE* sub = nullptr, uint32_t mode = PRS_MODE_REQUEST) {
    // The 0xEE filling is no reason, class or code expected in these tests, so an octet that was
    // never written cannot pass for an answer.
    Checked run{0, 0, {0xEE, 0xEE, 0xEE, 0xEE}};
    PRS_CONTEXT ctx{};
    // Zero would be a real array index, so "no index" has to be set explicitly as -1.
    ctx.arrayIndex = -1;
    ctx.data = data.data();
    ctx.remaining = static_cast<uint32_t>(data.size());
    ctx.area = run.area;
    ctx.mode = mode;
    run.result = PrsCheckElement(&ctx, PRS_APPLICATION, type, sub, limit, 0, PRS_SINGLE);
    // The cursor only moves forward, so the drop in remaining is the number of octets taken.
    run.consumed = static_cast<uint32_t>(data.size()) - ctx.remaining;
    return run;
}

constexpr int kPass = -1;

// Some neighbouring rows differ only in the rule that catches them. Three octets in the extended
// length form give reason 4, because the short form could hold them. Enumerated 3 against a limit
// of 3 gives 8, while 70000 against 65536 gives 6. The first content octet of a bit string counts
// its unused bits, so 82 03 F8 holds 8 - 3 = 5 bits.
struct PrimitiveCase {
    const char* what;
    uint16_t type;
    uint32_t limit;
    const char* hex;
    // A negative value other than kPass is a negated error code, for input answered with an error
    // instead of a rejection.
    int reason; // kPass, or the reject reason of a request
};

// Reject reasons: 3 wrong datatype, 4 invalid tag, 5 missing or truncated,
// 6 out of range, 8 undefined value.
const PrimitiveCase kPrimitives[] = {
    {"Null", PRS_NULL, 0, "00", kPass},
    {"Null with a length", PRS_NULL, 0, "01", 4},
    {"Boolean true", PRS_BOOLEAN, 0, "11", kPass},
    {"Boolean of value 2", PRS_BOOLEAN, 0, "12", 4},
    {"Unsigned", PRS_UNSIGNED, 0, "24 01 02 03 04", kPass},
    {"Unsigned of no octets", PRS_UNSIGNED, 0, "20", 4},
    {"Unsigned of 5 octets", PRS_UNSIGNED, 0, "25 05 01 02 03 04 05", 6},
    {"Unsigned above its limit", PRS_UNSIGNED, 2, "23 01 00 00", 6},
    {"Unsigned given as Signed", PRS_UNSIGNED, 0, "31 01", 3},
    {"Unsigned given as context tag 2", PRS_UNSIGNED, 0, "29 01", 3},
    {"Signed", PRS_SIGNED, 0, "31 FF", kPass},
    {"Signed of 5 octets", PRS_SIGNED, 0, "35 05 FF FF FF FF FF", 6},
    {"Real", PRS_REAL, 0, "44 00 00 00 00", kPass},
    {"Real of 3 octets", PRS_REAL, 0, "43 00 00 00", 4},
    {"Double", PRS_DOUBLE, 0, "55 08 00 00 00 00 00 00 00 00", kPass},
    {"Double of 4 octets", PRS_DOUBLE, 0, "54 00 00 00 00", 4},
    {"octet string of 3 in the extended form", PRS_OCTET_STRING, 0, "65 03 AA BB CC", 4},
    {"octet string of 5", PRS_OCTET_STRING, 0, "65 05 01 02 03 04 05", kPass},
    {"octet string of 256", PRS_OCTET_STRING, 0, "65 FE 01 00", 5},
    {"16-bit length of 253", PRS_OCTET_STRING, 0, "65 FE 00 FD", 4},
    {"16-bit length cut off", PRS_OCTET_STRING, 0, "65 FE 01", 4},
    {"32-bit length of 65535", PRS_OCTET_STRING, 0, "65 FF 00 00 FF FF", 4},
    {"32-bit length cut off", PRS_OCTET_STRING, 0, "65 FF 00 01 00", 4},
    {"32-bit length beyond the data", PRS_OCTET_STRING, 0, "65 FF FF FF FF FF 00", 5},
    {"extended length with nothing after it", PRS_OCTET_STRING, 0, "65", 5},
    {"content beyond the data", PRS_OCTET_STRING, 0, "63 01 02", 5},
    {"opening form of an octet string", PRS_OCTET_STRING, 0, "66 00", 4},
    {"week-n-day", PRS_OCTET_STRING_3, 0, "63 01 02 03", kPass},
    {"week-n-day of 4", PRS_OCTET_STRING_3, 0, "64 01 02 03 04", 4},
    {"MAC address of 7", PRS_OCTET_STRING_7, 0, "65 07 01 02 03 04 05 06 07", kPass},
    {"MAC address of 8", PRS_OCTET_STRING_7, 0, "65 08 01 02 03 04 05 06 07 08", 6},
    {"string in set 0", PRS_CHARACTER_STRING, 0, "73 00 41 42", kPass},
    {"string without set", PRS_CHARACTER_STRING, 0, "70", 4},
    {"DBCS string", PRS_CHARACTER_STRING, 0, "74 01 03 A4 41", kPass},
    {"DBCS string without code page", PRS_CHARACTER_STRING, 0, "72 01 03", 4},
    {"UCS-4 string", PRS_CHARACTER_STRING, 0, "75 05 03 00 00 00 41", kPass},
    {"UCS-4 string of 3 octets", PRS_CHARACTER_STRING, 0, "74 03 00 00 41", 4},
    {"UCS-2 string of 3 octets", PRS_CHARACTER_STRING, 0, "74 04 00 41 42", 4},
    {"string in set 6", PRS_CHARACTER_STRING, 0, "72 06 41", -41},
    {"string of its limit", PRS_CHARACTER_STRING, 2, "73 00 41 42", kPass},
    {"string above its limit", PRS_CHARACTER_STRING, 2, "74 00 41 42 43", 6},
    {"bit string of 4 bits", PRS_BIT_STRING, 4, "82 04 F0", kPass},
    {"bit string of 5 bits for 4", PRS_BIT_STRING, 4, "82 03 F8", 6},
    {"bit string of one octet for 4", PRS_BIT_STRING, 4, "81 04", 4},
    {"empty bit string", PRS_BIT_STRING, 0, "81 00", kPass},
    {"empty bit string with unused bits", PRS_BIT_STRING, 0, "81 03", 4},
    {"bit string of 80 bits", PRS_BIT_STRING, 0, "85 0B 00 FF FF FF FF FF FF FF FF FF FF", kPass},
    {"bit string of 81 bits", PRS_BIT_STRING, 0, "85 0C 07 FF FF FF FF FF FF FF FF FF FF 80", 4},
    {"bit string with 8 unused bits", PRS_BIT_STRING, 0, "82 08 00", 3},
    {"enumerated 3 below 3", PRS_ENUMERATED, 3, "91 03", 8},
    {"enumerated 70000 below 65536", PRS_ENUMERATED, 65536, "93 01 11 70", 6},
    {"enumerated 2 below 3", PRS_ENUMERATED, 3, "91 02", kPass},
    {"property 4194303", PRS_PROPERTY_ID, 0, "93 3F FF FF", kPass},
    {"property 4194304", PRS_PROPERTY_ID, 0, "93 40 00 00", 8},
    {"property of 5 octets", PRS_PROPERTY_ID, 0, "95 05 00 00 00 00 01", 8},
    {"object type 1024", PRS_OBJECT_TYPE, 0, "92 04 00", 8},
    {"date", PRS_DATE, 0, "A4 7B 0C 11 04", kPass},
    {"date of 3", PRS_DATE, 0, "A3 7B 0C 11", 4},
    {"time of 5", PRS_TIME, 0, "B5 05 0C 00 00 00 00", 4},
    {"object identifier of 5", PRS_OBJECT_ID, 0, "C5 05 00 00 00 00 01", 4},
    {"any primitive", PRS_ANY_PRIMITIVE, 0, "C4 00 00 00 01", kPass},
    {"any primitive given a context tag", PRS_ANY_PRIMITIVE, 0, "09 01", 3},
    {"any primitive of tag 13", PRS_ANY_PRIMITIVE, 0, "D1 00", 3},
    {"any primitive missing", PRS_ANY_PRIMITIVE, 0, "", 5},
    {"any content outside a tag pair", PRS_ANY, 0, "21 01", 4},
};

TEST(Engine, PrimitiveRules) {
    for (const PrimitiveCase& c : kPrimitives) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = Hex(c.hex);
        const Checked run = CheckOne(c.type, data, c.limit);
        // kPass is itself negative, so it has to be tested before the branch for negated error
        // codes.
        if (c.reason == kPass) {
            EXPECT_EQ(run.result, PRS_PASSED);
            // A pass must also use up the whole input; a check that stopped early would otherwise
            // go unnoticed.
            EXPECT_EQ(run.consumed, data.size());
        } else if (c.reason < 0) {
            EXPECT_EQ(run.result, PRS_ERROR);
            // The character set failure is the one kind that a request answers with an error, here
            // class 5 and code 41.
            EXPECT_EQ(run.area[1], 5);
            EXPECT_EQ(run.area[3], -c.reason);
        } else {
            EXPECT_EQ(run.result, PRS_REJECTED);
            EXPECT_EQ(run.area[0], c.reason);
        }
    }
}

// Both lengths are the smallest their form may carry, as 253 in 16 bits and 65535 in 32 bits are
// refused above. The header takes 1 + 1 + 2 = 4 octets for the first and 1 + 1 + 4 = 6 for the
// second, giving 260 and 65542.
TEST(Engine, LongExtendedLengths) {
    const std::vector<uint8_t> mid = Concat(Hex("65 FE 01 00"), Repeat("AA", 256));
    EXPECT_EQ(CheckOne(PRS_OCTET_STRING, mid).consumed, 260u);
    const std::vector<uint8_t> big = Concat(Hex("65 FF 00 01 00 00"), Repeat("AA", 65536));
    EXPECT_EQ(CheckOne(PRS_OCTET_STRING, big).consumed, 65542u);
}

TEST(Engine, NullWhereTheContextAllowsIt) {
    const std::vector<uint8_t> null = Hex("00");
    for (uint16_t type : {PRS_UNSIGNED_OR_NULL, PRS_REAL_OR_NULL, PRS_ENUMERATED_OR_NULL}) {
        PRS_CONTEXT ctx{};
        ctx.data = null.data();
        ctx.remaining = 1;
        ctx.mode = PRS_MODE_VALUE;
        // This flag is what admits the Null. CheckOne leaves it at zero, so the same octet is
        // rejected at the end of the loop.
        ctx.nullAllowed = 1;
        EXPECT_EQ(PrsCheckElement(&ctx, PRS_APPLICATION, type, nullptr, 0, 0, PRS_SINGLE), 0);
        EXPECT_EQ(ctx.remaining, 0u);
        EXPECT_EQ(CheckOne(type, null).result, PRS_REJECTED);
    }
}

TEST(Engine, RunsOfElements) {
    const uint16_t unsignedList = PrsListOf(PRS_UNSIGNED);
    // 65534 elements is PRS_MAX_RUN, the longest list accepted; one more is out of range, reason
    // 6.
    EXPECT_EQ(CheckOne(unsignedList, Repeat("21 01", 65534)).result, PRS_PASSED);
    const Checked tooLong = CheckOne(unsignedList, Repeat("21 01", 65535));
    EXPECT_EQ(tooLong.result, PRS_REJECTED);
    EXPECT_EQ(tooLong.area[0], 6);

    const uint16_t stringList = PrsListOf(PRS_CHARACTER_STRING);
    // Both strings carry set 4 in their first content octet. In the mixed list below, the first
    // string fixes set 0 and the second, in set 4, is refused as a wrong datatype.
    EXPECT_EQ(CheckOne(stringList, Hex("73 04 00 41 75 05 04 00 41 00 42")).result, PRS_PASSED);
    const Checked mixed = CheckOne(stringList, Hex("72 00 41 73 04 00 41"));
    EXPECT_EQ(mixed.result, PRS_REJECTED);
    EXPECT_EQ(mixed.area[0], 3);
}

TEST(Engine, ContentOfAnyForm) {
    // PRS_ANY is only valid inside a tag pair, so it is wrapped in context tag 3, which 3E opens
    // and 3F closes. The table points into this vector, which must outlive it.
    const std::vector<PRS_ELEMENT_DESC> wrapped = {Req(3, PRS_ANY)};
    const PRS_ELEMENT_TABLE table{1, wrapped.data()};
    // In 3E 0E 21 01 1F 3F, 0E opens tag 0 but 1F closes tag 1, which is a bad tag. In the last
    // case the inner 0F closes only the inner pair; the outer run then finds no octets left, which
    // is reason 5.
    struct {
        const char* hex;
        int reason;
    } const cases[] = {
        {"3E 21 01 0E 44 00 00 00 00 0F 3F", kPass},
        {"3E FE 14 21 01 FF 14 3F", kPass}, // extended tag number 20
        {"3E 11 10 3F", kPass},             // Booleans carry no content octets
        {"3E F9 0E 01 3F", 4},              // extended tag number below 15
        {"3E 0E 21 01 1F 3F", 4},           // closed by another tag
        {"3E 65 FF 00 01 00 00 00 3F", 4},  // length beyond the data
        {"3E 26 3F", 4},                    // an application tag cannot open
        {"3E 21 01", 5},                    // runs out of data
        {"3E 0E 0E 21 01 0F", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const Checked run = CheckOne(PRS_SEQUENCE, Hex(c.hex), 0, &table);
        if (c.reason == kPass) {
            EXPECT_EQ(run.result, PRS_PASSED);
        } else {
            EXPECT_EQ(run.result, PRS_REJECTED);
            EXPECT_EQ(run.area[0], c.reason);
        }
    }
    // The input needs no closing tag: after 65534 values the next header is not a closing one, so
    // the run is refused there. Exactly 65534 values followed by 3F would still be within the
    // limit.
    EXPECT_EQ(CheckOne(PRS_SEQUENCE, Concat(Hex("3E"), Repeat("21 01", 65535)), 0, &table).area[0],
              6);
}

TEST(Engine, RawOctetsUpToTheWrappingTag) {
    const std::vector<PRS_ELEMENT_DESC> entries = {Req(2, PRS_RAW)};
    const PRS_ELEMENT_TABLE table{1, entries.data()};
    // The 3F inside would close tag 3 if it were read as a tag, but raw content is not
    // interpreted, and the final 2F ends it. A 2F with another octet after it, as in the next
    // check, gives reason 4.
    EXPECT_EQ(CheckOne(PRS_SEQUENCE, Hex("2E 01 FF 3F 2F"), 0, &table).result, PRS_PASSED);
    EXPECT_EQ(CheckOne(PRS_SEQUENCE, Hex("2E 01 2F 00"), 0, &table).area[0], 4);
}

// What each failure kind tells the peer or the application, by mode.
TEST(Engine, FailureKindsByMode) {
    struct Answer {
        int32_t result;
        // A first value of -1 means that the area must stay untouched; second is compared only for
        // errors.
        int first, second; // reject reason, or error class and code
    };
    // Each array is indexed by PrsFailure, so its entries must keep the order of that enumeration;
    // -72 is a rejection and -71 an error.
    const Answer request[] = {{-72, 4, 0}, {-72, 3, 0}, {-72, 5, 0}, {-72, 9, 0}, {-71, 5, 41},
                              {-72, 6, 0}, {-72, 8, 0}, {-72, 8, 0}, {-72, 8, 0}};
    // In an answer only an unknown service, a bad object type and a bad property write a reason;
    // the other kinds give just their result.
    const Answer answer[] = {{-72, -1, 0}, {-72, -1, 0}, {-72, -1, 0}, {-72, 9, 0}, {-71, -1, 0},
                             {-72, -1, 0}, {-72, -1, 0}, {-72, 8, 0},  {-72, 8, 0}};
    // For a property value most kinds become an error with class and code: missing data, kind 2,
    // gives class 5 and code 16. The three kinds that write a reason for an answer stay rejections
    // here too.
    const Answer value[] = {{-71, 2, 9},  {-71, 2, 9}, {-71, 5, 16}, {-72, 9, 0}, {-71, 2, 41},
                            {-71, 2, 37}, {-71, 2, 0}, {-72, 8, 0},  {-72, 8, 0}};
    const Answer* modes[] = {request, answer, value};
    // The modes are numbered from 1, so the order of the modes array must match PrsMode, and the
    // lookup subtracts 1.
    for (uint32_t mode = 1; mode <= 3; ++mode) {
        for (uint32_t kind = 0; kind < 9; ++kind) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << kind);
            uint8_t area[4] = {0xEE, 0xEE, 0xEE, 0xEE};
            PRS_CONTEXT ctx{};
            ctx.area = area;
            ctx.mode = mode;
            const Answer& expected = modes[mode - 1][kind];
            EXPECT_EQ(PrsFail(&ctx, kind), expected.result);
            if (expected.first < 0) {
                EXPECT_EQ(area[0], 0xEE);
                EXPECT_EQ(area[1], 0xEE);
            } else if (expected.result == PRS_REJECTED) {
                EXPECT_EQ(area[0], expected.first);
            } else {
                EXPECT_EQ(area[1], expected.first);
                EXPECT_EQ(area[3], expected.second);
            }
        }
    }
    // Mode 4 and kind 9 each lie one past the last enumerator and must give PRS_INTERNAL. The area
    // is null here, so nothing is written.
    PRS_CONTEXT ctx{};
    ctx.mode = 4;
    EXPECT_EQ(PrsFail(&ctx, 0), PRS_INTERNAL);
    ctx.mode = 1;
    EXPECT_EQ(PrsFail(&ctx, 9), PRS_INTERNAL);
}

} // namespace
