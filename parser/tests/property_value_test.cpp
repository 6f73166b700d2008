// Property values against the datatype of their property: single values,
// array elements, whole arrays and lists, for a sample of the properties of
// every object type; the Null flag, the version 3.0 forms and the list-item
// checks.
#include <gtest/gtest.h>

#include "hex_bytes.h"
#include "plxparser.h"

namespace {

// Marks a case whose error octets are not compared. An octet is 0 to 255, so -1 cannot be mistaken
// for an expected value.
constexpr int kNone = -1;
// The array index that stands for the property's entire value. Index 0 stands for the number of
// elements, and 1 upwards for a single element: event-time-stamps is tested as a whole, as size
// \"21 03\" and as element 2.
constexpr int32_t kWhole = -1;

// One value with the outcome it must have. The hex text is turned into octets by Hex at run time,
// and what is printed when the case fails.
struct ValueCase {
    const char* what;
    uint32_t objectType;
    uint32_t property;
    int32_t index;
    const char* hex;
    int32_t result;
    int errorClass; // with PRS_ERROR: octets 1 and 3 of the area
    int errorCode;
};

constexpr int32_t Ok = PRS_PASSED;
constexpr int32_t Err = PRS_ERROR;

// What a call left behind, copied out of the record so that a test can compare it after the record
// is gone.
struct Outcome {
    int32_t result;
    DWORD consumed;
    uint8_t area[4];
};

// Builds the record for one TestPropertyValue call and returns the results. The record points into
// data and into outcome.area, so both have to outlive the call; they do, as data belongs to the
// caller and outcome is returned only afterwards.
Outcome Check(uint32_t objectType, uint32_t property, int32_t index,
              const std::vector<uint8_t>& data, bool nullAllowed = false) {
    // Filled with values that no case expects, so a field that the parser fails to set shows up as
    // a mismatch instead of passing as 0.
    Outcome outcome{0, 0xFFFFFFFF, {0xEE, 0xEE, 0xEE, 0xEE}};
    PRS_PROPERTY_VALUE value{
        objectType, property,     index,      data.data(), static_cast<DWORD>(data.size()),
        0xFFFFFFFF, outcome.area, nullAllowed};
    outcome.result = TestPropertyValue(&value);
    // Only Consumed needs copying. The error octets were written straight into outcome.area
    // through the pointer in the record.
    outcome.consumed = value.Consumed;
    return outcome;
}

// Error class property (2): invalid-data-type 9, value-out-of-range 37,
// other 0; class services (5): missing-required-parameter 16.
const ValueCase kValues[] = {
    {"analog-input present-value", 0, 85, kWhole, "44 42 28 00 00", Ok, kNone, kNone},
    {"analog-input present-value as Unsigned", 0, 85, kWhole, "21 05", Err, 2, 9},
    {"analog-input present-value cut short", 0, 85, kWhole, "44 42 28", Err, 5, 16},
    {"analog-input units", 0, 117, kWhole, "91 3E", Ok, kNone, kNone},
    {"analog-input units 65534", 0, 117, kWhole, "92 FF FE", Err, 2, 37},
    {"analog-input status-flags", 0, 111, kWhole, "82 04 A0", Ok, kNone, kNone},
    {"analog-input status-flags of 8 bits", 0, 111, kWhole, "82 00 F0", Err, 2, 37},
    {"analog-input event-time-stamps", 0, 130, kWhole,
     "0C 0A 00 00 00 19 05 2E A4 7B 0C 11 04 B4 0C 1E 00 00 2F", Ok, kNone, kNone},
    {"analog-input event-time-stamps size", 0, 130, 0, "21 03", Ok, kNone, kNone},
    {"analog-input event-time-stamp 2", 0, 130, 2, "19 05", Ok, kNone, kNone},
    {"analog-input event-time-stamp as Real", 0, 130, 2, "44 42 28 00 00", Err, 2, 9},
    {"analog-input object-name", 0, 77, kWhole, "73 00 41 42", Ok, kNone, kNone},
    {"analog-input object-name in set 6", 0, 77, kWhole, "73 06 41 42", Err, 2, 41},
    {"analog-input object-type 1024", 0, 79, kWhole, "92 04 00", Err, 2, 37},
    {"analog-output priority-array", 1, 87, kWhole,
     "00 00 00 00 00 00 00 44 42 28 00 00 00 00 00 00 00 00 00", Ok, kNone, kNone},
    {"analog-output priority slot", 1, 87, 5, "44 42 28 00 00", Ok, kNone, kNone},
    {"analog-output priority slot as Unsigned", 1, 87, 5, "21 01", Err, 2, 9},
    {"analog-value relinquish-default", 2, 104, kWhole, "44 00 00 00 00", Ok, kNone, kNone},
    {"binary-input present-value", 3, 85, kWhole, "91 01", Ok, kNone, kNone},
    {"binary-input present-value 2", 3, 85, kWhole, "91 02", Err, 2, 0},
    {"binary-input polarity", 3, 84, kWhole, "91 00", Ok, kNone, kNone},
    {"binary-output priority slot", 4, 87, 1, "91 01", Ok, kNone, kNone},
    {"binary-output priority slot 2", 4, 87, 1, "91 02", Err, 2, 0},
    {"binary-value present-value", 5, 85, kWhole, "91 00", Ok, kNone, kNone},
    {"calendar present-value", 6, 85, kWhole, "10", Ok, kNone, kNone},
    {"calendar date-list", 6, 23, kWhole,
     "0C 7B 0C 11 04 1E A4 7B 01 01 FF A4 7B 0C 1F FF 1F 2B 0C FF FF", Ok, kNone, kNone},
    {"calendar date-list week-n-day of 2 octets", 6, 23, kWhole, "2A 0C FF", Err, 2, 9},
    {"command action 1", 7, 2, 1,
     "0E 1C 00 40 00 01 29 55 4E 44 42 28 00 00 4F 59 08 79 00 89 01 0F", Ok, kNone, kNone},
    {"command action without write-successful", 7, 2, 1,
     "0E 1C 00 40 00 01 29 55 4E 44 42 28 00 00 4F 59 08 79 00 0F", Err, 5, 16},
    {"command present-value", 7, 85, kWhole, "21 01", Ok, kNone, kNone},
    {"command action-text", 7, 3, 1, "73 00 41 42", Ok, kNone, kNone},
    {"device object-list", 8, 76, kWhole, "C4 02 00 00 05 C4 00 00 00 01", Ok, kNone, kNone},
    {"device object-list size", 8, 76, 0, "21 02", Ok, kNone, kNone},
    {"device protocol-services-supported", 8, 97, kWhole, "85 06 00 FF FF FF FF FF", Ok, kNone,
     kNone},
    {"device segmentation-supported 4", 8, 107, kWhole, "91 04", Err, 2, 0},
    {"device device-address-binding", 8, 30, kWhole, "C4 02 00 00 06 21 01 62 0A 0B", Ok, kNone,
     kNone},
    {"device time-synchronization-recipients", 8, 116, kWhole, "0C 02 00 00 05 1E 21 00 60 1F", Ok,
     kNone, kNone},
    {"device active-cov-subscriptions", 8, 152, kWhole,
     "0E 0E 0C 02 00 00 05 0F 19 01 0F 1E 0C 00 00 00 01 19 55 1F 29 01 39 3C", Ok, kNone, kNone},
    {"device vendor-name", 8, 121, kWhole, "74 00 41 42 43", Ok, kNone, kNone},
    {"event-enrollment event-parameters out-of-range", 9, 83, kWhole,
     "5E 09 05 1C 41 20 00 00 2C 42 C8 00 00 3C 3F 80 00 00 5F", Ok, kNone, kNone},
    {"event-enrollment event-parameters buffer-ready", 9, 83, kWhole, "AE 09 0A 19 00 AF", Ok,
     kNone, kNone},
    {"event-enrollment event-parameters [6]", 9, 83, kWhole, "6E 09 0A 6F", Err, 2, 9},
    {"event-enrollment notify-type", 9, 72, kWhole, "91 02", Ok, kNone, kNone},
    {"file file-access-method", 10, 41, kWhole, "91 01", Ok, kNone, kNone},
    {"file modification-date", 10, 71, kWhole, "A4 7B 0C 11 04 B4 0C 1E 00 00", Ok, kNone, kNone},
    {"group list-of-group-members", 11, 53, kWhole, "0C 00 00 00 01 1E 09 55 09 4D 1F", Ok, kNone,
     kNone},
    {"group present-value", 11, 85, kWhole, "0C 00 00 00 01 1E 29 55 4E 44 42 28 00 00 4F 1F", Ok,
     kNone, kNone},
    {"loop controlled-variable-reference", 12, 19, kWhole, "0C 00 00 00 01 19 55", Ok, kNone,
     kNone},
    {"loop action", 12, 2, kWhole, "91 01", Ok, kNone, kNone},
    {"multi-state-input present-value", 13, 85, kWhole, "21 03", Ok, kNone, kNone},
    {"multi-state-input state-text", 13, 110, kWhole, "72 00 41 72 00 42", Ok, kNone, kNone},
    {"multi-state-input state-text in two sets", 13, 110, kWhole, "72 00 41 73 04 00 42", Err, 2,
     9},
    {"multi-state-input alarm-values", 13, 7, kWhole, "21 02 21 03", Ok, kNone, kNone},
    {"multi-state-output priority slot", 14, 87, 16, "21 02", Ok, kNone, kNone},
    {"notification-class priority", 15, 86, kWhole, "21 01 21 02 21 03", Ok, kNone, kNone},
    {"notification-class recipient-list", 15, 102, kWhole,
     "82 01 FE B4 00 00 00 00 B4 17 3B 3B 63 0C 02 00 00 05 21 01 11 82 05 E0", Ok, kNone, kNone},
    {"notification-class ack-required", 15, 1, kWhole, "82 05 E0", Ok, kNone, kNone},
    {"program program-state 6", 16, 92, kWhole, "91 06", Err, 2, 0},
    {"program program-change", 16, 90, kWhole, "91 01", Ok, kNone, kNone},
    {"schedule present-value", 17, 85, kWhole, "44 42 28 00 00", Ok, kNone, kNone},
    {"schedule present-value context-tagged", 17, 85, kWhole, "09 01", Err, 2, 9},
    {"schedule weekly-schedule 1", 17, 123, 1,
     "0E B4 08 00 00 00 44 42 28 00 00 B4 11 00 00 00 00 0F", Ok, kNone, kNone},
    {"schedule exception-schedule 1", 17, 38, 1,
     "0E 0C 7B 0C 11 04 0F 2E B4 08 00 00 00 91 01 2F 39 10", Ok, kNone, kNone},
    {"schedule exception-schedule by calendar", 17, 38, 1,
     "1C 01 80 00 01 2E B4 08 00 00 00 91 01 2F 39 10", Ok, kNone, kNone},
    {"schedule effective-period", 17, 32, kWhole, "A4 7B 01 01 FF A4 7B 0C 1F FF", Ok, kNone,
     kNone},
    {"schedule list-of-object-property-references", 17, 54, kWhole,
     "0C 00 40 00 01 19 55 3C 02 00 00 05 0C 00 40 00 02 19 55", Ok, kNone, kNone},
    {"schedule schedule-default", 17, 174, kWhole, "21 00", Ok, kNone, kNone},
    {"averaging object-property-reference with device", 18, 78, kWhole,
     "0C 00 00 00 01 19 55 3C 02 00 00 05", Ok, kNone, kNone},
    {"averaging minimum-value-timestamp", 18, 150, kWhole, "A4 7B 0C 11 04 B4 0C 1E 00 00", Ok,
     kNone, kNone},
    {"multi-state-value present-value", 19, 85, kWhole, "21 04", Ok, kNone, kNone},
    {"trend-log log-buffer", 20, 131, kWhole,
     "0E A4 7B 0C 11 04 B4 0C 1E 00 00 0F 1E 2C 42 28 00 00 1F 2A 04 00 0E A4 7B 0C 11 04 B4 "
     "0C 1F 00 00 0F 1E 8E 91 02 91 20 8F 1F",
     Ok, kNone, kNone},
    {"trend-log client-cov-increment default", 20, 127, kWhole, "00", Ok, kNone, kNone},
    {"trend-log log-device-object-property", 20, 132, kWhole, "0C 00 00 00 01 19 55", Ok, kNone,
     kNone},
    {"life-safety-point present-value", 21, 85, kWhole, "91 01", Ok, kNone, kNone},
    {"life-safety-point member-of", 21, 159, kWhole, "1C 05 80 00 01", Ok, kNone, kNone},
    {"life-safety-point life-safety-alarm-values", 21, 166, kWhole, "91 01 91 02", Ok, kNone,
     kNone},
    {"life-safety-zone zone-members", 22, 165, kWhole, "0C 02 00 00 05 1C 05 40 00 01", Ok, kNone,
     kNone},
    {"life-safety-zone maintenance-required", 22, 158, kWhole, "11", Ok, kNone, kNone},
    {"accumulator logging-record", 23, 184, kWhole,
     "0E A4 7B 0C 11 04 B4 0C 1E 00 00 0F 19 05 29 06 39 00", Ok, kNone, kNone},
    {"accumulator status 5", 23, 184, kWhole,
     "0E A4 7B 0C 11 04 B4 0C 1E 00 00 0F 19 05 29 06 39 05", Err, 2, 0},
    {"accumulator prescale", 23, 185, kWhole, "09 01 19 0A", Ok, kNone, kNone},
    {"accumulator scale", 23, 187, kWhole, "19 FE", Ok, kNone, kNone},
    {"pulse-converter input-reference", 24, 181, kWhole, "0C 05 C0 00 01 19 55", Ok, kNone, kNone},
    {"pulse-converter scale-factor", 24, 188, kWhole, "44 3F 80 00 00", Ok, kNone, kNone},
};

// Runs each row of kValues through Check under version 4.2. The rows for one property often differ
// in a single respect, for example binary-input present-value \"91 01\", which passes, and \"91
// 02\", which gives error class 2, code 0.
TEST(PropertyValue, SampleOfEveryObjectType) {
    // Tests in this file set different versions and the setting outlasts a test, so each one that
    // depends on it sets its own first.
    ParserInit(4, 2);
    // Indexed by the object type of a case, so a row in kValues must keep its object type below
    // 25.
    bool typeSeen[25] = {};
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = Hex(c.hex);
        const Outcome outcome = Check(c.objectType, c.property, c.index, data);
        EXPECT_EQ(outcome.result, c.result);
        // A valid value must be used up to its last octet: \"44 42 28 00 00\" passes only with 5
        // consumed. For a failing value the table states no count, so none is compared.
        if (c.result == PRS_PASSED) {
            EXPECT_EQ(outcome.consumed, data.size());
        }
        // Octet 1 holds the class and octet 3 the code. Present-value \"21 05\" for an
        // analog-input, an Unsigned where a Real belongs, must leave 2 and 9 there.
        if (c.errorClass != kNone) {
            EXPECT_EQ(outcome.area[1], c.errorClass);
            EXPECT_EQ(outcome.area[3], c.errorCode);
        }
        typeSeen[c.objectType] = true;
    }
    // Keeps the sample complete: removing the last case of an object type fails here even though
    // the remaining rows pass.
    for (bool seen : typeSeen)
        EXPECT_TRUE(seen);
}

// For a property that is neither array nor list, octets after the first value are no error. The
// caller learns from Consumed where the value ended and decides about the rest.
TEST(PropertyValue, ConsumesOneValueOnly) {
    ParserInit(4, 2);
    // Two Reals of 5 octets each; the second must stay untouched, which leaves 5 of 10 consumed.
    const Outcome outcome = Check(0, 85, kWhole, Hex("44 42 28 00 00 44 00 00 00 00"));
    EXPECT_EQ(outcome.result, PRS_PASSED);
    EXPECT_EQ(outcome.consumed, 5u);
}

TEST(PropertyValue, NullOnlyWhereTheFlagAllowsIt) {
    ParserInit(4, 2);
    const std::vector<uint8_t> null = Hex("00");
    // Present-values for which the record's Null flag makes a difference. Each is tried with the
    // same single octet, once with the flag and once without.
    struct {
        uint32_t objectType, property;
    } const commandable[] = {{1, 85}, {2, 85}, {4, 85}, {5, 85}, {14, 85}, {19, 85}};
    for (const auto& p : commandable) {
        EXPECT_EQ(Check(p.objectType, p.property, kWhole, null, true).result, PRS_PASSED);
        // Without the flag a Null is a value of the wrong datatype and gets the same error, class
        // 2 and code 9, as an Unsigned sent for a Real.
        const Outcome refused = Check(p.objectType, p.property, kWhole, null, false);
        EXPECT_EQ(refused.result, PRS_ERROR);
        EXPECT_EQ(refused.area[1], 2);
        EXPECT_EQ(refused.area[3], 9);
    }
    // The flag does not turn a plain Real into one that may be Null.
    EXPECT_EQ(Check(0, 85, kWhole, null, true).result, PRS_ERROR);
    // Priority slots take Null without the flag.
    EXPECT_EQ(Check(1, 87, 3, null).result, PRS_PASSED);
}

// A property without a row is told apart by its number. Up to 511 it counts as standard and from
// 512 as proprietary, so the caller can treat a vendor's own property differently from one the
// object type does not have.
TEST(PropertyValue, PropertiesWithoutDescriptor) {
    ParserInit(4, 2);
    const std::vector<uint8_t> data = Hex("21 01");
    // Property 76 has a row for object type 8 but none for 0, so a known property number is not
    // enough.
    EXPECT_EQ(Check(0, 76, kWhole, data).result, PRS_NO_STANDARD_DESCRIPTOR);
    EXPECT_EQ(Check(0, 511, kWhole, data).result, PRS_NO_STANDARD_DESCRIPTOR);
    // An object type without rows gives the same result as a missing property, because 85 is still
    // a standard number.
    EXPECT_EQ(Check(25, 85, kWhole, data).result, PRS_NO_STANDARD_DESCRIPTOR);
    // The first number above the standard range; it gives the proprietary result although object
    // type 0 is a standard one.
    EXPECT_EQ(Check(0, 512, kWhole, data).result, PRS_NO_PROPRIETARY_DESCRIPTOR);
    EXPECT_EQ(Check(130, 4194302, kWhole, data).result, PRS_NO_PROPRIETARY_DESCRIPTOR);
    // 4194303 is the largest number that fits in 22 bits. It is refused outright, while 4194302 in
    // the line above still counts as a proprietary property. Being a reject, it puts its reason in
    // octet 0, not in octets 1 and 3.
    const Outcome beyond = Check(0, 4194303, kWhole, data);
    EXPECT_EQ(beyond.result, PRS_REJECTED);
    EXPECT_EQ(beyond.area[0], 8);
}

// The area is optional: without it the result is the same and only the detail is lost. A null
// record, or null data with a length above 0, is a mistake of the calling program and gives
// PRS_INTERNAL, not a result about the peer's data.
TEST(PropertyValue, NullAreaAndNullRecord) {
    ParserInit(4, 2);
    const std::vector<uint8_t> data = Hex("21 05");
    PRS_PROPERTY_VALUE value{0, 85, kWhole, data.data(), 2, 0, nullptr, 0};
    EXPECT_EQ(TestPropertyValue(&value), PRS_ERROR);
    // The same record is used again with another property, so that the reject path meets a null
    // area too, after the error path above.
    value.Property = 4194303;
    EXPECT_EQ(TestPropertyValue(&value), PRS_REJECTED);
    EXPECT_EQ(TestPropertyValue(nullptr), PRS_INTERNAL);
    // The length of 5 claims octets that the null pointer cannot supply.
    PRS_PROPERTY_VALUE noData{0, 85, kWhole, nullptr, 5, 0, nullptr, 0};
    EXPECT_EQ(TestPropertyValue(&noData), PRS_INTERNAL);
}

TEST(PropertyValue, LengthFieldBeyondTheValue) {
    ParserInit(4, 2);
    // The length field announces 0xFFFFFFF0 octets while two follow. The outcome has to be that of
    // a value cut short, class 5 and code 16, the same as for \"44 42 28\" as a Real.
    const Outcome outcome = Check(0, 77, kWhole, Hex("75 FF FF FF FF F0 00 41"));
    EXPECT_EQ(outcome.result, PRS_ERROR);
    EXPECT_EQ(outcome.area[1], 5);
    EXPECT_EQ(outcome.area[3], 16);
}

// Applications of version 3.0 use references without a device in
// event-enrollment and schedule objects, and event parameters of the
// algorithms up to out-of-range.
TEST(PropertyValue, LegacyDescriptorsOfVersion30) {
    // Seven octets: an object and a property. The next value adds a device of five octets, 12 in
    // all. The checks below tell the two forms apart by how many of the 12 are consumed.
    const std::vector<uint8_t> withoutDevice = Hex("0C 00 00 00 01 19 55");
    const std::vector<uint8_t> withDevice = Hex("0C 00 00 00 01 19 55 3C 02 00 00 05");
    const std::vector<uint8_t> commandFailure =
        Hex("3E 09 05 1E 0C 00 40 00 01 19 55 3C 02 00 00 05 1F 3F");
    // The same event parameters as commandFailure, but the reference inside has no device.
    const std::vector<uint8_t> legacyCommandFailure = Hex("3E 09 05 1E 0C 00 40 00 01 19 55 1F 3F");
    const std::vector<uint8_t> bufferReady = Hex("AE 09 0A 19 00 AF");

    // Holds until the loop below sets version 4, so the checks in between all see the older
    // descriptors.
    ParserInit(3, 0);
    EXPECT_EQ(Check(9, 78, kWhole, withoutDevice).result, PRS_PASSED);
    // The older reference ends before the device. As this property is a single value, the device's
    // five octets are simply left over: the check passes with 7 of 12 consumed.
    const Outcome legacyRef = Check(9, 78, kWhole, withDevice);
    EXPECT_EQ(legacyRef.result, PRS_PASSED);
    EXPECT_EQ(legacyRef.consumed, withoutDevice.size());
    EXPECT_EQ(Check(9, 83, kWhole, legacyCommandFailure).result, PRS_PASSED);
    // Here the reference sits between an opening and a closing tag. The device stands where the
    // closing tag must come, so the extra octets are an error and cannot be left over.
    EXPECT_EQ(Check(9, 83, kWhole, commandFailure).result, PRS_ERROR);
    EXPECT_EQ(Check(9, 83, kWhole, bufferReady).result, PRS_ERROR);
    // A list runs to the end of the data, so after the first seven octets the device would have to
    // begin another reference, which it cannot. Two references without a device, 14 octets, pass
    // in the next line.
    EXPECT_EQ(Check(17, 54, kWhole, withDevice).result, PRS_ERROR);
    EXPECT_EQ(Check(17, 54, kWhole, Concat(withoutDevice, withoutDevice)).result, PRS_PASSED);
    // Only event-enrollment carries the older reference form.
    EXPECT_EQ(Check(18, 78, kWhole, withDevice).consumed, withDevice.size());

    // The newer forms hold for each minor version tried, and the reference now takes all 12
    // octets.
    for (BYTE minor : {0, 1, 2}) {
        ParserInit(4, minor);
        EXPECT_EQ(Check(9, 78, kWhole, withDevice).consumed, withDevice.size());
        EXPECT_EQ(Check(9, 83, kWhole, commandFailure).result, PRS_PASSED);
        EXPECT_EQ(Check(9, 83, kWhole, bufferReady).result, PRS_PASSED);
        EXPECT_EQ(Check(17, 54, kWhole, withDevice).result, PRS_PASSED);
    }
    // The older forms belong to version 3.0 alone: with 3.1 the buffer-ready parameters already
    // pass. The parser is left at 3.1 when this test ends.
    ParserInit(3, 1);
    EXPECT_EQ(Check(9, 83, kWhole, bufferReady).result, PRS_PASSED);
}

// Results of both list-item functions for the same item: consumed comes from TestListItem and
// length from GetListItemLength.
struct ItemOutcome {
    int32_t result;
    DWORD consumed;
    DWORD length;
    uint8_t area[4];
};

// Runs TestListItem and then GetListItemLength on one record, so that a test can compare what the
// two say about the same octets.
ItemOutcome CheckItem(uint32_t objectType, uint32_t property, const std::vector<uint8_t>& data) {
    ItemOutcome outcome{0, 0, 0, {0xEE, 0xEE, 0xEE, 0xEE}};
    PRS_LIST_ITEM item{
        objectType, property,    kWhole, data.data(), static_cast<DWORD>(data.size()),
        0,          outcome.area};
    outcome.result = TestListItem(&item);
    // Read before the second call, which gets the same record, so the count is certain to be that
    // of TestListItem.
    outcome.consumed = item.Consumed;
    uint8_t untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The second call gets an area of its own. This keeps the error octets of the first call for
    // the test and shows whether GetListItemLength writes any.
    item.Area = untouched;
    outcome.length = GetListItemLength(&item);
    // Octets 0, 1 and 3 are where a reject reason, an error class and an error code would appear.
    // Asking for a length must not report an error, even when the item is broken.
    EXPECT_EQ(untouched[0], 0xEE);
    EXPECT_EQ(untouched[1], 0xEE);
    EXPECT_EQ(untouched[3], 0xEE);
    return outcome;
}

// An item is one element of the list, however many values it is made of, and the octets of the
// next item are not touched.
TEST(ListItem, OneElementOfAList) {
    ParserInit(4, 2);
    // Two dates of 5 octets each; only the first is taken.
    const ItemOutcome date = CheckItem(6, 23, Hex("0C 7B 0C 11 04 0C 7B 0C 12 05"));
    EXPECT_EQ(date.result, PRS_PASSED);
    EXPECT_EQ(date.consumed, 5u);
    EXPECT_EQ(date.length, 5u);

    // One binding consists of three values of 5, 2 and 3 octets, so its length is 10 and not that
    // of its first value.
    const ItemOutcome binding = CheckItem(8, 30, Hex("C4 02 00 00 06 21 01 62 0A 0B"));
    EXPECT_EQ(binding.result, PRS_PASSED);
    EXPECT_EQ(binding.length, 10u);

    const ItemOutcome value = CheckItem(13, 7, Hex("21 02 21 03"));
    EXPECT_EQ(value.consumed, 2u);
}

// For an array of lists the item is an element of the inner list. The data therefore starts inside
// the brackets: the command is the one from \"command action 1\" in kValues without its leading 0E
// and closing 0F.
TEST(ListItem, OneItemOfTheListInsideAnArrayElement) {
    ParserInit(4, 2);
    const ItemOutcome command =
        CheckItem(7, 2, Hex("1C 00 40 00 01 29 55 4E 44 42 28 00 00 4F 59 08 79 00 89 01"));
    EXPECT_EQ(command.result, PRS_PASSED);
    EXPECT_EQ(command.consumed, 20u);
    // A time of 5 octets and a Real of 5 octets form one item.
    const ItemOutcome timeValue = CheckItem(17, 123, Hex("B4 08 00 00 00 44 42 28 00 00"));
    EXPECT_EQ(timeValue.result, PRS_PASSED);
    EXPECT_EQ(timeValue.length, 10u);
}

TEST(ListItem, FailuresAndMissingDescriptors) {
    ParserInit(4, 2);
    // The recipient-list entry from kValues without its last three octets, \"82 05 E0\". All 21
    // octets present are good, so the failure comes at the end of the data.
    const ItemOutcome broken =
        CheckItem(15, 102, Hex("82 01 FE B4 00 00 00 00 B4 17 3B 3B 63 0C 02 00 00 05 21 01 11"));
    EXPECT_EQ(broken.result, PRS_ERROR);
    EXPECT_EQ(broken.area[1], 5);
    EXPECT_EQ(broken.area[3], 16);
    EXPECT_EQ(broken.length, 21u); // the octets taken up to the failure

    // The list wants a date in a context tag and this one has an application tag. Nothing is taken
    // before the failure, so the length is 0, while the broken item above has 21: a length above 0
    // does not prove that an item is valid.
    const ItemOutcome wrongType = CheckItem(6, 23, Hex("A4 7B 0C 11 04"));
    EXPECT_EQ(wrongType.result, PRS_ERROR);
    EXPECT_EQ(wrongType.length, 0u);

    // No descriptor, or an array whose elements hold no list.
    EXPECT_EQ(CheckItem(0, 76, Hex("21 01")).result, PRS_INTERNAL);
    EXPECT_EQ(CheckItem(0, 76, Hex("21 01")).length, 0u);
    // The object-list is an array of plain object identifiers, so there is no inner list from
    // which an item could come. The identifier itself is well formed and is still refused.
    EXPECT_EQ(CheckItem(8, 76, Hex("C4 00 00 00 01")).result, PRS_INTERNAL);
    EXPECT_EQ(CheckItem(8, 76, Hex("C4 00 00 00 01")).length, 0u);
    // A null record has no area to report into, so the result alone must tell it: PRS_INTERNAL
    // here, a length of 0 in the next line.
    EXPECT_EQ(TestListItem(nullptr), PRS_INTERNAL);
    EXPECT_EQ(GetListItemLength(nullptr), 0u);
}

// Stepping through a list with GetListItemLength ends on a 0 as on the end
// of the data, so a malformed list cannot hold its caller in a loop.
TEST(ListItem, SteppingThroughAListStopsOnZero) {
    ParserInit(4, 2);
    // Two Unsigned values, then an object identifier that does not belong in this list, then
    // another Unsigned that must not be reached.
    const std::vector<uint8_t> list = Hex("21 02 21 03 C4 00 00 00 01 21 04");
    PRS_LIST_ITEM item{13, 7, kWhole, list.data(), static_cast<DWORD>(list.size()), 0, nullptr};
    size_t offset = 0;
    int items = 0;
    // The limit of 100 steps makes the test end even if the offset should stop advancing.
    for (int step = 0; step < 100 && offset < list.size(); ++step) {
        // Data and Length move together, so the record describes just the octets not yet stepped
        // over.
        item.Data = list.data() + offset;
        item.Length = static_cast<DWORD>(list.size() - offset);
        const DWORD length = GetListItemLength(&item);
        // Without this exit a length of 0 would leave the offset in place and the same item would
        // be tried again.
        if (length == 0)
            break;
        offset += length;
        ++items;
    }
    // Two items of 2 octets each leave the offset at 4, where the object identifier begins. A
    // caller can tell this stop from a normal end because the offset is below the size of the
    // list.
    EXPECT_EQ(items, 2);
    EXPECT_EQ(offset, 4u);
}

} // namespace
