// Every printer over every record kind, at every size from 0 to one past its
// full text: nothing is written at or past the size, the text is terminated
// and the count is its length. The buffer is allocated at the exact size
// (AddressSanitizer sees any byte past it) and again with guard bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BacTexts.h"

namespace {

using Printer = std::function<int32_t(char*, int32_t)>;

// One printer with its record already bound, so that the sweep needs to supply only a buffer and a
// size. It runs many times and must give the same text each time.
struct Sample {
    std::string name;
    Printer print;
};

// Room for the reference text of a sample. It has to exceed the longest text, because the size
// sweep is derived from what is printed here.
constexpr int32_t kFullSize = 1 << 16;
constexpr size_t kGuard = 32;
// The guard is not zero, so a terminator written one byte too far is noticed as well.
constexpr char kGuardByte = '#';

// The string is built from the returned count, not by searching for the terminator, so the sweep
// that follows rests on what the printer reports.
std::string full_text(const Printer& print) {
    std::vector<char> buffer(kFullSize);
    const int32_t count = print(buffer.data(), kFullSize);
    return std::string(buffer.data(), static_cast<size_t>(count));
}

// Runs one sample twice at one size, first in a buffer of that exact size and then in a guarded
// one. A failed ASSERT leaves only this function, so the caller goes on to the next size.
void check_size(const Sample& sample, int32_t size) {
    SCOPED_TRACE(sample.name + " in " + std::to_string(size) + " bytes");
    // Exactly size bytes: a write past them is a heap overflow.
    auto exact = std::make_unique<char[]>(static_cast<size_t>(size) + (size == 0 ? 1 : 0));
    // Size 0 is passed with a null pointer here, so a printer must not touch the buffer before it
    // has looked at the size.
    const int32_t exactCount = sample.print(size > 0 ? exact.get() : nullptr, size);
    ASSERT_GE(exactCount, 0);
    // The count leaves out the terminator and so stays below the size: at most 9 for a size of 10.
    // For size 0 it can only be 0.
    ASSERT_LT(exactCount, size == 0 ? 1 : size);

    std::vector<char> guarded(static_cast<size_t>(size) + kGuard, kGuardByte);
    // The second run passes a valid pointer even for size 0, where a single stray byte would land
    // in the guard.
    const int32_t count = sample.print(guarded.data(), size);
    // The first buffer starts out as zeros and this one as guard bytes, so equal counts also show
    // that the old contents do not matter.
    EXPECT_EQ(count, exactCount);
    // For a size of 10 this looks at offsets 10 to 41.
    for (size_t i = static_cast<size_t>(size); i < guarded.size(); ++i)
        ASSERT_EQ(guarded[i], kGuardByte) << "written at " << i;
    // With no room there is no terminator either, so the checks below do not apply.
    if (size == 0) {
        EXPECT_EQ(count, 0);
        return;
    }
    // The search is limited to the size and comes before strlen, which would run on past the
    // buffer if the terminator were missing. As the buffer was filled with guard bytes, a zero
    // found here was written by the printer.
    const void* terminator = std::memchr(guarded.data(), '\0', static_cast<size_t>(size));
    ASSERT_NE(terminator, nullptr);
    EXPECT_EQ(std::strlen(guarded.data()), static_cast<size_t>(count));
}

PELORIX_OBJECT_ID object_id(DWORD type, DWORD instance) {
    PELORIX_OBJECT_ID id{};
    PelorixInitObjectID(&id, type, instance);
    return id;
}

// One value of every record kind, with the odd values that files and the
// clipboard can hold: a year above 9999, a week-n-day month above 0xff, a
// string list whose last string lacks its terminator.
struct Records {
    // The braces start the records as zeros; the Init methods below then fill them in a fixed
    // order.
    PELORIX_DATE date{};
    PELORIX_DATE bigYear{};
    PELORIX_TIME time{};
    PELORIX_DATE_TIME dateTime[2] = {};
    PELORIX_DATE_RANGE range{};
    PELORIX_WEEK_N_DAY weekNDay{};
    PELORIX_WEEK_N_DAY bigWeekNDay{};
    PELORIX_CALENDAR_ENTRY calendar[3] = {};
    PELORIX_BIT_STRING bits[2] = {};
    PELORIX_OBJECT_ID ids[3] = {};
    PELORIX_ADDRESS address{};
    PELORIX_RECIPIENT recipients[2] = {};
    PELORIX_OBJ_PROP_REFERENCE reference[2] = {};
    PELORIX_DEV_OBJ_PROP_REFERENCE devReference[2] = {};
    PELORIX_DEV_OBJ_REFERENCE devObjReference[2] = {};
    PELORIX_PRI_ARRAY_ITEM priority[4] = {};
    PELORIX_PROP_STATES states[3] = {};
    PELORIX_OCTET_STRING octets[2] = {};
    BYTE octetBytes[6] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
    double reals[3] = {21.5, -1e300, 0.0};
    // The last number is the largest a uint32_t holds, which gives the longest decimal text of ten
    // digits.
    uint32_t numbers[3] = {0, 70, 4294967295u};
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit an int
    // literal.
    int32_t signeds[2] = {-2147483647 - 1, 77};
    BOOLEAN booleans[2] = {1, 0};
    // Holds "ab", "cde" and "fghij", the last from offset 7 with no terminator of its own. Zeros
    // fill the rest of the array, so it is the byte count given with a sample that cuts the text
    // off.
    char strings[16] = {'a', 'b', '\0', 'c', 'd', 'e', '\0', 'f', 'g', 'h', 'i', 'j'};
    // All eight bytes are used: "caf" with 0xE9 and its terminator, then a second string that runs
    // to the end of the array without one.
    char latin[8] = {'c', 'a', 'f', '\xE9', '\0', 'x', '\xFF', '\xFE'};
    char jis[12] = {'A', '\x1B', '\x24', '\x40', '\x30', '\x21', '\x1B', '\x28', '\x42', 'Z'};
    // The first string includes a code point above 0xFFFF; the second, a single 'b', ends with the
    // array and has no terminator.
    char32_t ucs4[5] = {U'a', 0xE9, 0x1F600, 0, U'b'};
    // 0xD83D and 0xDE00 form one surrogate pair, U+1F600. The second string ends in 0xD800, the
    // first half of a pair whose other half is absent.
    char16_t ucs2[7] = {u'a', 0xE9, 0xD83D, 0xDE00, 0, u'b', 0xD800};
    char dbcsText[8] = {'a', '\x82', '\xA0', 'b', '\x83'};
    PELORIX_DBCS_STRING dbcs[1] = {};
    PELORIX_PROPERTY_CONTENTS realValue{};
    PELORIX_TIME_VALUE timeValues[2] = {};
    PELORIX_DAILY_SCHEDULE schedule[2] = {};
    PELORIX_SPECIAL_EVENT special[2] = {};
    PELORIX_PROPERTY_VALUE propertyValue[1] = {};
    PELORIX_SETPOINT_REF setpoint[1] = {};
    PELORIX_DESTINATION destination[1] = {};
    PELORIX_TIME_STAMP stamps[3] = {};
    PELORIX_ADDRESS_BINDING binding[1] = {};
    PELORIX_CLIENT_COV clientCov[1] = {};
    PELORIX_ACTION_COMMAND commands[2] = {};
    PELORIX_ACTION_LIST actions[1] = {};
    PELORIX_PROP_REFERENCE propRefs[2] = {};
    PELORIX_RPM_HOOK_LIST readSpec[1] = {};
    PELORIX_RPM_RESULT_ITEM resultItems[2] = {};
    PELORIX_RPM_HOOK_RESULT_LIST readResult[1] = {};
    PELORIX_COV_SUBS covSubs[1] = {};
    PELORIX_ACCUMULATOR_RECORD accumulator[1] = {};
    PELORIX_PRESCALE prescale[1] = {};
    PELORIX_SCALE scale[2] = {};
    BYTE rawBytes[5] = {0x91, 0x01, 0x3E, 0x44, 0x3F};
    PELORIX_RAW_ASN1 raw[1] = {};
    // The arrays of older and newer forms have 6 and 11 entries. The loops in AddAllContents use
    // the same numbers, so a form added here needs its Init call and a larger loop bound there.
    PELORIX_EVENT_PARAMETER olderForms[6] = {};
    PELORIX_EVENT_PARAMETER2 secondForms[11] = {};
    DWORD safetyAlarms[2] = {2, 300};
    DWORD alarms[1] = {3};
    PELORIX_EP2_EXT_PARAM extParams[9] = {};

    // The order matters, as later steps read what earlier ones filled: InitValues uses the time,
    // the calendar, the ids and the address, and InitActions uses realValue. Moved ahead of their
    // sources, they would build records from zeros.
    Records() {
        InitDates();
        InitIdsAndReferences();
        InitValues();
        InitActions();
        InitReadResults();
        InitServiceRecords();
        InitEventParameters();
    }

    void InitDates() {
        // Day 32 lies beyond the end of any month, so this date too cannot be printed as a plain
        // calendar day by counting.
        PelorixInitDate(&date, 2007, 2, 32);
        PelorixSetDateDayOfWeek(&date, 3);
        // Year, month and day are 12345, 300 and 200, and the weekday is 90. MeasuredPieces
        // expects the month and weekday to print as unknown and the two others as numbers.
        PelorixInitDate(&bigYear, 12345, 300, 200);
        PelorixSetDateDayOfWeek(&bigYear, 90);
        PelorixInitTime(&time, 23, 59, 255, 99);
        PelorixSetDateTimeDate(&dateTime[0], 65534, 12, 31);
        PelorixSetDateTimeTime(&dateTime[0], 1, 2, 3, 4);
        PelorixInitDateRange(&range);
        PelorixCopyDateRangeStartDate(&range, &date);
        // Taking bigYear as the end puts the out-of-range date into the range as well, and from
        // there into calendar[1].
        PelorixCopyDateRangeEndDate(&range, &bigYear);
        PelorixInitWeekNDay(&weekNDay, 12, 1, 0);
        // The three values need 3, 8 and 8 hexadecimal digits, more than the two that a byte each
        // would take.
        PelorixInitWeekNDay(&bigWeekNDay, 300, 0x12345678, 0xFFFFFFFE);
        PelorixInitCalEntryDate(&calendar[0], &bigYear);
        PelorixInitCalEntryDateRange(&calendar[1], &range);
        PelorixInitCalEntryWeekNDay(&calendar[2], &bigWeekNDay);
    }

    void InitIdsAndReferences() {
        PelorixInitBitString(&bits[0], 80);
        // Sets bits 0, 3, 6 and so on up to 78, which is 27 of the 80.
        for (DWORD bit = 0; bit < 80; bit += 3)
            PelorixSetBitStringBit(&bits[0], bit, TRUE);
        PelorixInitBitString(&bits[1], 4);
        PelorixSetBitStringBit(&bits[1], 1, TRUE);
        // 4194303 is 2^22 - 1; the type 1023 used for ids[2] is 2^10 - 1.
        ids[0] = object_id(8, 4194303);
        ids[1] = object_id(130, 5);
        ids[2] = object_id(1023, 0);
        const BYTE mac[] = {0xC0, 0xA8, 0x01, 0x05, 0xBA, 0xC0, 0x01};
        PelorixInitAddrRemote(&address, mac, sizeof mac, 65535);
        // One recipient is given by address and the other by device, so both branches of the
        // choice are printed.
        PelorixInitRecipientAddress(&recipients[0], &address);
        PelorixInitRecipientDevice(&recipients[1], &ids[0]);
        PelorixInitObjPropReference(&reference[0], &ids[1], 85);
        PelorixSetObjPropReferenceIndex(&reference[0], 16);
        PelorixInitObjPropReference(&reference[1], &ids[0], 4000);
        PelorixSetObjPropReferenceIndex(&reference[1], -1);
        PelorixInitDevObjPropReference(&devReference[0], &ids[1], 77);
        // Only the first reference names a device; the second leaves it out. The devObjReference
        // pair below is built the same way.
        PelorixCopyDevObjPropReferenceDevice(&devReference[0], &ids[0]);
        PelorixInitDevObjPropReference(&devReference[1], &ids[2], 999);
        PelorixSetDevObjPropReferenceIndex(&devReference[1], -1);
        PelorixInitDevObjReference(&devObjReference[0], &ids[1]);
        PelorixCopyDevObjReferenceDevice(&devObjReference[0], &ids[0]);
        PelorixInitDevObjReference(&devObjReference[1], &ids[2]);
    }

    void InitValues() {
        // Four items with four different kinds of value: null, enumerated, real and unsigned.
        PelorixSetPriArrayItemNull(&priority[0]);
        PelorixSetPriArrayItemEnum(&priority[1], 7);
        PelorixSetPriArrayItemReal(&priority[2], -0.125);
        PelorixSetPriArrayItemUnsigned(&priority[3], 4000000000u);
        PelorixSetPropStatesBoolean(&states[0], TRUE);
        // AddAllContents prints this entry alone, through states + 1; the three together serve the
        // change-of-state event parameters.
        PelorixSetPropStatesReliability(&states[1], 70);
        PelorixSetPropStatesUnsigned(&states[2], 99);
        PelorixInitOctetString(&octets[0], octetBytes, sizeof octetBytes, sizeof octetBytes);
        PelorixInitOctetString(&octets[1], octetBytes, 2, 5);
        PelorixInitDBCSString(&dbcs[0], 65535, dbcsText);
        // This value over the three reals is reused by the time values, the property value, the
        // action commands and the first result item. A change to it alters the text of all of
        // those samples.
        PelorixInitContentsToArray(&realValue, PELORIX_DT_REAL, reals, sizeof reals, 3);
        PelorixInitTimeValue(&timeValues[0], &time, &realValue);
        PelorixInitTimeValue(&timeValues[1], &time, &realValue);
        PelorixSetDailyScheduleEntries(&schedule[0], timeValues, 2);
        // The second day gets no entries, so the weekly schedule is printed with both a filled and
        // an empty day.
        PelorixInitDailySchedule(&schedule[1]);
        // The first special event carries its calendar entry, the second refers to an object
        // instead; they have two time values and one.
        PelorixInitSpecEventCalEntry(&special[0], &calendar[2], timeValues, 2, 16);
        PelorixInitSpecEventCalRef(&special[1], &ids[1], timeValues, 1, 255);
        PelorixInitPropValue(&propertyValue[0], 85, &realValue);
        PelorixSetPropValueIndex(&propertyValue[0], 3);
        PelorixSetPropValuePriority(&propertyValue[0], 8);
        PelorixInitSetpointRef(&setpoint[0]);
        PelorixCopySetpointRefProperty(&setpoint[0], &reference[0]);
        PelorixInitDestination(&destination[0], &time, &time, &recipients[0], 4294967295u, 1);
        // Both bit strings of the destination come from bits[1], which has four bits with only bit
        // 1 set. For the days that is fewer bits than a week has days.
        PelorixCopyDestinationDays(&destination[0], &bits[1]);
        PelorixCopyDestinationTransBits(&destination[0], &bits[1]);
        // A time stamp is a time, a sequence number or a date with time; there is one of each.
        PelorixInitTimeStampTime(&stamps[0], &time);
        PelorixInitTimeStampSeqNumber(&stamps[1], 4294967295u);
        PelorixInitTimeStampDateTime(&stamps[2], &dateTime[0]);
        PelorixInitAddressBinding(&binding[0], &ids[0], &address);
        PelorixInitClientCOVToReal(&clientCov[0], 0.001);
    }

    void InitActions() {
        // The first command is given a device, an index, a priority and a delay. The second gets
        // only an index of -1, so the printer meets the optional parts both set and left as Init
        // leaves them.
        PelorixInitActionCommand(&commands[0], &ids[1], 85, &realValue);
        PelorixCopyActionCommandDeviceID(&commands[0], &ids[0]);
        PelorixSetActionCommandIndex(&commands[0], 2);
        PelorixSetActionCommandPriority(&commands[0], 16);
        PelorixSetActionCommandDelay(&commands[0], 4294967295u);
        PelorixInitActionCommand(&commands[1], &ids[2], 9000, &realValue);
        PelorixSetActionCommandIndex(&commands[1], -1);
        PelorixInitActionList(&actions[0], commands, 2);
    }

    void InitReadResults() {
        PelorixInitPropReference(&propRefs[0], 85);
        PelorixSetPropReferenceIndex(&propRefs[0], -1);
        PelorixInitPropReference(&propRefs[1], 600);
        PelorixSetPropReferenceIndex(&propRefs[1], 12);
        // Two property references hang under one object, so the printer has to walk a nested list.
        PelorixInitRPMHookList(&readSpec[0], &ids[1], propRefs, 2);
        PelorixInitRPMResultItem(&resultItems[0], reals, sizeof reals);
        PelorixSetRPMResultItemID(&resultItems[0], 85);
        PelorixSetRPMResultItemIndex(&resultItems[0], 1);
        PelorixCloneRPMResultItemValue(&resultItems[0], &realValue);
        PelorixSetRPMResultItemStatus(&resultItems[0], PELORIX_RESULT_VALUE);
        // The second item carries an error in place of a value, which is why it gets no buffer.
        PelorixInitRPMResultItem(&resultItems[1], nullptr, 0);
        PelorixSetRPMResultItemID(&resultItems[1], 77);
        PelorixSetRPMResultItemIndex(&resultItems[1], -1);
        PelorixSetRPMResultItemError(&resultItems[1], 2, 32);
        PelorixInitRPMHookResultList(&readResult[0]);
        PelorixCopyRPMHookResultListObjectID(&readResult[0], &ids[1]);
        PelorixSetRPMHookResultListItems(&readResult[0], resultItems, 2);
    }

    void InitServiceRecords() {
        PELORIX_RECIP_PROCESS process{};
        // The local record is only a step on the way to covSubs[0]; it is not printed as a sample
        // of its own.
        PelorixInitRecipProcess(&process, &recipients[0], 123);
        PelorixInitCOVSubs(&covSubs[0], &process, &reference[0], 1, 3600);
        PelorixSetCOVSubsIncrement(&covSubs[0], 0.5);
        PelorixInitAccumulatorRecord(&accumulator[0], &dateTime[0], 1, 2, 70);
        PelorixInitPrescale(&prescale[0], 4294967295u, 7);
        // The scale is either a real or an integer; the two entries are printed as separate
        // samples.
        PelorixInitScaleReal(&scale[0], -1.5e-20);
        PelorixInitScaleInt(&scale[1], -2147483647 - 1);
        PelorixInitRawASN1(&raw[0], rawBytes, sizeof rawBytes);
    }

    void InitEventParameters() {
        // The second argument numbers the forms from 1. The change-of-bit-string form takes its
        // mask from bits[1] and both bit strings as its list.
        PelorixInitEPCOBitString(&olderForms[0], 1, &bits[1], bits, 2);
        PelorixInitEPCOState(&olderForms[1], 2, states, 3);
        PelorixInitEPCOVBitString(&olderForms[2], 3, &bits[1]);
        PelorixInitEPCmdFailure(&olderForms[3], 4, &reference[0]);
        PelorixInitEPFloatingLimit(&olderForms[4], 5, &reference[1], 1.5, -2.5, 1e-9);
        PelorixInitEPOutOfRange(&olderForms[5], 6, -1e30, 1e30, 0.5);
        PelorixInitEP2COBitString(&secondForms[0], 1, &bits[1], bits, 2);
        PelorixInitEP2COState(&secondForms[1], 2, states, 3);
        PelorixInitEP2COVIncrement(&secondForms[2], 3, 0.25);
        PelorixInitEP2CmdFailure(&secondForms[3], 4, &devReference[0]);
        PelorixInitEP2FloatingLimit(&secondForms[4], 5, &devReference[1], 1.5, -2.5, 1e-9);
        PelorixInitEP2OutOfRange(&secondForms[5], 6, -1e30, 1e30, 0.5);
        PelorixInitEP2BufferReady2(&secondForms[6], 4294967295u, 12);
        // The two alarm lists have different lengths, 2 and 1; each count must match its array.
        PelorixInitEP2COLifeSafety(&secondForms[7], 7, safetyAlarms, 2, alarms, 1,
                                   &devReference[0]);
        // One parameter of each of nine kinds follows, and the extended form below takes them all
        // together. The count of 9 there has to follow the size of extParams.
        PelorixInitEP2ExtParamNull(&extParams[0]);
        PelorixInitEP2ExtParamBoolean(&extParams[1], 1);
        PelorixInitEP2ExtParamUnsigned(&extParams[2], 4294967295u);
        PelorixInitEP2ExtParamReal(&extParams[3], 3.25);
        PelorixInitEP2ExtParamDouble(&extParams[4], -3.25);
        PelorixInitEP2ExtParamOctetString(&extParams[5], &octets[1]);
        PelorixInitEP2ExtParamBitString(&extParams[6], &bits[1]);
        PelorixInitEP2ExtParamEnumerated(&extParams[7], 70);
        PelorixInitEP2ExtParamReference(&extParams[8], &devReference[0]);
        // This entry is printed twice over: in the loop over secondForms and directly through
        // PrintEventParameter2.
        PelorixInitEP2Extended(&secondForms[8], 260, 5, extParams, 9);
        PelorixInitEP2UnsignedRange(&secondForms[9], 10, 0, 100);
        PelorixInitEP2BufferReady(&secondForms[10], 1, 2);
    }
};

// Describes an array of records as a property value. Without a byte count the size is that of
// count whole elements, such as 24 bytes for three doubles. Strings pass their own byte count, as
// there count means the number of strings and not of characters.
template <typename Element>
PELORIX_PROPERTY_CONTENTS over(PELORIX_DATA_TYPE type, Element* elements, WORD count,
                               size_t bytes = 0) {
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToArray(&value, type, elements,
                               static_cast<DWORD>(bytes != 0 ? bytes : sizeof(Element) * count),
                               count);
    return value;
}

class PrinterBounds : public testing::Test {
protected:
    // Character conversions can depend on the locale of the process, so it is set before each test
    // and not left to what ran earlier.
    void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }

    // A value printed through PrintContents with and without the flag.
    void AddContents(const std::string& name, PELORIX_PROPERTY_CONTENTS value,
                     PELORIX_PROPERTY_ID property) {
        // Each call adds two samples that differ only in the flag and in the name shown when a
        // check fails.
        for (BYTE verbose : {0, 1}) {
            // The value is captured by copy, so the address handed to the printer lies in the
            // sample itself. A reference to the parameter would dangle once this method returns.
            samples_.push_back({name + (verbose ? " verbose" : ""), [=](char* b, int32_t s) {
                                    return CBacGeneral::PrintContents(b, s, &value, property,
                                                                      verbose);
                                }});
        }
    }

    // Pairs every record kind with a property number, since PrintContents takes both a value and a
    // property. Most entries use the full size of their records; those called cut, unterminated or
    // short give fewer bytes than the data needs.
    void AddAllContents() {
        Records& r = records_;
        PELORIX_PROPERTY_CONTENTS nulls{};
        PelorixSetContentsType(&nulls, PELORIX_DT_NULL);
        // Three elements are announced without any storage behind them.
        PelorixSetContentsElementsNum(&nulls, 3);
        AddContents("null list", nulls, 85);
        AddContents("booleans", over(PELORIX_DT_BOOLEAN, r.booleans, 2), 172);
        AddContents("unsigneds", over(PELORIX_DT_UNSIGNED, r.numbers, 3), 7);
        AddContents("signeds", over(PELORIX_DT_SIGNED, r.signeds, 2), 0);
        AddContents("reals", over(PELORIX_DT_REAL, r.reals, 3), 85);
        // Reals and doubles are both given over the same array of C++ doubles; only the type tag
        // differs.
        AddContents("doubles", over(PELORIX_DT_DOUBLE, r.reals, 1), 85);
        AddContents("octet strings", over(PELORIX_DT_OCTET_STRING, r.octets, 2), 0);
        // The 6 bytes hold "ab" with its terminator and "cde" without one, so nothing is left for
        // the third string announced.
        AddContents("strings", over(PELORIX_DT_STRING, r.strings, 3, 6), 110);
        // With 10 bytes the third string is reached but cut after "fgh".
        AddContents("unterminated strings", over(PELORIX_DT_STRING, r.strings, 3, 10), 110);
        // Starts at 'f' and covers exactly the five letters, with the terminator just outside the
        // count.
        AddContents("one unterminated string", over(PELORIX_DT_STRING, r.strings + 7, 1, 5), 77);
        AddContents("bit strings", over(PELORIX_DT_BIT_STRING, r.bits, 2), 111);
        AddContents("enumerated", over(PELORIX_DT_ENUMERATED, r.numbers, 3), 166);
        AddContents("dates", over(PELORIX_DT_DATE, &r.bigYear, 1), 56);
        AddContents("date", over(PELORIX_DT_DATE, &r.date, 1), 56);
        AddContents("time", over(PELORIX_DT_TIME, &r.time, 1), 57);
        AddContents("object ids", over(PELORIX_DT_OBJECT_ID, r.ids, 3), 76);
        AddContents("priority array", over(PELORIX_DT_PRI_ARRAY, r.priority, 4), 87);
        AddContents("date-time", over(PELORIX_DT_DATE_TIME, r.dateTime, 2), 0);
        AddContents("obj-prop refs", over(PELORIX_DT_OBJ_PROP_REFERENCE, r.reference, 2), 54);
        AddContents("property states", over(PELORIX_DT_PROP_STATES, r.states + 1, 1), 0);
        AddContents("date range", over(PELORIX_DT_DATE_RANGE, &r.range, 1), 32);
        AddContents("week-n-day", over(PELORIX_DT_WEEK_N_DAY, &r.bigWeekNDay, 1), 0);
        AddContents("calendar", over(PELORIX_DT_CALENDAR_ENTRY, r.calendar, 3), 23);
        AddContents("time value", over(PELORIX_DT_TIME_VALUE, r.timeValues, 1), 85);
        AddContents("special events", over(PELORIX_DT_SPECIAL_EVENT, r.special, 2), 38);
        AddContents("property value", over(PELORIX_DT_PROPERTY_VALUE, r.propertyValue, 1), 0);
        AddContents("recipients", over(PELORIX_DT_RECIPIENT, r.recipients, 2), 116);
        AddContents("setpoint", over(PELORIX_DT_SETPOINT_REF, r.setpoint, 1), 109);
        AddContents("destination", over(PELORIX_DT_DESTINATION, r.destination, 1), 102);
        AddContents("weekly schedule", over(PELORIX_DT_DAILY_SCHEDULE, r.schedule, 2), 123);
        AddContents("time stamps", over(PELORIX_DT_TIME_STAMP, r.stamps, 3), 130);
        AddContents("address binding", over(PELORIX_DT_ADDRESS_BINDING, r.binding, 1), 30);
        AddContents("dev-obj-prop refs", over(PELORIX_DT_DEV_OBJ_PROP_REFERENCE, r.devReference, 2),
                    54);
        AddContents("client cov", over(PELORIX_DT_CLIENT_COV, r.clientCov, 1), 127);
        AddContents("dbcs", over(PELORIX_DT_STRING_DBCS, r.dbcs, 1), 77);
        AddContents("jis", over(PELORIX_DT_STRING_JISC6226, r.jis, 1, sizeof r.jis), 77);
        // Three bytes end right after 0x1B 0x24, before the bytes that follow them in the array.
        AddContents("jis cut", over(PELORIX_DT_STRING_JISC6226, r.jis, 1, 3), 77);
        AddContents("ucs-4", over(PELORIX_DT_STRING_UCS4, r.ucs4, 2, sizeof r.ucs4), 110);
        // Seven bytes are one whole four-byte character and three bytes of the next.
        AddContents("ucs-4 cut", over(PELORIX_DT_STRING_UCS4, r.ucs4, 1, 7), 77);
        // Three strings are announced, but the 14 bytes hold only two.
        AddContents("ucs-2", over(PELORIX_DT_STRING_UCS2, r.ucs2, 3, sizeof r.ucs2), 110);
        // Three bytes are one 16-bit unit and half of another.
        AddContents("ucs-2 cut", over(PELORIX_DT_STRING_UCS2, r.ucs2, 1, 3), 77);
        AddContents("latin-1", over(PELORIX_DT_STRING_88591, r.latin, 2, sizeof r.latin), 110);
        AddContents("action list", over(PELORIX_DT_ACTION_LIST, r.actions, 1), 2);
        AddContents("read-access spec", over(PELORIX_DT_READ_ACCESS_SPEC, r.readSpec, 1), 53);
        AddContents("read-access result", over(PELORIX_DT_READ_ACCESS_RESULT, r.readResult, 1), 85);
        AddContents("cov subscription", over(PELORIX_DT_COV_SUBSCRIPTION, r.covSubs, 1), 152);
        AddContents("dev-obj refs", over(PELORIX_DT_DEV_OBJ_REFERENCE, r.devObjReference, 2), 159);
        AddContents("accumulator", over(PELORIX_DT_ACCUMULATOR_RECORD, r.accumulator, 1), 184);
        AddContents("prescale", over(PELORIX_DT_PRESCALE, r.prescale, 1), 185);
        AddContents("float scale", over(PELORIX_DT_SCALE, r.scale, 1), 187);
        AddContents("integer scale", over(PELORIX_DT_SCALE, r.scale + 1, 1), 187);
        AddContents("raw", over(PELORIX_DT_RAW_ASN1, r.raw, 1), 0);
        AddContents("unknown type", over(0x115, r.numbers, 1), 0);
        // Only 9 bytes are claimed for a whole destination record, so the printer has to compare
        // the size with what the record needs.
        AddContents("record in a short buffer", over(PELORIX_DT_DESTINATION, r.destination, 1, 9),
                    102);
        for (int i = 0; i < 6; ++i)
            AddContents("older event parameter " + std::to_string(i),
                        over(PELORIX_DT_EVENT_PARAMETER, r.olderForms + i, 1), 111);
        for (int i = 0; i < 11; ++i)
            AddContents("event parameter " + std::to_string(i),
                        over(PELORIX_DT_EVENT_PARAMETER2, r.secondForms + i, 1), 111);
    }

    // Calls the printers directly, not through PrintContents, including with values and null
    // pointers that need no record.
    void AddNamedPrinters() {
        Records& r = records_;
        auto add = [this](std::string name, Printer print) { samples_.push_back({name, print}); };
        add("unsigned",
            [](char* b, int32_t s) { return CBacGeneral::PrintUnsigned(b, s, 4294967295u); });
        add("signed",
            [](char* b, int32_t s) { return CBacGeneral::PrintSigned(b, s, -2147483647 - 1); });
        add("real", [](char* b, int32_t s) { return CBacGeneral::PrintReal(b, s, -1.23456e-300); });
        add("boolean", [](char* b, int32_t s) { return CBacGeneral::PrintBoolean(b, s, 1); });
        // Capturing r by reference is sound after this method returns, because it refers to the
        // fixture's records_ and not to a local object.
        add("date 12345",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintDate(b, s, &r.bigYear); });
        add("date", [&r](char* b, int32_t s) { return CBacGeneral::PrintDate(b, s, &r.date); });
        add("time", [&r](char* b, int32_t s) { return CBacGeneral::PrintTime(b, s, &r.time); });
        add("date range",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintDateRange(b, s, &r.range); });
        add("week-n-day 300",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintWeekNDay(b, s, &r.bigWeekNDay); });
        add("week-n-day",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintWeekNDay(b, s, &r.weekNDay); });
        add("calendar entry", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintCalendarEntry(b, s, &r.calendar[2]);
        });
        // Uses the 80-bit string, the longer of the two.
        add("bit string", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintBitString(b, s, &r.bits[0], 97, 1);
        });
        add("object id",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintObjectID(b, s, &r.ids[1]); });
        add("address",
            [&r](char* b, int32_t s) { return CBacGeneral::PrintAddress(b, s, &r.address); });
        add("recipient", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintRecipient(b, s, &r.recipients[0]);
        });
        add("obj-prop ref", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintObjPropReference(b, s, &r.reference[0], 1);
        });
        add("dev-obj-prop ref", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintDevObjPropReference(b, s, &r.devReference[0], 1);
        });
        add("event parameter", [&r](char* b, int32_t s) {
            return CBacGeneral::PrintEventParameter2(b, s, &r.secondForms[8], 111, 1);
        });
        // A null record must still give some text, as the test refuses samples whose full text is
        // empty.
        add("null records",
            [](char* b, int32_t s) { return CBacGeneral::PrintDate(b, s, nullptr); });
        add("null event parameter", [](char* b, int32_t s) {
            return CBacGeneral::PrintEventParameter2(b, s, nullptr, 0, 1);
        });
    }

    // The closures in samples_ point into these records. Members are destroyed in reverse order,
    // so the samples go first.
    Records records_;
    std::vector<Sample> samples_;
};

TEST_F(PrinterBounds, EverySizeUpToTheFullText) {
    AddAllContents();
    AddNamedPrinters();
    for (const Sample& sample : samples_) {
        const std::string full = full_text(sample.print);
        // An empty text would reduce the sweep to sizes 0 and 1 and prove next to nothing.
        ASSERT_FALSE(full.empty()) << sample.name;
        // A text of 10 characters is tried at sizes 0 to 11. Size 10 is the largest that still has
        // to cut, as the terminator needs a byte, and 11 is the first that holds everything.
        const auto last = static_cast<int32_t>(full.size()) + 1;
        for (int32_t size = 0; size <= last; ++size)
            check_size(sample, size);
    }
}

// The values that a file or the clipboard can hold and that fixed rooms
// would not bound print whole given the room, and are left out without it.
TEST_F(PrinterBounds, MeasuredPieces) {
    char text[64];
    CBacGeneral::PrintDate(text, sizeof text, &records_.bigYear);
    // The day 200 and the year 12345 appear in full. With 45 characters and the terminator the
    // text fits the 64 bytes, so nothing is left out here.
    EXPECT_STREQ(text, "(unknown-day-of-week,200-unknown-month-12345)");
    CBacGeneral::PrintWeekNDay(text, sizeof text, &records_.bigWeekNDay);
    // The three values are written in hexadecimal one after the other: 300 is 12c, followed by
    // 12345678 and fffffffe.
    EXPECT_STREQ(text, "X'12c12345678fffffffe'");
}

} // namespace
