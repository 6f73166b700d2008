// Encoded parameters of every confirmed and unconfirmed request, complex ACK
// and Error PDU: valid ones pass, each malformed one fails with exactly the
// result, reject reason or error that the peer is to be told.
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "hex_bytes.h"
#include "plxparser.h"

namespace {

// Tells ExpectOutcome to skip an octet. It lies outside 0 to 255 and so never equals a real one.
constexpr int kNone = -1;

// The outcome of a call that has an area. A reject and an error use different octets, so at most
// one of the two groups is set and the other stays kNone.
struct Expected {
    int32_t result;
    int reason;     // octet 0 of the area, for a reject
    int errorClass; // octets 1 and 3, for an error
    int errorCode;
};

// Pass, Reject and Error build the three kinds of outcome, so a table row names only what matters
// for its kind: Reject(4) sets result and reason, Error(5, 41) result, class and code.
constexpr Expected Pass{PRS_PASSED, kNone, kNone, kNone};
constexpr Expected Reject(int reason) {
    return {PRS_REJECTED, reason, kNone, kNone};
}
constexpr Expected Error(int errorClass, int errorCode) {
    return {PRS_ERROR, kNone, errorClass, errorCode};
}

// One request: the service choice, its encoded parameters without any PDU header, and the outcome.
// An empty hex text is a request without parameters.
struct ServiceCase {
    const char* what;
    uint8_t choice;
    const char* hex;
    Expected expected;
};

// Reject reasons of the standard.
constexpr int kInvalidParameterDataType = 3;
// Used in the cases below for broken tag structure, such as a missing wrapper, a wrong closing tag
// or an object identifier of 3 octets. A well-formed value of another datatype, such as a file
// given as Unsigned, gets kInvalidParameterDataType.
constexpr int kInvalidTag = 4;
// Also the answer when a required parameter is hidden by another tag: ReadProperty with tag [2]
// where [1] belongs is missing [1], and its tag is not called invalid.
constexpr int kMissingRequiredParameter = 5;
// Covers sizes as well as values: a priority sent in two octets is refused even when the number is
// 8. Too long a string and too deep a nesting get this reason too.
constexpr int kParameterOutOfRange = 6;
// Octets left over once the service's parameters are complete, for example the single 00 after the
// index of ReadProperty.
constexpr int kTooManyArguments = 7;
constexpr int kUndefinedEnumeration = 8;
// Given for service choices that are not checked at all, whatever their data: 22 and 30 with none,
// and VT-Open with a parameter.
constexpr int kUnrecognizedService = 9;

// Valid requests come first, then malformed ones, many of them a valid row with one thing changed:
// SubscribeCOV without monitored object is the valid row less \"1C 00 00 00 01\". The exact reason
// matters, as similar faults can differ: a property list left open is an invalid tag, but a
// WriteProperty value left open is a missing parameter. A string in an unsupported character set
// is the one case here that ends in an error instead of a reject.
const ServiceCase kConfirmed[] = {
    {"AcknowledgeAlarm", 0,
     "09 01 1C 00 00 00 01 29 02 3E 19 05 3F 4B 00 61 62 5E 0C 0A 00 00 00 5F", Pass},
    {"ConfirmedCOVNotification", 1,
     "09 12 1C 02 00 00 05 2C 00 00 00 01 39 3C 4E 09 55 2E 44 42 28 00 00 2F 09 6F 2E 82 04 "
     "00 2F 4F",
     Pass},
    {"ConfirmedEventNotification", 2,
     "09 01 1C 02 00 00 05 2C 00 00 00 01 3E 19 07 3F 49 01 59 64 69 00 89 00 99 01 A9 00 B9 "
     "02 CE 0E 0A 04 F0 1A 04 00 0F CF",
     Pass},
    {"ConfirmedEventNotification out-of-range", 2,
     "09 01 1C 02 00 00 05 2C 00 00 00 01 3E 2E A4 7B 0C 11 04 B4 0C 1E 00 00 2F 3F 49 01 59 "
     "64 69 05 7B 00 68 69 89 00 A9 00 B9 03 CE 5E 0C 42 C8 00 00 1A 04 80 2C 40 A0 00 00 3C "
     "42 B4 00 00 5F CF",
     Pass},
    {"GetAlarmSummary", 3, "", Pass},
    {"GetEnrollmentSummary", 4, "09 00 1E 0E 0C 02 00 00 05 0F 19 01 1F 29 01", Pass},
    {"SubscribeCOV", 5, "09 12 1C 00 00 00 01 29 01 39 3C", Pass},
    {"SubscribeCOV cancellation", 5, "09 12 1C 00 00 00 01", Pass},
    {"AtomicReadFile", 6, "C4 02 80 00 01 0E 31 00 21 40 0F", Pass},
    {"AtomicWriteFile stream", 7, "C4 02 80 00 01 0E 31 00 62 01 02 0F", Pass},
    {"AtomicWriteFile records", 7, "C4 02 80 00 01 1E 31 00 21 02 61 AA 61 BB 1F", Pass},
    {"AddListElement", 8, "0C 03 C0 00 01 19 66 3E 21 05 3F", Pass},
    {"RemoveListElement", 9, "0C 03 C0 00 01 19 66 29 01 3E 21 05 3F", Pass},
    {"CreateObject", 10, "0E 09 00 0F 1E 09 4D 2E 73 00 41 42 2F 1F", Pass},
    {"CreateObject by identifier", 10, "0E 1C 00 00 00 07 0F", Pass},
    {"DeleteObject", 11, "C4 00 00 00 01", Pass},
    {"ReadProperty", 12, "0C 00 00 00 01 19 55", Pass},
    {"ReadProperty with index", 12, "0C 00 00 00 01 19 57 29 10", Pass},
    {"ReadPropertyConditional", 13,
     "0E 09 00 1E 09 55 29 00 3E 44 3F 80 00 00 3F 1F 0F 1E 09 4D 1F", Pass},
    {"ReadPropertyMultiple", 14, "0C 00 00 00 01 1E 09 55 09 4D 1F 0C 00 40 00 02 1E 09 08 1F",
     Pass},
    {"WriteProperty", 15, "0C 00 40 00 01 19 55 3E 44 42 28 00 00 3F 49 08", Pass},
    {"WriteProperty of a constructed value", 15,
     "0C 02 40 00 01 19 53 3E 5E 09 05 1C 41 20 00 00 2C 42 C8 00 00 3C 3F 80 00 00 5F 3F", Pass},
    {"WritePropertyMultiple", 16, "0C 00 40 00 01 1E 09 55 2E 44 42 28 00 00 2F 39 08 1F", Pass},
    {"DeviceCommunicationControl", 17, "09 05 19 00 2B 00 61 62", Pass},
    {"ConfirmedPrivateTransfer", 18, "09 07 19 01 2E 21 05 2F", Pass},
    {"ConfirmedPrivateTransfer without parameters", 18, "09 07 19 01", Pass},
    {"ConfirmedTextMessage", 19, "0C 02 00 00 05 1E 09 01 1F 29 00 3B 00 68 69", Pass},
    {"ReinitializeDevice", 20, "09 00 1B 00 61 62", Pass},
    {"ReadRange by position", 26, "0C 05 00 00 01 19 83 3E 21 01 31 0A 3F", Pass},
    {"ReadRange by time", 26, "0C 05 00 00 01 19 83 7E A4 7B 0C 11 04 B4 0C 1E 00 00 31 F6 7F",
     Pass},
    {"ReadRange whole buffer", 26, "0C 05 00 00 01 19 83", Pass},
    {"LifeSafetyOperation", 27, "09 12 1B 00 61 62 29 01", Pass},
    {"SubscribeCOVProperty", 28, "09 12 1C 00 00 00 01 29 01 39 3C 4E 09 55 4F 5C 3F 80 00 00",
     Pass},
    {"GetEventInformation", 29, "", Pass},
    {"GetEventInformation after an object", 29, "0C 00 00 00 01", Pass},

    {"AcknowledgeAlarm without time of acknowledgment", 0,
     "09 01 1C 00 00 00 01 29 02 3E 19 05 3F 4B 00 61 62", Reject(kMissingRequiredParameter)},
    {"COV notification whose value list is not closed", 1,
     "09 12 1C 02 00 00 05 2C 00 00 00 01 39 3C 4E 09 55 2E 44 42 28 00 00 2F",
     Reject(kInvalidTag)},
    {"event notification with notify type 3", 2,
     "09 01 1C 02 00 00 05 2C 00 00 00 01 3E 19 07 3F 49 01 59 64 69 00 89 03",
     Reject(kUndefinedEnumeration)},
    {"enrollment summary priority of two octets", 4, "09 00 4E 09 01 1A 01 00 4F",
     Reject(kParameterOutOfRange)},
    {"SubscribeCOV without monitored object", 5, "09 12 29 01 39 3C",
     Reject(kMissingRequiredParameter)},
    {"AtomicReadFile file given as Unsigned", 6, "21 01 0E 31 00 21 40 0F",
     Reject(kInvalidParameterDataType)},
    {"AtomicReadFile with access method [2]", 6, "C4 02 80 00 01 2E 31 00 21 40 2F",
     Reject(kInvalidParameterDataType)},
    {"AtomicWriteFile stream not closed", 7, "C4 02 80 00 01 0E 31 00 62 01 02",
     Reject(kInvalidTag)},
    {"AddListElement without elements", 8, "0C 03 C0 00 01 19 66",
     Reject(kMissingRequiredParameter)},
    {"AddListElement elements not wrapped", 8, "0C 03 C0 00 01 19 66 39 05", Reject(kInvalidTag)},
    {"RemoveListElement index of 2^31", 9, "0C 03 C0 00 01 19 66 2C 80 00 00 00 3E 21 05 3F",
     Reject(kParameterOutOfRange)},
    {"CreateObject of object type 1024", 10, "0E 0A 04 00 0F", Reject(kUndefinedEnumeration)},
    {"DeleteObject with a context tag", 11, "0C 00 00 00 01", Reject(kInvalidParameterDataType)},
    {"ReadProperty with an octet after the index", 12, "0C 00 00 00 01 19 55 29 01 00",
     Reject(kTooManyArguments)},
    {"ReadProperty with tag [2] for [1]", 12, "0C 00 00 00 01 29 55",
     Reject(kMissingRequiredParameter)},
    {"ReadProperty object identifier of 3 octets", 12, "0B 00 00 01 19 55", Reject(kInvalidTag)},
    {"ReadProperty property 4194304", 12, "0C 00 00 00 01 1B 40 00 00",
     Reject(kUndefinedEnumeration)},
    {"ReadProperty cut inside the property", 12, "0C 00 00 00 01 19",
     Reject(kMissingRequiredParameter)},
    {"ReadProperty with a needless extended length", 12, "0D 04 00 00 00 01 19 55",
     Reject(kInvalidTag)},
    {"ReadProperty with a 32-bit length beyond the data", 12,
     "0C 00 00 00 01 19 55 2D FF FF FF FF FF", Reject(kMissingRequiredParameter)},
    {"ReadProperty opening tag for a primitive", 12, "0C 00 00 00 01 1E 09 55 1F",
     Reject(kInvalidTag)},
    {"ReadPropertyConditional relation 6", 13, "0E 09 00 1E 09 55 29 06 3E 44 3F 80 00 00 3F 1F 0F",
     Reject(kUndefinedEnumeration)},
    {"ReadPropertyMultiple with an empty request", 14, "", Reject(kMissingRequiredParameter)},
    {"ReadPropertyMultiple property list not closed", 14, "0C 00 00 00 01 1E 09 55",
     Reject(kInvalidTag)},
    {"WriteProperty priority of two octets", 15,
     "0C 00 40 00 01 19 55 3E 44 42 28 00 00 3F 4A 00 08", Reject(kParameterOutOfRange)},
    {"WriteProperty value not closed", 15, "0C 00 40 00 01 19 55 3E 44 42 28 00 00",
     Reject(kMissingRequiredParameter)},
    {"WriteProperty value closed by [4]", 15, "0C 00 40 00 01 19 55 3E 44 42 28 00 00 4F",
     Reject(kInvalidTag)},
    {"WriteProperty value with a 32-bit length beyond the data", 15,
     "0C 00 40 00 01 19 55 3E 65 FF 00 01 00 00 AA 3F", Reject(kInvalidTag)},
    {"WritePropertyMultiple followed by a Null", 16,
     "0C 00 40 00 01 1E 09 55 2E 44 42 28 00 00 2F 1F 00", Reject(kMissingRequiredParameter)},
    {"DeviceCommunicationControl password in set 6", 17, "09 05 19 00 2B 06 61 62", Error(5, 41)},
    {"ConfirmedPrivateTransfer parameters not closed", 18, "09 07 19 01 2E 21 05",
     Reject(kInvalidTag)},
    {"ConfirmedTextMessage class [2]", 19, "0C 02 00 00 05 1E 29 01 1F 29 00 3B 00 68 69",
     Reject(kInvalidParameterDataType)},
    {"ReinitializeDevice state 7", 20, "09 07", Reject(kUndefinedEnumeration)},
    // The range is optional: a range that is not one is left over.
    {"ReadRange count given as Unsigned", 26, "0C 05 00 00 01 19 83 3E 21 01 21 0A 3F",
     Reject(kTooManyArguments)},
    {"LifeSafetyOperation without operation", 27, "09 12 1B 00 61 62",
     Reject(kMissingRequiredParameter)},
    {"SubscribeCOVProperty reference not wrapped", 28, "09 12 1C 00 00 00 01 49 55",
     Reject(kInvalidTag)},
    {"GetEventInformation with two objects", 29, "0C 00 00 00 01 0C 00 00 00 02",
     Reject(kTooManyArguments)},
    {"GetAlarmSummary with a parameter", 3, "09 00", Reject(kTooManyArguments)},
    {"VT-Open", 21, "21 50", Reject(kUnrecognizedService)},
    {"service choice 22", 22, "", Reject(kUnrecognizedService)},
    {"service choice 30", 30, "", Reject(kUnrecognizedService)},
};

// Compares the result in each case, but the area only where the expectation names an octet. A
// passing case therefore makes no claim about what the area holds.
void ExpectOutcome(int32_t result, const uint8_t area[4], const Expected& expected,
                   const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(result, expected.result);
    // A reject carries its reason in octet 0; class and code are not looked at.
    if (expected.reason != kNone) {
        EXPECT_EQ(area[0], expected.reason);
    }
    // Octets 0 and 2 take no part in the comparison for an error.
    if (expected.errorClass != kNone) {
        EXPECT_EQ(area[1], expected.errorClass);
        EXPECT_EQ(area[3], expected.errorCode);
    }
}

TEST(ConfirmedRequest, EveryServiceAgainstItsProduction) {
    for (const ServiceCase& c : kConfirmed) {
        const std::vector<uint8_t> data = Hex(c.hex);
        // Set up anew for each case, so a reason left by the previous request cannot satisfy this
        // one. 0xEE matches no expected octet, which exposes an area that was not written.
        uint8_t area[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int32_t result =
            TestConfServRequest(c.choice, data.data(), static_cast<DWORD>(data.size()), area);
        ExpectOutcome(result, area, c.expected, c.what);
    }
}

// Repeats the whole table without an area, so each path that reports a reason or an error also
// runs with nowhere to put it. The results must be the same as with an area.
TEST(ConfirmedRequest, NullAreaIsNeverWritten) {
    for (const ServiceCase& c : kConfirmed) {
        const std::vector<uint8_t> data = Hex(c.hex);
        EXPECT_EQ(
            TestConfServRequest(c.choice, data.data(), static_cast<DWORD>(data.size()), nullptr),
            c.expected.result)
            << c.what;
    }
}

TEST(ConfirmedRequest, LimitsOfCharacterStrings) {
    // The length octet counts the character set as well: A1 is 161, one octet for the set and 160
    // characters. The second string has A2, 162, for 161 characters. Both length fields agree with
    // their data, so only the limit of 160 characters separates the two.
    const std::vector<uint8_t> longest = Concat(Hex("09 05 19 00 2D A1 00"), Repeat("61", 160));
    const std::vector<uint8_t> tooLong = Concat(Hex("09 05 19 00 2D A2 00"), Repeat("61", 161));
    uint8_t area[4] = {};
    EXPECT_EQ(TestConfServRequest(17, longest.data(), static_cast<DWORD>(longest.size()), area),
              PRS_PASSED);
    EXPECT_EQ(TestConfServRequest(17, tooLong.data(), static_cast<DWORD>(tooLong.size()), area),
              PRS_REJECTED);
    // The string is complete and well formed, so the reason must be its size and not a bad tag or
    // a missing parameter.
    EXPECT_EQ(area[0], kParameterOutOfRange);
}

// A request of 10,000 nested opening tags is refused once it nests deeper
// than any real value, long before it could exhaust the stack.
TEST(ConfirmedRequest, DeepNestingIsRefusedQuickly) {
    // A steady clock does not jump when the system time is set, so the time limit at the end
    // measures only the work done here.
    const auto start = std::chrono::steady_clock::now();
    // The 10,000 opening tags sit inside the value of a WriteProperty, where constructed data of
    // any shape is accepted, so nothing but the depth can stop them early.
    const std::vector<uint8_t> nested = Concat(Hex("0C 00 40 00 01 19 55 3E"), Repeat("0E", 10000));
    uint8_t area[4] = {};
    EXPECT_EQ(TestConfServRequest(15, nested.data(), static_cast<DWORD>(nested.size()), area),
              PRS_REJECTED);
    // The reason shows what stopped the check. A value that merely lacks its closing tag gives
    // kMissingRequiredParameter, as in the table, so this reason means that the depth was refused
    // before the end of the data was reached.
    EXPECT_EQ(area[0], kParameterOutOfRange);

    // These opening tags have a number above 14 and take two octets each. Depth has to be counted
    // in tags, whatever number of octets a tag takes.
    const std::vector<uint8_t> unconfirmed = Concat(
        Hex("09 12 1C 02 00 00 05 2C 00 00 00 01 39 3C 4E 09 55 2E"), Repeat("FE 20", 10000));
    EXPECT_EQ(TestUnconfServRequest(2, unconfirmed.data(), static_cast<DWORD>(unconfirmed.size())),
              PRS_REJECTED);

    // Answers pass through a function of their own, so the limit is tried there as well. With no
    // area to read, only the result can be compared.
    const std::vector<uint8_t> answer = Concat(Hex("0C 00 00 00 01 19 55 3E"), Repeat("1E", 10000));
    EXPECT_EQ(TestConfServACK(12, answer.data(), static_cast<DWORD>(answer.size())), PRS_REJECTED);
    // One limit for all three calls together. It is generous for a check that stops at a fixed
    // depth.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// The counterpart of the test above: nesting as such is allowed.
TEST(ConfirmedRequest, NestingThatCloses) {
    // Forty opening tags, forty closing tags and the 3F that ends the value. It has to pass, so
    // the depth limit cannot be lowered to 40 or less inside a value without failing here.
    const std::vector<uint8_t> nested =
        Concat(Concat(Hex("0C 00 40 00 01 19 55 3E"), Concat(Repeat("0E", 40), Repeat("0F", 40))),
               Hex("3F"));
    EXPECT_EQ(TestConfServRequest(15, nested.data(), static_cast<DWORD>(nested.size()), nullptr),
              PRS_PASSED);
}

// For the functions that take no area: unconfirmed requests, answers and errors. There is only a
// result to compare, so the reason for a reject cannot be pinned here.
struct BareCase {
    const char* what;
    uint8_t choice;
    const char* hex;
    int32_t result;
};

// Requests for which the sender gets no reply. A reject and an error are still kept apart: a
// string in an unsupported character set gives PRS_ERROR, and structural faults and bad values
// give PRS_REJECTED. Who-Is may be empty, while choice 10 is refused with the same empty data
// because there is no such service.
const BareCase kUnconfirmed[] = {
    {"I-Am", 0, "C4 02 00 00 05 22 05 C4 91 03 21 0F", PRS_PASSED},
    {"I-Have", 1, "C4 02 00 00 05 C4 00 00 00 01 73 00 41 42", PRS_PASSED},
    {"UnconfirmedCOVNotification", 2,
     "09 12 1C 02 00 00 05 2C 00 00 00 01 39 00 4E 09 55 2E 44 42 28 00 00 2F 4F", PRS_PASSED},
    {"UnconfirmedEventNotification", 3,
     "09 01 1C 02 00 00 05 2C 00 00 00 01 3E 19 07 3F 49 01 59 64 69 01 89 01 A9 00 B9 00 CE "
     "1E 0E 19 01 0F 1A 04 00 1F CF",
     PRS_PASSED},
    {"UnconfirmedPrivateTransfer", 4, "09 07 19 01 2E 21 05 2F", PRS_PASSED},
    {"UnconfirmedTextMessage", 5, "0C 02 00 00 05 29 01 3B 00 68 69", PRS_PASSED},
    {"TimeSynchronization", 6, "A4 7B 0C 11 04 B4 0C 1E 00 00", PRS_PASSED},
    {"Who-Has by name", 7, "3B 00 41 42", PRS_PASSED},
    {"Who-Has in a range by object", 7, "09 01 19 0A 2C 00 00 00 01", PRS_PASSED},
    {"Who-Is", 8, "", PRS_PASSED},
    {"Who-Is in a range", 8, "09 00 1A 0F FF", PRS_PASSED},
    {"UTCTimeSynchronization", 9, "A4 7B 0C 11 04 B4 0C 1E 00 00", PRS_PASSED},

    {"I-Am with segmentation 4", 0, "C4 02 00 00 05 22 05 C4 91 04 21 0F", PRS_REJECTED},
    {"I-Am without vendor", 0, "C4 02 00 00 05 22 05 C4 91 03", PRS_REJECTED},
    {"I-Have name in set 7", 1, "C4 02 00 00 05 C4 00 00 00 01 73 07 41 42", PRS_ERROR},
    {"UnconfirmedTextMessage in set 9", 5, "0C 02 00 00 05 29 01 3B 09 68 69", PRS_ERROR},
    {"TimeSynchronization without time", 6, "A4 7B 0C 11 04", PRS_REJECTED},
    // The range is optional; a low limit alone is not a range and the
    // object must follow from where the range began.
    {"Who-Has with a low limit only", 7, "09 01 3B 00 41 42", PRS_REJECTED},
    {"Who-Is limit of 5 octets", 8, "0D 05 01 02 03 04 05 19 0A", PRS_REJECTED},
    {"Who-Is with octets left over", 8, "09 00 19 0A 29 00", PRS_REJECTED},
    {"unconfirmed choice 10", 10, "", PRS_REJECTED},
};

// Each row is independent of the others, and a failure prints the name of its row.
TEST(UnconfirmedRequest, EveryServiceAgainstItsProduction) {
    for (const BareCase& c : kUnconfirmed) {
        const std::vector<uint8_t> data = Hex(c.hex);
        EXPECT_EQ(TestUnconfServRequest(c.choice, data.data(), static_cast<DWORD>(data.size())),
                  c.result)
            << c.what;
    }
}

// One object with two results, the first a value and the second an error, in 24 octets. It is kept
// apart from the table because the test of shortened answers needs it too.
const char kReadPropertyMultipleAck[] =
    "0C 00 00 00 01 1E 29 55 4E 44 42 28 00 00 4F 29 4D 5E 91 02 91 20 5F 1F";

// Octets left over after a complete answer give PRS_ERROR here, where a request gets a reject with
// kTooManyArguments. A service with a simple ACK, such as WriteProperty, passes only without data.
// ReadPropertyConditional may answer with no objects, as nothing need have matched, but
// ReadPropertyMultiple must name at least one.
const BareCase kComplexAck[] = {
    {"GetAlarmSummary", 3, "C4 00 00 00 01 91 01 82 05 E0 C4 00 00 00 02 91 00 82 05 00",
     PRS_PASSED},
    {"GetEnrollmentSummary", 4, "C4 02 40 00 01 91 00 91 00 21 01 21 05", PRS_PASSED},
    {"AtomicReadFile", 6, "10 0E 31 00 62 AA BB 0F", PRS_PASSED},
    {"AtomicReadFile records", 6, "11 1E 31 00 21 02 61 AA 61 BB 1F", PRS_PASSED},
    {"AtomicWriteFile", 7, "09 00", PRS_PASSED},
    {"CreateObject", 10, "C4 00 00 00 05", PRS_PASSED},
    {"ReadProperty", 12, "0C 00 00 00 01 19 55 3E 44 42 28 00 00 3F", PRS_PASSED},
    {"ReadPropertyConditional", 13, "0C 00 00 00 01 1E 29 55 4E 44 42 28 00 00 4F 1F", PRS_PASSED},
    {"ReadPropertyConditional without objects", 13, "", PRS_PASSED},
    {"ReadPropertyMultiple", 14, kReadPropertyMultipleAck, PRS_PASSED},
    {"ConfirmedPrivateTransfer", 18, "09 07 19 01 2E 21 05 2F", PRS_PASSED},
    {"ReadRange", 26,
     "0C 05 00 00 01 19 83 3A 05 E0 49 01 5E 0E A4 7B 0C 11 04 B4 0C 1E 00 00 0F 1E 2C 42 28 "
     "00 00 1F 5F 69 01",
     PRS_PASSED},
    {"GetEventInformation", 29,
     "0E 0C 00 00 00 01 19 03 2A 05 E0 3E 0C 0A 00 00 00 19 05 2E A4 7B 0C 11 04 B4 0C 1E 00 "
     "00 2F 3F 49 00 5A 05 E0 6E 21 03 21 03 21 03 6F 0F 19 00",
     PRS_PASSED},
    {"WriteProperty (simple ACK)", 15, "", PRS_PASSED},

    {"ReadProperty without value", 12, "0C 00 00 00 01 19 55", PRS_REJECTED},
    {"ReadProperty with an octet left over", 12, "0C 00 00 00 01 19 55 3E 21 00 3F 00", PRS_ERROR},
    {"GetAlarmSummary transitions of 4 bits", 3, "C4 00 00 00 01 91 01 82 04 F0", PRS_REJECTED},
    {"ReadPropertyMultiple without objects", 14, "", PRS_REJECTED},
    {"AtomicWriteFile position [2]", 7, "29 00", PRS_REJECTED},
    {"GetEventInformation without more-events", 29,
     "0E 0C 00 00 00 01 19 03 2A 05 E0 3E 19 05 3F 49 00 5A 05 E0 6E 21 03 6F 0F", PRS_REJECTED},
    {"ReadRange flags of 4 bits", 26, "0C 05 00 00 01 19 83 3A 04 F0 49 00 5E 5F", PRS_REJECTED},
    {"CreateObject with an octet left over", 10, "C4 00 00 00 05 00", PRS_ERROR},
    {"WriteProperty (simple ACK) with data", 15, "00", PRS_ERROR},
};

// The complete answers are checked here; the test below cuts one of them short.
TEST(ComplexAck, EveryAnswerAgainstItsProduction) {
    for (const BareCase& c : kComplexAck) {
        const std::vector<uint8_t> data = Hex(c.hex);
        EXPECT_EQ(TestConfServACK(c.choice, data.data(), static_cast<DWORD>(data.size())), c.result)
            << c.what;
    }
}

// Cut anywhere, the answer fails, except right after the first object
// identifier: an object without results is a complete answer.
TEST(ComplexAck, EveryShorterReadPropertyMultipleAckFails) {
    const std::vector<uint8_t> data = Hex(kReadPropertyMultipleAck);
    // Tries the lengths 0 to 23 and stops before the full 24, which kComplexAck covers. The octets
    // stay the same and only the length passed in changes.
    for (size_t length = 0; length < data.size(); ++length) {
        // At length 5 the object identifier is complete and its results are optional. One octet
        // more opens the result list, which then has to be closed, so lengths 6 to 23 fail. Length
        // 0 fails because an answer needs at least one object.
        const int32_t expected = length == 5 ? PRS_PASSED : PRS_REJECTED;
        EXPECT_EQ(TestConfServACK(14, data.data(), static_cast<DWORD>(length)), expected) << length;
    }
}

// For most services an error is a class and a code. Choices 8, 9, 10, 16 and 18 wrap that pair in
// tag [0] and add fields, such as the number of the element that failed, so the plain pair is
// rejected for them. Choice 127 passes as a plain error although no request uses that number in
// these tables. As with answers, an octet left over gives PRS_ERROR.
const BareCase kError[] = {
    {"ReadProperty error", 12, "91 02 91 20", PRS_PASSED},
    {"AddListElement error", 8, "0E 91 02 91 20 0F 19 02", PRS_PASSED},
    {"RemoveListElement error", 9, "0E 91 02 91 20 0F 19 01", PRS_PASSED},
    {"CreateObject error", 10, "0E 91 01 91 19 0F 19 00", PRS_PASSED},
    {"WritePropertyMultiple error", 16, "0E 91 02 91 28 0F 1E 0C 00 00 00 01 19 55 1F", PRS_PASSED},
    {"ConfirmedPrivateTransfer error", 18, "0E 91 05 91 00 0F 19 07 29 01 3E 21 01 3F", PRS_PASSED},
    {"ReadRange error", 26, "91 02 91 32", PRS_PASSED},
    {"plain error", 127, "91 05 91 00", PRS_PASSED},

    {"error class 65536", 12, "93 01 00 00 91 20", PRS_REJECTED},
    {"error without code", 12, "91 02", PRS_REJECTED},
    {"error with an octet left over", 12, "91 02 91 20 00", PRS_ERROR},
    {"WritePropertyMultiple error without reference", 16, "0E 91 02 91 28 0F", PRS_REJECTED},
    {"AddListElement error not wrapped", 8, "91 02 91 20 19 02", PRS_REJECTED},
    {"service choice 22", 22, "91 02 91 20", PRS_REJECTED},
    {"service choice 23", 23, "91 02 91 20", PRS_REJECTED},
};

// Runs the rows of kError; the choice decides which of the two layouts is expected.
TEST(ErrorPdu, EveryErrorAgainstItsProduction) {
    for (const BareCase& c : kError) {
        const std::vector<uint8_t> data = Hex(c.hex);
        EXPECT_EQ(TestError(c.choice, data.data(), static_cast<DWORD>(data.size())), c.result)
            << c.what;
    }
}

// Fills the gaps between the samples in kError by sending the plain pair for each choice from 0 to
// 29.
TEST(ErrorPdu, EveryServiceWithAnErrorPasses) {
    const std::vector<uint8_t> plain = Hex("91 02 91 20");
    for (uint8_t choice = 0; choice <= 29; ++choice) {
        // These five have the wrapped layout and are covered by rows of their own in kError. With
        // the plain pair they would be rejected.
        if (choice == 8 || choice == 9 || choice == 10 || choice == 16 || choice == 18)
            continue;
        // 22 and 23 are the two choices in this range for which no error is accepted. Choice 21
        // passes here although a request with it is refused as unrecognized.
        const int32_t expected = choice == 22 || choice == 23 ? PRS_REJECTED : PRS_PASSED;
        // The choice is printed as an int on failure, because a uint8_t would come out as a
        // character.
        EXPECT_EQ(TestError(choice, plain.data(), static_cast<DWORD>(plain.size())), expected)
            << int{choice};
    }
}

} // namespace
