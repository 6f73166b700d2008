// The constructed types: encodings after the examples of ANSI/ASHRAE 135
// decode and encode back octet for octet, their particular rules hold, and
// pieces of them are refused without reading past what was given.
#include <gtest/gtest.h>

#include "codec_test_support.h"

namespace {

// Runs the constructed datatypes' codec rows on hex vectors and hand-built records. Each entry of
// the example table is decoded, encoded back, measured without a buffer and cut short at every
// length. Separate tests then check where fields and variable parts land, which records and
// encodings are refused and with what code, and the two service values that have functions of
// their own. Decoded records may point into the destination area, so that area has to outlive each
// use of such a record.
struct Example {
    const char* name;
    int32_t code;
    const char* encoded;
};

// GoogleTest finds this by argument lookup and prints the case name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Example& e, std::ostream* os) {
    *os << e.name;
}

// Each string must be exactly what the encoder produces, since it is compared after a round trip.
// In "indexed reference", 0C opens context field 0 of four octets, 00 40 00 01 is type 1 (the
// upper 10 bits) with instance 1 (the lower 22), 19 57 is property 87 and 29 08 is index 8.
const Example kExamples[] = {
    {"priority item real", PELORIX_DT_PRI_ARRAY, "44 42 90 00 00"},
    {"priority item null", PELORIX_DT_PRI_ARRAY, "00"},
    {"priority item unsigned", PELORIX_DT_PRI_ARRAY, "21 05"},
    {"priority item enumerated", PELORIX_DT_PRI_ARRAY, "91 01"},
    {"date-time", PELORIX_DT_DATE_TIME, "A4 5B 01 18 04 B4 11 23 2D 11"},
    {"address binding", PELORIX_DT_ADDRESS_BINDING, "C4 02 00 00 03 21 00 65 06 C0 A8 01 02 BA C0"},
    {"remote address binding", PELORIX_DT_ADDRESS_BINDING, "C4 02 00 00 63 22 03 E8 61 12"},
    {"date range", PELORIX_DT_DATE_RANGE, "A4 5B 01 18 04 A4 5B 02 01 FF"},
    {"week-n-day", PELORIX_DT_WEEK_N_DAY, "63 0C FF 06"},
    {"calendar date", PELORIX_DT_CALENDAR_ENTRY, "0C 5B 01 18 04"},
    {"calendar range", PELORIX_DT_CALENDAR_ENTRY, "1E A4 5B 01 18 04 A4 5B 02 01 FF 1F"},
    {"calendar week-n-day", PELORIX_DT_CALENDAR_ENTRY, "2B FF 05 01"},
    {"object-property reference", PELORIX_DT_OBJ_PROP_REFERENCE, "0C 00 00 00 05 19 55"},
    {"indexed reference", PELORIX_DT_OBJ_PROP_REFERENCE, "0C 00 40 00 01 19 57 29 08"},
    {"setpoint reference", PELORIX_DT_SETPOINT_REF, "0E 0C 00 80 00 01 19 55 0F"},
    {"recipient device", PELORIX_DT_RECIPIENT, "0C 02 00 00 03"},
    {"recipient address", PELORIX_DT_RECIPIENT, "1E 22 01 F4 62 0A 0B 1F"},
    {"recipient local broadcast", PELORIX_DT_RECIPIENT, "1E 21 00 60 1F"},
    {"destination", PELORIX_DT_DESTINATION,
     "82 01 FE B4 00 00 00 00 B4 17 3B 3B 63 0C 02 00 00 03 21 01 11 82 05 E0"},
    {"time stamp time", PELORIX_DT_TIME_STAMP, "0C 11 23 2D 11"},
    {"time stamp sequence", PELORIX_DT_TIME_STAMP, "1A 01 00"},
    {"time stamp date-time", PELORIX_DT_TIME_STAMP, "2E A4 5B 01 18 04 B4 11 23 2D 11 2F"},
    {"property states boolean", PELORIX_DT_PROP_STATES, "09 01"},
    {"property states binary", PELORIX_DT_PROP_STATES, "19 01"},
    {"property states unsigned", PELORIX_DT_PROP_STATES, "B9 05"},
    {"property states life-safety", PELORIX_DT_PROP_STATES, "D9 02"},
    {"client COV real", PELORIX_DT_CLIENT_COV, "44 3F 80 00 00"},
    {"client COV default", PELORIX_DT_CLIENT_COV, "00"},
    {"device-object-property reference", PELORIX_DT_DEV_OBJ_PROP_REFERENCE,
     "0C 00 00 00 05 19 55 3C 02 00 00 03"},
    {"local device-object-property reference", PELORIX_DT_DEV_OBJ_PROP_REFERENCE,
     "0C 00 40 00 01 19 57 29 10"},
    {"COV subscription", PELORIX_DT_COV_SUBSCRIPTION,
     "0E 0E 0C 02 00 00 03 0F 19 12 0F 1E 0C 00 00 00 0A 19 55 1F 29 01 39 3C 4C 3F 80 00 00"},
    {"COV subscription without increment", PELORIX_DT_COV_SUBSCRIPTION,
     "0E 0E 1E 21 00 61 07 1F 0F 19 01 0F 1E 0C 00 C0 00 01 19 55 1F 29 00 3A 01 2C"},
    {"device-object reference", PELORIX_DT_DEV_OBJ_REFERENCE, "0C 02 00 00 03 1C 00 00 00 05"},
    {"local device-object reference", PELORIX_DT_DEV_OBJ_REFERENCE, "1C 00 00 00 05"},
    {"accumulator record", PELORIX_DT_ACCUMULATOR_RECORD,
     "0E A4 5B 01 18 04 B4 11 23 2D 11 0F 19 64 29 C8 39 01"},
    {"prescale", PELORIX_DT_PRESCALE, "09 01 19 0A"},
    {"float scale", PELORIX_DT_SCALE, "0C 3F 80 00 00"},
    {"integer scale", PELORIX_DT_SCALE, "19 FE"},
    {"time-value real", PELORIX_DT_TIME_VALUE, "B4 08 00 00 00 44 42 90 00 00"},
    {"time-value null", PELORIX_DT_TIME_VALUE, "B4 11 00 00 00 00"},
    {"time-value text", PELORIX_DT_TIME_VALUE, "B4 08 1E 00 00 73 00 4F 6E"},
    {"daily schedule", PELORIX_DT_DAILY_SCHEDULE,
     "0E B4 08 00 00 00 91 01 B4 11 00 00 00 91 00 0F"},
    {"empty daily schedule", PELORIX_DT_DAILY_SCHEDULE, "0E 0F"},
    {"special event on a date", PELORIX_DT_SPECIAL_EVENT,
     "0E 0C 5B 0C 19 FF 0F 2E B4 08 00 00 00 91 01 B4 12 00 00 00 00 2F 39 0A"},
    {"special event by calendar", PELORIX_DT_SPECIAL_EVENT,
     "1C 01 80 00 01 2E B4 00 00 00 00 21 03 2F 39 10"},
    {"log record real", PELORIX_DT_LOG_RECORD,
     "0E A4 5B 01 18 04 B4 11 23 2D 11 0F 1E 2C 42 90 00 00 1F 2A 04 00"},
    {"log record failure", PELORIX_DT_LOG_RECORD,
     "0E A4 5B 01 18 04 B4 11 23 2D 11 0F 1E 8E 91 02 91 20 8F 1F"},
    {"log record any value", PELORIX_DT_LOG_RECORD,
     "0E A4 5B 01 18 04 B4 11 23 2D 11 0F 1E AE 21 05 C4 00 00 00 01 AF 1F"},
    {"log status", PELORIX_DT_LOG_RECORD, "0E A4 5B 01 18 04 B4 11 23 2D 11 0F 1E 0A 05 80 1F"},
    {"action list", PELORIX_DT_ACTION_LIST,
     "0E 1C 00 40 00 01 29 55 4E 44 42 90 00 00 4F 59 0A 79 00 89 01"
     " 0C 02 00 00 07 1C 01 00 00 02 29 55 4E 91 01 4F 69 1E 79 01 89 00 0F"},
    {"read-access specification", PELORIX_DT_READ_ACCESS_SPEC, "0C 00 00 00 10 1E 09 55 09 67 1F"},
    {"indexed read-access specification", PELORIX_DT_READ_ACCESS_SPEC,
     "0C 02 00 00 03 1E 09 4C 19 00 09 4C 19 02 1F"},
    {"read-access result", PELORIX_DT_READ_ACCESS_RESULT,
     "0C 00 00 00 10 1E 29 55 4E 44 42 90 00 00 4F 29 67 4E 91 00 4F 29 1C 5E 91 02 91 20 5F 1F"},
    {"result of an unknown property", PELORIX_DT_READ_ACCESS_RESULT,
     "0C 00 00 00 10 1E 2A 02 00 4E 21 05 4F 1F"},
    {"change of bitstring", PELORIX_DT_EVENT_PARAMETER2,
     "0E 09 05 1A 04 F0 2E 82 04 80 82 04 40 2F 0F"},
    {"change of state", PELORIX_DT_EVENT_PARAMETER2, "1E 09 05 1E 19 01 1F 1F"},
    {"change of value by increment", PELORIX_DT_EVENT_PARAMETER2,
     "2E 09 05 1E 1C 3F 80 00 00 1F 2F"},
    {"change of value by bitmask", PELORIX_DT_EVENT_PARAMETER2, "2E 09 05 1E 0A 04 F0 1F 2F"},
    {"command failure", PELORIX_DT_EVENT_PARAMETER2,
     "3E 09 05 1E 0C 00 40 00 01 19 55 3C 02 00 00 07 1F 3F"},
    {"floating limit", PELORIX_DT_EVENT_PARAMETER2,
     "4E 09 05 1E 0C 00 80 00 01 19 55 1F 2C 40 00 00 00 3C 40 00 00 00 4C 3F 80 00 00 4F"},
    {"out of range", PELORIX_DT_EVENT_PARAMETER2,
     "5E 09 05 1C 00 00 00 00 2C 42 C8 00 00 3C 3F 80 00 00 5F"},
    {"buffer ready", PELORIX_DT_EVENT_PARAMETER2, "AE 09 0A 19 00 AF"},
    {"change of life safety", PELORIX_DT_EVENT_PARAMETER2,
     "8E 09 05 1E 91 03 91 04 1F 2E 91 01 2F 3E 0C 05 40 00 01 19 A0 3F 8F"},
    {"extended", PELORIX_DT_EVENT_PARAMETER2,
     "9E 09 07 19 01 2E 00 44 3F 80 00 00 21 05 62 01 02 0E 0C 00 00 00 01 19 55 0F 2F 9F"},
    {"unsigned range", PELORIX_DT_EVENT_PARAMETER2, "BE 09 05 19 0A 29 64 BF"},
    {"older command failure", PELORIX_DT_EVENT_PARAMETER, "3E 09 05 1E 0C 00 40 00 01 19 55 1F 3F"},
    {"older floating limit", PELORIX_DT_EVENT_PARAMETER,
     "4E 09 05 1E 0C 00 80 00 01 19 55 1F 2C 40 00 00 00 3C 40 00 00 00 4C 3F 80 00 00 4F"},
    {"older change of state", PELORIX_DT_EVENT_PARAMETER, "1E 09 05 1E 19 01 09 00 1F 1F"},
    {"older buffer ready", PELORIX_DT_EVENT_PARAMETER, "7E 09 0A 19 00 7F"},
};

class ConstructedExample : public testing::TestWithParam<Example> {};

TEST_P(ConstructedExample, DecodesAndEncodesBackOctetForOctet) {
    const Example& e = GetParam();
    const Octets encoded = Hex(e.encoded);
    const uint32_t size = Row(e.code).size(encoded.data(), encoded.size());
    // The 32 octets of extra room must come back unused, which shows that size() and decode()
    // agree on the space.
    Decoded d = Decode(e.code, encoded, size + 32);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, encoded.size());
    EXPECT_EQ(d.type, e.code);
    EXPECT_EQ(d.cursor.avail, 32u);
    APIL_RV rv;
    // The copy only has to hold the fixed record at the front. Lists and strings are reached
    // through its pointers, which still lead into d.area, so d must stay alive during the
    // encoding.
    EXPECT_EQ(Encode(e.code, Octets(d.area.begin(), d.area.begin() + size), &rv), encoded);
    EXPECT_EQ(rv, APIL_RV_OK);

    // With no room the decoder only measures: it succeeds and reports the full length consumed.
    Decoded measured = Decode(e.code, encoded, 0);
    EXPECT_EQ(measured.rv, APIL_RV_OK);
    EXPECT_EQ(measured.consumed, encoded.size());
    // For a size of 0, size - 1 would wrap to the largest uint32_t and ask for a huge area.
    if (size > 0) {
        EXPECT_EQ(Decode(e.code, encoded, size - 1).rv, APIL_RV_TOO_SMALL);
    }
}

// A piece of an encoding either fails or is a shorter value of its own:
// nothing beyond the piece is read.
TEST_P(ConstructedExample, PiecesFailOrStayInside) {
    const Octets encoded = Hex(GetParam().encoded);
    for (size_t n = 0; n < encoded.size(); ++n) {
        // The piece is a vector of its own, so the octets after the cut are not there to be read.
        // The indexed reference cut to 7 octets is a valid reference without an index, and must
        // then report at most 7 consumed.
        const Octets piece(encoded.begin(), encoded.begin() + n);
        Decoded d = Decode(GetParam().code, piece, 256);
        if (d.rv == APIL_RV_OK) {
            EXPECT_LE(d.consumed, n);
        }
    }
}

// GoogleTest needs distinct test names, and CaseName turns every character but letters and digits
// into '_'. Two examples whose names differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Types, ConstructedExample, testing::ValuesIn(kExamples),
                         [](const auto& info) { return CaseName(info.param.name); });

// The room is the bare record, so this suits only encodings without variable parts. The area is
// gone on return, and a pointer into it would dangle. EXPECT is used because ASSERT cannot leave a
// function that returns a value.
template <typename T> T DecodeAs(int32_t code, const char* encoded) {
    Decoded d = Decode(code, Hex(encoded), sizeof(T));
    EXPECT_EQ(d.rv, APIL_RV_OK) << encoded;
    T record{};
    std::memcpy(&record, d.area.data(), sizeof record);
    return record;
}

TEST(ConstructedFields, LandInTheirRecords) {
    // 0x00400001 splits into type 1 and instance 1. The unary + makes a temporary of each field,
    // so the macro's references bind to that and not to the record, and small integers print as
    // numbers.
    const auto ref = DecodeAs<PELORIX_OBJ_PROP_REFERENCE>(PELORIX_DT_OBJ_PROP_REFERENCE,
                                                          "0C 00 40 00 01 19 57 29 08");
    EXPECT_EQ(+ref.ObjID.Type, 1u);
    EXPECT_EQ(+ref.ObjID.InstNum, 1u);
    EXPECT_EQ(+ref.PropID, 87u);
    EXPECT_EQ(+ref.Index, 8);
    // An index missing from the encoding reads as -1, which keeps it apart from index 0.
    EXPECT_EQ(
        DecodeAs<PELORIX_OBJ_PROP_REFERENCE>(PELORIX_DT_OBJ_PROP_REFERENCE, "0C 00 00 00 05 19 55")
            .Index,
        -1);

    // Inside the opening and closing tags 1E and 1F, 22 01 F4 is network 500 and 62 0A 0B a MAC of
    // two octets.
    const auto recipient =
        DecodeAs<PELORIX_RECIPIENT>(PELORIX_DT_RECIPIENT, "1E 22 01 F4 62 0A 0B 1F");
    EXPECT_EQ(+recipient.Tag, PELORIX_RECIPIENT_ADDRESS);
    EXPECT_EQ(+recipient.Address.Remote, 1);
    EXPECT_EQ(+recipient.Address.NetworkNumber, 500);
    EXPECT_EQ(+recipient.Address.MACLength, 2u);
    EXPECT_EQ(+recipient.Address.MAC[1], 0x0B);
    // Network 0 marks a local address, so Remote is 0; the empty octet string 60 leaves no MAC.
    const auto local = DecodeAs<PELORIX_RECIPIENT>(PELORIX_DT_RECIPIENT, "1E 21 00 60 1F");
    EXPECT_EQ(+local.Address.Remote, 0);

    // 0xFF in the encoding means unspecified, and the record shows it differently by field: 0 for
    // month and day, -1 for the week.
    const auto week = DecodeAs<PELORIX_WEEK_N_DAY>(PELORIX_DT_WEEK_N_DAY, "63 FF FF FF");
    EXPECT_EQ(+week.Month, 0u);
    EXPECT_EQ(static_cast<int32_t>(week.Week), -1);
    EXPECT_EQ(+week.Day, 0u);

    // The upper four bits of D9 are the choice, 13; the rest marks a context tag with one octet of
    // content.
    const auto states = DecodeAs<PELORIX_PROP_STATES>(PELORIX_DT_PROP_STATES, "D9 02");
    EXPECT_EQ(+states.Tag, 13u);
    EXPECT_EQ(+states.SafetyState, 2u);

    // 0C 02 00 00 03 is device 3, 19 12 the ID 18, 0C 00 00 00 0A instance 10, 39 3C 60 as time
    // remaining, and 4C 3F 80 00 00 the increment 1.0. The increment is optional, and its presence
    // sets the mask bit.
    const auto cov = DecodeAs<PELORIX_COV_SUBS>(
        PELORIX_DT_COV_SUBSCRIPTION,
        "0E 0E 0C 02 00 00 03 0F 19 12 0F 1E 0C 00 00 00 0A 19 55 1F 29 01 39 3C 4C 3F 80 00 00");
    EXPECT_EQ(+cov.Mask, PELORIX_COV_SUBS_INCREMENT);
    EXPECT_EQ(+cov.Recipient.ID, 18u);
    EXPECT_EQ(+cov.Recipient.Recip.Device.InstNum, 3u);
    EXPECT_EQ(+cov.MonitoredProp.ObjID.InstNum, 10u);
    EXPECT_EQ(+cov.TimeRemaining, 60u);
    EXPECT_EQ(+cov.Increment, 1.0);

    // 42 90 00 00 is 1.125 times 2 to the 6th, or 72.0.
    const auto item = DecodeAs<PELORIX_PRI_ARRAY_ITEM>(PELORIX_DT_PRI_ARRAY, "44 42 90 00 00");
    EXPECT_EQ(+item.Tag, static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(+item.Value.Real, 72.0);
}

// Absence is encoded as no octets at all, so empty input is a valid value here and consumes
// nothing.
TEST(ConstructedRules, SetpointReferenceMayBeAbsent) {
    PELORIX_SETPOINT_REF absent{};
    absent.Property.Index = -1;
    APIL_RV rv;
    EXPECT_EQ(Encode(PELORIX_DT_SETPOINT_REF, Rec(absent), &rv), Octets{});
    EXPECT_EQ(rv, APIL_RV_OK);
    Decoded d = Decode(PELORIX_DT_SETPOINT_REF, Octets{}, sizeof absent);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    EXPECT_EQ(d.consumed, 0u);
    // The area starts out filled with 0xAA, so a zero here shows that the decoder did write the
    // absent record.
    EXPECT_EQ(d.area[0], 0);
}

// Each record is zeroed apart from the fields that matter, so that one broken rule gives the
// result. The codes matter to callers: when a value to write is encoded, out of range becomes a
// status of its own, while a short source and an invalid argument share another.
TEST(ConstructedRules, EncodersRefuseWhatTheRecordMayNotHold) {
    PELORIX_TIME_STAMP stamp{};
    stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    // The sequence number goes up to 65535, the value tried again after the loop.
    stamp.SeqNumber = 70000;
    PELORIX_TIME_STAMP badStamp{};
    badStamp.Tag = 3;
    PELORIX_RECIPIENT recipient{};
    recipient.Tag = 2;
    PELORIX_RECIPIENT longMac{};
    longMac.Tag = PELORIX_RECIPIENT_ADDRESS;
    longMac.Address.MACLength = 8;
    PELORIX_CALENDAR_ENTRY entry{};
    entry.Tag = 3;
    PELORIX_PRI_ARRAY_ITEM item{};
    item.Tag = PELORIX_DT_SIGNED;
    PELORIX_SCALE scale{};
    scale.Type = PELORIX_DT_UNSIGNED;
    PELORIX_CLIENT_COV cov{};
    cov.Type = PELORIX_DT_UNSIGNED;
    // Month 7 and day 1 are acceptable; the week in the middle is what breaks the range.
    PELORIX_WEEK_N_DAY week{7, 7, 1};
    // A type has 10 bits in an object identifier, so 1023 is the largest that fits.
    PELORIX_OBJ_PROP_REFERENCE ref{{1024, 0}, 85, -1};
    PELORIX_PROP_STATES states{};
    states.Tag = 15;
    // An unknown choice is not reported alike by every type: the calendar entry and the priority
    // item give a short source, the recipient and the time stamp an invalid argument.
    struct {
        const char* name;
        int32_t code;
        Octets record;
        APIL_RV rv;
    } const cases[] = {
        {"sequence 70000", PELORIX_DT_TIME_STAMP, Rec(stamp), APIL_RV_OUT_OF_RANGE},
        {"time stamp choice 3", PELORIX_DT_TIME_STAMP, Rec(badStamp), APIL_RV_INVALID_ARGUMENT},
        {"recipient choice 2", PELORIX_DT_RECIPIENT, Rec(recipient), APIL_RV_INVALID_ARGUMENT},
        {"MAC of 8", PELORIX_DT_RECIPIENT, Rec(longMac), APIL_RV_OUT_OF_RANGE},
        {"calendar choice 3", PELORIX_DT_CALENDAR_ENTRY, Rec(entry), APIL_RV_SOURCE_SHORT},
        {"signed priority item", PELORIX_DT_PRI_ARRAY, Rec(item), APIL_RV_SOURCE_SHORT},
        {"unsigned scale", PELORIX_DT_SCALE, Rec(scale), APIL_RV_INVALID_ARGUMENT},
        {"unsigned increment", PELORIX_DT_CLIENT_COV, Rec(cov), APIL_RV_INVALID_ARGUMENT},
        {"week 7", PELORIX_DT_WEEK_N_DAY, Rec(week), APIL_RV_OUT_OF_RANGE},
        {"object type 1024", PELORIX_DT_OBJ_PROP_REFERENCE, Rec(ref), APIL_RV_OUT_OF_RANGE},
        {"property states 15", PELORIX_DT_PROP_STATES, Rec(states), APIL_RV_INVALID_ARGUMENT},
        {"short record", PELORIX_DT_DESTINATION, Octets(58), APIL_RV_SOURCE_SHORT},
    };
    for (const auto& c : cases) {
        APIL_RV rv;
        Encode(c.code, c.record, &rv);
        EXPECT_EQ(rv, c.rv) << c.name;
    }
    // The largest sequence number passes and fills both octets of context field 1, which shows the
    // limit is inclusive.
    stamp.SeqNumber = 65535;
    APIL_RV rv;
    EXPECT_EQ(Encode(PELORIX_DT_TIME_STAMP, Rec(stamp), &rv), Hex("1A FF FF"));
}

TEST(ConstructedRules, DecodersRefuseMalformedEncodings) {
    // Several cases are a valid encoding with one change. The unclosed range ends in closing tag
    // 2F where 1F belongs, 23 01 00 00 is 65536 in three octets, and 65 08 announces a MAC of
    // eight octets by the extended length form.
    const Refusal cases[] = {
        {"MAC of 8", PELORIX_DT_RECIPIENT, "1E 21 00 65 08 01 02 03 04 05 06 07 08 1F",
         APIL_RV_OUT_OF_RANGE},
        {"network 65536", PELORIX_DT_RECIPIENT, "1E 23 01 00 00 60 1F", APIL_RV_OUT_OF_RANGE},
        {"recipient choice 2", PELORIX_DT_RECIPIENT, "2C 02 00 00 03", APIL_RV_INVALID_ARGUMENT},
        {"time stamp choice 3", PELORIX_DT_TIME_STAMP, "39 05", APIL_RV_INVALID_ARGUMENT},
        {"calendar choice 3", PELORIX_DT_CALENDAR_ENTRY, "3C 5B 01 18 04", APIL_RV_SOURCE_SHORT},
        {"unclosed range", PELORIX_DT_CALENDAR_ENTRY, "1E A4 5B 01 18 04 A4 5B 02 01 FF 2F",
         APIL_RV_MALFORMED},
        {"fields out of order", PELORIX_DT_OBJ_PROP_REFERENCE, "19 55 0C 00 00 00 05",
         APIL_RV_MALFORMED},
        {"week 7", PELORIX_DT_WEEK_N_DAY, "63 01 07 01", APIL_RV_OUT_OF_RANGE},
        {"week-n-day of 2", PELORIX_DT_WEEK_N_DAY, "62 01 01", APIL_RV_MALFORMED},
        {"character string item", PELORIX_DT_PRI_ARRAY, "72 00 41", APIL_RV_OUT_OF_RANGE},
        {"bit string item", PELORIX_DT_PRI_ARRAY, "82 07 80", APIL_RV_OUT_OF_RANGE},
        {"context item", PELORIX_DT_PRI_ARRAY, "09 01", APIL_RV_MALFORMED},
        {"scale choice 2", PELORIX_DT_SCALE, "29 01", APIL_RV_INVALID_ARGUMENT},
        {"opening tag as state", PELORIX_DT_PROP_STATES, "1E 1F", APIL_RV_MALFORMED},
    };
    // The room is ample, so a refusal comes from the encoding and not from a small destination.
    ExpectRefused(cases, 128);
    // A Null in place of a recipient is accepted, but reported by type alone: nothing is written,
    // as the untouched 0xAA fill shows, and the size is 0. A caller must look at the type before
    // reading the record.
    Decoded null = Decode(PELORIX_DT_RECIPIENT, Hex("00"), 32);
    EXPECT_EQ(null.rv, APIL_RV_OK);
    EXPECT_EQ(null.type, PELORIX_DT_NULL);
    EXPECT_EQ(null.area, Octets(32, 0xAA));
    EXPECT_EQ(Row(PELORIX_DT_RECIPIENT).size(Hex("00").data(), 1), 0u);
}

TEST(ConstructedFields, VariablePartsLieAtTheEndOfTheDestination) {
    // Two entries: 08:00 with the Real 72.0, and 17:00 (hex 11) with a Null.
    const Octets encoded = Hex("0E B4 08 00 00 00 44 42 90 00 00 B4 11 00 00 00 00 0F");
    const uint32_t size = Row(PELORIX_DT_DAILY_SCHEDULE).size(encoded.data(), encoded.size());
    // The fixed record, two entries and 8 octets for one double; the Null adds nothing beyond its
    // entry.
    ASSERT_EQ(size, sizeof(PELORIX_DAILY_SCHEDULE) + 2 * sizeof(PELORIX_TIME_VALUE) + 8);
    // Five octets more than needed show the layout: the record fills from the front, the variable
    // parts from the back, and the spare octets are left between them.
    Decoded d = Decode(PELORIX_DT_DAILY_SCHEDULE, encoded, size + 5);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    PELORIX_DAILY_SCHEDULE schedule;
    std::memcpy(&schedule, d.area.data(), sizeof schedule);
    EXPECT_EQ(+schedule.Count, 2);
    // The entries start after the record and the five spare octets, and the double takes the last
    // eight.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(schedule.Entries), d.area.data() + 5 + sizeof schedule);
    EXPECT_EQ(+schedule.Entries[0].Time.Hour, 8);
    EXPECT_EQ(+schedule.Entries[0].Value.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+schedule.Entries[0].Value.ElementsNum, 1);
    double value;
    // The odd spacing can leave the double misaligned, so it is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&value, schedule.Entries[0].Value.Buffer, sizeof value);
    EXPECT_EQ(value, 72.0);
    EXPECT_EQ(+schedule.Entries[1].Value.Type, PELORIX_DT_NULL);
    EXPECT_EQ(+schedule.Entries[1].Value.BufferSize, 0u);
    // The cursor ends up describing the gap: next stands just behind the record and avail is the
    // five octets not used.
    EXPECT_EQ(d.cursor.next, d.area.data() + sizeof schedule);
    EXPECT_EQ(d.cursor.avail, 5u);

    // An empty list has a null pointer, not one into the area, so the record may outlive the area
    // inside DecodeAs.
    const auto empty = DecodeAs<PELORIX_DAILY_SCHEDULE>(PELORIX_DT_DAILY_SCHEDULE, "0E 0F");
    EXPECT_EQ(+empty.Count, 0);
    EXPECT_EQ(+empty.Entries, nullptr);
}

// The object identifier at the head, type 0 and instance 16, has to be known before the items can
// be typed: property 85 of that type makes its value a Real.
TEST(ConstructedFields, ContainedValuesTakeTheTypeOfTheirProperty) {
    const Octets encoded =
        Hex("0C 00 00 00 10 1E 29 55 4E 44 42 90 00 00 4F 29 1C 5E 91 02 91 20 5F 1F");
    // The destination is exactly as large as size() says, so too low a figure would fail the
    // decoding.
    const uint32_t size = Row(PELORIX_DT_READ_ACCESS_RESULT).size(encoded.data(), encoded.size());
    Decoded d = Decode(PELORIX_DT_READ_ACCESS_RESULT, encoded, size);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    PELORIX_RPM_HOOK_RESULT_LIST list;
    std::memcpy(&list, d.area.data(), sizeof list);
    EXPECT_EQ(+list.ObjectID.InstNum, 16u);
    ASSERT_EQ(+list.Count, 2u);
    EXPECT_EQ(+list.Items[0].Status, PELORIX_RESULT_VALUE);
    EXPECT_EQ(+list.Items[0].Value.Type, PELORIX_DT_REAL);
    EXPECT_EQ(+list.Items[0].Index, -1);
    // The second item has 5E where a value would have 4E. That marks an error, and 91 02 91 20
    // gives class 2 and code 32.
    EXPECT_EQ(+list.Items[1].Status, PELORIX_RESULT_ERROR);
    EXPECT_EQ(+list.Items[1].ErrClass, 2u);
    EXPECT_EQ(+list.Items[1].ErrCode, 32u);

    // A property the core has no datatype for stays encoded.
    const Octets raw = Hex("0C 00 00 00 10 1E 2A 02 00 4E 21 05 4F 1F");
    // 2A 02 00 is property 512 in two octets. The value between 4E and 4F is kept without those
    // two tags.
    Decoded r = Decode(PELORIX_DT_READ_ACCESS_RESULT, raw,
                       Row(PELORIX_DT_READ_ACCESS_RESULT).size(raw.data(), raw.size()));
    ASSERT_EQ(r.rv, APIL_RV_OK);
    std::memcpy(&list, r.area.data(), sizeof list);
    EXPECT_EQ(+list.Items[0].Value.Type, PELORIX_DT_RAW_ASN1);
    PELORIX_RAW_ASN1 held;
    // held.Data points into r.area, so r has to live until the comparison is done.
    std::memcpy(&held, list.Items[0].Value.Buffer, sizeof held);
    EXPECT_EQ(Octets(held.Data, held.Data + held.DataLength), Hex("21 05"));

    // An action command's value is typed by the object it commands.
    const Octets actions = Hex("0E 1C 00 40 00 01 29 55 4E 44 42 90 00 00 4F 79 00 89 01 0F");
    // Field 1 is the commanded object, type 1 instance 1, and it gives property 85 its type Real.
    // The optional fields are left out of this command, so the mask stays 0 and the priority is
    // -1.
    Decoded a = Decode(PELORIX_DT_ACTION_LIST, actions, 256);
    ASSERT_EQ(a.rv, APIL_RV_OK);
    PELORIX_ACTION_LIST commands;
    std::memcpy(&commands, a.area.data(), sizeof commands);
    ASSERT_EQ(+commands.CommandCount, 1);
    EXPECT_EQ(+commands.Commands[0].Mask, 0u);
    EXPECT_EQ(+commands.Commands[0].Priority, -1);
    EXPECT_EQ(+commands.Commands[0].Value.Type, PELORIX_DT_REAL);
    // Taken from 89 01, context field 8 with the value 1.
    EXPECT_EQ(+commands.Commands[0].WriteFlag, 1);
}

TEST(ConstructedFields, EventParameterListsLieAtTheEnd) {
    // The list between 2E and 2F holds five parameters: a Null, the Real 1.0, the unsigned 5, an
    // octet string of two and a reference enclosed in 0E and 0F.
    const Octets extended =
        Hex("9E 09 07 19 01 2E 00 44 3F 80 00 00 21 05 62 01 02 0E 0C 00 00 00 01 19 55 0F 2F 9F");
    const uint32_t size = Row(PELORIX_DT_EVENT_PARAMETER2).size(extended.data(), extended.size());
    // A parameter takes one array entry whatever its type, the Null included. Only the octet
    // string needs space beyond its entry, here 2 octets.
    ASSERT_EQ(size, sizeof(PELORIX_EVENT_PARAMETER2) + 5 * sizeof(PELORIX_EP2_EXT_PARAM) + 2);
    Decoded d = Decode(PELORIX_DT_EVENT_PARAMETER2, extended, size);
    ASSERT_EQ(d.rv, APIL_RV_OK);
    PELORIX_EVENT_PARAMETER2 ep;
    std::memcpy(&ep, d.area.data(), sizeof ep);
    EXPECT_EQ(+ep.Tag, PELORIX_EVENT_EXTENDED);
    EXPECT_EQ(+ep.Extended.ExtVendorID, 7u);
    ASSERT_EQ(+ep.Extended.ExtParamCount, 5);
    const PELORIX_EP2_EXT_PARAM* p = ep.Extended.ExtParameters;
    EXPECT_EQ(+p[0].Tag, static_cast<DWORD>(PELORIX_DT_NULL));
    EXPECT_EQ(+p[1].Tag, static_cast<DWORD>(PELORIX_DT_REAL));
    EXPECT_EQ(+p[1].Real, 1.0);
    EXPECT_EQ(+p[2].Unsigned, 5u);
    EXPECT_EQ(+p[3].Tag, static_cast<DWORD>(PELORIX_DT_OCTET_STRING));
    EXPECT_EQ(+p[3].OctetString.Count, 2u);
    // The string's octets come after the parameter array, at the very end of the destination.
    EXPECT_EQ(+p[3].OctetString.Buffer, d.area.data() + size - 2);
    EXPECT_EQ(+p[4].Tag, static_cast<DWORD>(PELORIX_DT_DEV_OBJ_PROP_REFERENCE));
    EXPECT_EQ(+p[4].Reference.PropID, 85u);

    // 1E 91 03 91 04 1F fills SafetyAlarm with two states and 2E 91 01 2F fills Alarm with one, so
    // each array needs its own count. 19 A0 is property 160.
    const Octets safety =
        Hex("8E 09 05 1E 91 03 91 04 1F 2E 91 01 2F 3E 0C 05 40 00 01 19 A0 3F 8F");
    Decoded s = Decode(PELORIX_DT_EVENT_PARAMETER2, safety, 128);
    ASSERT_EQ(s.rv, APIL_RV_OK);
    std::memcpy(&ep, s.area.data(), sizeof ep);
    ASSERT_EQ(+ep.COLifeSafety.SafetyAlarmCount, 2);
    ASSERT_EQ(+ep.COLifeSafety.AlarmCount, 1);
    EXPECT_EQ(+ep.COLifeSafety.SafetyAlarm[1], 4u);
    EXPECT_EQ(+ep.COLifeSafety.Alarm[0], 1u);
    EXPECT_EQ(+ep.COLifeSafety.ModePropRef.PropID, 160u);
}

// The two event parameter types accept different choices. Choice 8 decodes as the newer type in
// the example table but is unsupported in the older one, and choice 6 is unsupported in the newer.
TEST(ConstructedRules, EventParameterChoices) {
    EXPECT_EQ(Decode(PELORIX_DT_EVENT_PARAMETER,
                     Hex("8E 09 05 1E 1F 2E 2F 3E 0C 05 40 00 01 19 A0 3F 8F"), 128)
                  .rv,
              APIL_RV_NOT_SUPPORTED);
    EXPECT_EQ(Decode(PELORIX_DT_EVENT_PARAMETER2, Hex("6E 6F"), 128).rv, APIL_RV_NOT_SUPPORTED);
    // The choice has to be an opening tag; a context primitive such as 09 05 is malformed, not
    // unsupported.
    EXPECT_EQ(Decode(PELORIX_DT_EVENT_PARAMETER2, Hex("09 05"), 128).rv, APIL_RV_MALFORMED);
    PELORIX_EVENT_PARAMETER old{};
    old.Tag = PELORIX_EVENT_EXTENDED;
    APIL_RV rv;
    Encode(PELORIX_DT_EVENT_PARAMETER, Rec(old), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
    PELORIX_EVENT_PARAMETER2 ep{};
    ep.Tag = PELORIX_EVENT_EXTENDED;
    PELORIX_EP2_EXT_PARAM param{};
    param.Tag = PELORIX_DT_SIGNED;
    // The record holds only a pointer to the parameter, so param must live through the Encode
    // call.
    ep.Extended.ExtParameters = &param;
    ep.Extended.ExtParamCount = 1;
    Encode(PELORIX_DT_EVENT_PARAMETER2, Rec(ep), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
    // 31 05 is a signed integer. The decoder refuses that type among the parameters, just as the
    // encoder did above.
    EXPECT_EQ(Decode(PELORIX_DT_EVENT_PARAMETER2, Hex("9E 09 07 19 01 2E 31 05 2F 9F"), 128).rv,
              APIL_RV_INVALID_ARGUMENT);
}

TEST(ConstructedRules, ActionCommandPriorities) {
    double value = 1.0;
    PELORIX_ACTION_COMMAND command{};
    command.ObjectID = {1, 1};
    command.PropID = 85;
    command.Index = -1;
    command.Value = {PELORIX_DT_REAL, &value, sizeof value, 1};
    // A priority of -1 means none: the expected octets go from closing tag 4F straight to 79, with
    // no field 5. Otherwise 16 is the highest accepted, and 0 and 17 are refused.
    command.Priority = -1;
    // The list points at command, so each later change to command reaches the next Encode even
    // though Rec copies only the list.
    PELORIX_ACTION_LIST list{&command, 1};
    APIL_RV rv;
    EXPECT_EQ(Encode(PELORIX_DT_ACTION_LIST, Rec(list), &rv),
              Hex("0E 1C 00 40 00 01 29 55 4E 44 3F 80 00 00 4F 79 00 89 00 0F"));
    EXPECT_EQ(rv, APIL_RV_OK);
    command.Priority = 0;
    Encode(PELORIX_DT_ACTION_LIST, Rec(list), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
    command.Priority = 17;
    Encode(PELORIX_DT_ACTION_LIST, Rec(list), &rv);
    EXPECT_EQ(rv, APIL_RV_INVALID_ARGUMENT);
    command.Priority = 16;
    Encode(PELORIX_DT_ACTION_LIST, Rec(list), &rv);
    EXPECT_EQ(rv, APIL_RV_OK);
    // The count is still 1, so the missing array is reported as a short source and not taken for
    // an empty list.
    list.Commands = nullptr;
    Encode(PELORIX_DT_ACTION_LIST, Rec(list), &rv);
    EXPECT_EQ(rv, APIL_RV_SOURCE_SHORT);
}

TEST(ServiceValues, PropertyValueRoundTripsWithItsObjectType) {
    const Octets encoded = Hex("09 55 2E 44 42 90 00 00 2F 39 08");
    // The encoding names a property but no object, so the caller supplies the type. Without it,
    // nothing here would tell that property 85 is a Real.
    constexpr uint32_t kAnalogOutput = 1;
    const uint32_t size = ApilPropertyValueSize(kAnalogOutput, encoded.data(), encoded.size());
    ASSERT_EQ(size, sizeof(PELORIX_PROPERTY_VALUE) + sizeof(double));
    Octets area(size);
    ApilCursor dest{area.data(), size};
    uint32_t consumed = 0;
    int32_t type = 0;
    ASSERT_EQ(ApilDecodePropertyValue(kAnalogOutput, encoded.data(), encoded.size(), &consumed,
                                      &type, &dest),
              APIL_RV_OK);
    EXPECT_EQ(consumed, encoded.size());
    EXPECT_EQ(type, PELORIX_DT_PROPERTY_VALUE);
    PELORIX_PROPERTY_VALUE value;
    std::memcpy(&value, area.data(), sizeof value);
    EXPECT_EQ(+value.PropID, 85u);
    // The encoding goes from field 0 to field 2; the index, field 1, is absent and reads as -1.
    EXPECT_EQ(+value.Index, -1);
    EXPECT_EQ(+value.Priority, 8);
    EXPECT_EQ(+value.Value.Type, PELORIX_DT_REAL);

    Octets out(32);
    // The source covers the fixed record alone; the encoder reaches the double through the
    // pointer, which leads into area.
    ApilSource src{area.data(), sizeof value};
    uint32_t written = 0;
    ASSERT_EQ(ApilEncodePropertyValue(&src, out.data(), out.size(), &written), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), encoded);

    // Here 17 is out of range, whereas an action command gives an invalid argument for the same
    // priority. The changed record goes back into area because the encoder reads it from there,
    // and src is set to its start again.
    value.Priority = 17;
    std::memcpy(area.data(), &value, sizeof value);
    src = {area.data(), sizeof value};
    EXPECT_EQ(ApilEncodePropertyValue(&src, out.data(), out.size(), &written),
              APIL_RV_OUT_OF_RANGE);
    // A piece fails, or is a value without its optional priority.
    for (size_t n = 0; n < encoded.size(); ++n) {
        // An empty cursor makes this a measuring call, so a cut value cannot fail for want of
        // room.
        ApilCursor measure{nullptr, 0};
        if (ApilDecodePropertyValue(kAnalogOutput, encoded.data(), n, &consumed, &type, &measure) ==
            APIL_RV_OK) {
            // Two octets of property and seven of enclosed value make 9. Any shorter piece lacks
            // the closing tag 2F, and with n = 10 the lone 39 must not be counted as consumed.
            EXPECT_EQ(consumed, 9u) << n;
        }
    }
}

TEST(ServiceValues, DeviceObjectPropertyValueRoundTrips) {
    // The encoding carries its own object identifier in field 1, so no object type is passed in to
    // find the value's type.
    const Octets encoded = Hex("0C 02 00 00 03 1C 00 00 00 05 29 55 4E 44 42 90 00 00 4F");
    const uint32_t size = ApilDevObjPropValueSize(encoded.data(), encoded.size());
    ASSERT_EQ(size, sizeof(PELORIX_DEV_OBJ_PROP_VALUE) + sizeof(double));
    Octets area(size);
    ApilCursor dest{area.data(), size};
    uint32_t consumed = 0;
    // The type result is optional and may be passed as null.
    ASSERT_EQ(ApilDecodeDevObjPropValue(encoded.data(), encoded.size(), &consumed, nullptr, &dest),
              APIL_RV_OK);
    // Decoding uses up the destination completely, so the size announced was exact.
    EXPECT_EQ(dest.avail, 0u);
    Octets out(32);
    ApilSource src{area.data(), sizeof(PELORIX_DEV_OBJ_PROP_VALUE)};
    uint32_t written = 0;
    ASSERT_EQ(ApilEncodeDevObjPropValue(&src, out.data(), out.size(), &written), APIL_RV_OK);
    EXPECT_EQ(Octets(out.begin(), out.begin() + written), encoded);
}

// Remote decides, not the network number: the 77 is ignored and 21 00 is written, followed by the
// MAC of one octet as 61 07.
TEST(ConstructedRules, LocalAddressesEncodeNetworkZero) {
    PELORIX_RECIPIENT recipient{};
    recipient.Tag = PELORIX_RECIPIENT_ADDRESS;
    recipient.Address.Remote = 0;
    recipient.Address.NetworkNumber = 77;
    recipient.Address.MACLength = 1;
    recipient.Address.MAC[0] = 0x07;
    APIL_RV rv;
    EXPECT_EQ(Encode(PELORIX_DT_RECIPIENT, Rec(recipient), &rv), Hex("1E 21 00 61 07 1F"));
    EXPECT_EQ(rv, APIL_RV_OK);
}

} // namespace
