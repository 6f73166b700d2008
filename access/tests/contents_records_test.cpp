// Every record-valued initialiser of property contents: it sets the type and
// count and leaves in the buffer exactly what the record's own initialiser
// writes, and it refuses a buffer too small for the record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "plxaccess.h"

namespace {

using Contents = PELORIX_PROPERTY_CONTENTS;

// One row pairs two ways of writing the same record: inContents goes through a contents
// descriptor, record writes straight to memory. The tests compare the results octet by octet, so
// both callables must be given the same arguments. The size is that of the whole record and serves
// as the exact buffer size.
struct InitCase {
    const char* name;
    PELORIX_DATA_TYPE type;
    // The expected element count is 1 for a single record but 16 for the priority array, where the
    // slots are counted and not the array.
    WORD elements;
    size_t size;
    std::function<BOOLEAN(Contents*)> inContents;
    // Takes an untyped pointer so that rows for different record types fit in one vector; the cast
    // back to the record type happens inside the macro's lambda.
    std::function<BOOLEAN(void*)> record;
};

// These arguments have static storage because the lambdas in the table capture nothing and can
// name only such objects. They must also stay alive and unchanged between the two calls of a row.
const PELORIX_OBJECT_ID kObject{3, 7};
const PELORIX_DATE kDate{2024, 2, 29, 4};
const PELORIX_DATE_TIME kDateTime{{2024, 2, 29, 4}, {1, 2, 3, 4}};
const PELORIX_TIME kTime{1, 2, 3, 4};
// Three bits, all set: 0xE0 is 1110 0000 with the first bit on top.
const PELORIX_BIT_STRING kBits{3, {0xE0}};
const PELORIX_DEV_OBJ_PROP_REFERENCE kDevRef{{0, 1}, 85, -1, 0, {}};
const PELORIX_OBJ_PROP_REFERENCE kRef{{0, 1}, 85, -1};
// The descriptor below stores the address of this variable, so it has to be an object of its own
// rather than a literal.
uint32_t g_value = 5;
const Contents kValue{PELORIX_DT_UNSIGNED, &g_value, 4, 1};
// The lists are zero-initialised and handed to both initialisers of a row. An address that a
// record keeps is thus the same in both results and cannot spoil the comparison.
PELORIX_BIT_STRING g_bitList[2];
PELORIX_PROP_STATES g_states[2];
DWORD g_alarms[2] = {1, 2};
PELORIX_TIME_VALUE g_entries[2];
PELORIX_PROP_REFERENCE g_items[2];
PELORIX_ACTION_COMMAND g_commands[2];
BYTE g_octets[4];

// Builds a row from the two function names and the record type. The trailing arguments are pasted
// into both lambdas, so the two functions must agree in their parameters after the first.
// __VA_OPT__ drops the comma when there are none, as for PelorixInitDateTime, which takes just the
// record.
#define CASE(fn, recfn, Rec, type, elements, ...)                                                  \
    InitCase {                                                                                     \
#fn, type, elements, sizeof(Rec), [](Contents* c) { return fn(c __VA_OPT__(, ) __VA_ARGS__); }, \
            [](void* r) { return recfn(static_cast<Rec*>(r) __VA_OPT__(, ) __VA_ARGS__); }  \
    }

// The table is built on the first call and kept in a function-local static, so both tests walk the
// same rows. The helper records are static as well, since the lambdas refer to them after this
// function has returned.
const std::vector<InitCase>& cases() {
    // A calendar entry is a tagged choice, so it is filled by its own initialiser in a lambda that
    // runs at once. The braces clear it first, so parts the initialiser leaves alone hold zeros.
    static const PELORIX_CALENDAR_ENTRY entry = [] {
        PELORIX_CALENDAR_ENTRY e{};
        PelorixInitCalEntryDate(&e, &kDate);
        return e;
    }();
    static const PELORIX_DATE_RANGE range{kDate, kDate};
    static const PELORIX_WEEK_N_DAY weekNDay{1, 2, 3};
    // Built the same way as the calendar entry, because the tag and the device have to be set
    // together.
    static const PELORIX_RECIPIENT recipient = [] {
        PELORIX_RECIPIENT r{};
        PelorixInitRecipientDevice(&r, &kObject);
        return r;
    }();
    static const PELORIX_ADDRESS address{1, 5, {9}, 1};
    static const PELORIX_RECIP_PROCESS process{recipient, 4};
    // Type codes appear as numbers, so the rows do not depend on the header's constants. Several
    // rows share a code when they build variants of one record: the two special-event rows both
    // expect 0x10A. The priority array and a single item share 0x100 and differ in the count, 16
    // against 1.
    static const std::vector<InitCase> all = {
        CASE(PelorixInitInContentsPriArray, PelorixInitPriArray, PELORIX_PRI_ARRAY, 0x100, 16),
        CASE(PelorixInitInContentsPriItem, PelorixInitPriArrayItem, PELORIX_PRI_ARRAY_ITEM, 0x100,
             1),
        CASE(PelorixInitInContentsObjectID, PelorixInitObjectID, PELORIX_OBJECT_ID, 0xC0, 1, 8, 9),
        CASE(PelorixInitInContentsBitString, PelorixInitBitString, PELORIX_BIT_STRING, 0x80, 1, 7),
        CASE(PelorixInitInContentsDate, PelorixInitDate, PELORIX_DATE, 0xA0, 1, 2024, 3, 4),
        CASE(PelorixInitInContentsTime, PelorixInitTime, PELORIX_TIME, 0xB0, 1, 1, 2, 3, 4),
        CASE(PelorixInitInContentsDateTime, PelorixInitDateTime, PELORIX_DATE_TIME, 0x102, 1),
        CASE(PelorixInitInContentsOctetStr, PelorixInitOctetString, PELORIX_OCTET_STRING, 0x60, 1,
             g_octets, 4, 2),
        CASE(PelorixInitInContentsDateRange, PelorixInitDateRange, PELORIX_DATE_RANGE, 0x106, 1),
        CASE(PelorixInitInContentsWeekNDay, PelorixInitWeekNDay, PELORIX_WEEK_N_DAY, 0x107, 1, 1, 2,
             3),
        CASE(PelorixInitInContentsCalEntryDate, PelorixInitCalEntryDate, PELORIX_CALENDAR_ENTRY,
             0x108, 1, &kDate),
        CASE(PelorixInitInContentsCalEntryRange, PelorixInitCalEntryDateRange,
             PELORIX_CALENDAR_ENTRY, 0x108, 1, &range),
        CASE(PelorixInitInContentsCalEntryWeekNDay, PelorixInitCalEntryWeekNDay,
             PELORIX_CALENDAR_ENTRY, 0x108, 1, &weekNDay),
        CASE(PelorixInitInContentsObjPropRef, PelorixInitObjPropReference,
             PELORIX_OBJ_PROP_REFERENCE, 0x103, 1, &kObject, 85),
        CASE(PelorixInitInContentsDevObjPropRef, PelorixInitDevObjPropReference,
             PELORIX_DEV_OBJ_PROP_REFERENCE, 0x113, 1, &kObject, 85),
        CASE(PelorixInitInContentsDevObjRef, PelorixInitDevObjReference, PELORIX_DEV_OBJ_REFERENCE,
             0x120, 1, &kObject),
        CASE(PelorixInitInContentsPropStates, PelorixInitPropStates, PELORIX_PROP_STATES, 0x104, 1),
        CASE(PelorixInitInContentsTimeValue, PelorixInitTimeValue, PELORIX_TIME_VALUE, 0x109, 1,
             &kTime, &kValue),
        CASE(PelorixInitInContentsSpecEvEntry, PelorixInitSpecEventCalEntry, PELORIX_SPECIAL_EVENT,
             0x10A, 1, &entry, g_entries, 2, 9),
        CASE(PelorixInitInContentsSpecEvRef, PelorixInitSpecEventCalRef, PELORIX_SPECIAL_EVENT,
             0x10A, 1, &kObject, g_entries, 2, 9),
        CASE(PelorixInitInContentsRecipientDev, PelorixInitRecipientDevice, PELORIX_RECIPIENT,
             0x10C, 1, &kObject),
        CASE(PelorixInitInContentsRecipientAddr, PelorixInitRecipientAddress, PELORIX_RECIPIENT,
             0x10C, 1, &address),
        CASE(PelorixInitInContentsSetpointRef, PelorixInitSetpointRef, PELORIX_SETPOINT_REF, 0x10D,
             1),
        CASE(PelorixInitInContentsDestination, PelorixInitDestination, PELORIX_DESTINATION, 0x10E,
             1, &kTime, &kTime, &recipient, 4, 1),
        CASE(PelorixInitInContentsSchedule, PelorixInitDailySchedule, PELORIX_DAILY_SCHEDULE, 0x10F,
             1),
        CASE(PelorixInitInContentsPropValue, PelorixInitPropValue, PELORIX_PROPERTY_VALUE, 0x10B, 1,
             85, &kValue),
        CASE(PelorixInitInContentsTimeStampTime, PelorixInitTimeStampTime, PELORIX_TIME_STAMP,
             0x110, 1, &kTime),
        CASE(PelorixInitInContentsTimeStampSeqNumber, PelorixInitTimeStampSeqNumber,
             PELORIX_TIME_STAMP, 0x110, 1, 77),
        CASE(PelorixInitInContentsTimeStampDateTime, PelorixInitTimeStampDateTime,
             PELORIX_TIME_STAMP, 0x110, 1, &kDateTime),
        CASE(PelorixInitInContentsPropReference, PelorixInitPropReference, PELORIX_PROP_REFERENCE,
             0x111, 1, 85),
        CASE(PelorixInitInContentsEPCOBitStr, PelorixInitEPCOBitString, PELORIX_EVENT_PARAMETER,
             0x105, 1, 5, &kBits, g_bitList, 2),
        CASE(PelorixInitInContentsEPCOState, PelorixInitEPCOState, PELORIX_EVENT_PARAMETER, 0x105,
             1, 5, g_states, 2),
        CASE(PelorixInitInContentsEPCOVBitStr, PelorixInitEPCOVBitString, PELORIX_EVENT_PARAMETER,
             0x105, 1, 5, &kBits),
        CASE(PelorixInitInContentsEPCOVIncrement, PelorixInitEPCOVIncrement,
             PELORIX_EVENT_PARAMETER, 0x105, 1, 5, 0.5),
        CASE(PelorixInitInContentsEPCmdFailure, PelorixInitEPCmdFailure, PELORIX_EVENT_PARAMETER,
             0x105, 1, 5, &kRef),
        CASE(PelorixInitInContentsEPFLimit, PelorixInitEPFloatingLimit, PELORIX_EVENT_PARAMETER,
             0x105, 1, 5, &kRef, 1.0, 2.0, 3.0),
        CASE(PelorixInitInContentsEPOutOfRange, PelorixInitEPOutOfRange, PELORIX_EVENT_PARAMETER,
             0x105, 1, 5, 1.0, 2.0, 3.0),
        CASE(PelorixInitInContentsEP2COBitStr, PelorixInitEP2COBitString, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, &kBits, g_bitList, 2),
        CASE(PelorixInitInContentsEP2COState, PelorixInitEP2COState, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, g_states, 2),
        CASE(PelorixInitInContentsEP2COVBitStr, PelorixInitEP2COVBitString,
             PELORIX_EVENT_PARAMETER2, 0x11E, 1, 5, &kBits),
        CASE(PelorixInitInContentsEP2COVIncrement, PelorixInitEP2COVIncrement,
             PELORIX_EVENT_PARAMETER2, 0x11E, 1, 5, 0.5),
        CASE(PelorixInitInContentsEP2CmdFailure, PelorixInitEP2CmdFailure, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, &kDevRef),
        CASE(PelorixInitInContentsEP2FLimit, PelorixInitEP2FloatingLimit, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, &kDevRef, 1.0, 2.0, 3.0),
        CASE(PelorixInitInContentsEP2OutOfRange, PelorixInitEP2OutOfRange, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, 1.0, 2.0, 3.0),
        CASE(PelorixInitInContentsEP2BufferReady, PelorixInitEP2BufferReady,
             PELORIX_EVENT_PARAMETER2, 0x11E, 1, 10, 3),
        CASE(PelorixInitInContentsEP2BufferReady2, PelorixInitEP2BufferReady2,
             PELORIX_EVENT_PARAMETER2, 0x11E, 1, 10, 3),
        CASE(PelorixInitInContentsEP2COSafety, PelorixInitEP2COLifeSafety, PELORIX_EVENT_PARAMETER2,
             0x11E, 1, 5, g_alarms, 2, g_alarms, 1, &kDevRef),
        CASE(PelorixInitInContentsActionList, PelorixInitActionList, PELORIX_ACTION_LIST, 0x11B, 1,
             g_commands, 2),
        CASE(PelorixInitInContentsReadAccSpec, PelorixInitRPMHookList, PELORIX_RPM_HOOK_LIST, 0x11C,
             1, &kObject, g_items, 2),
        CASE(PelorixInitInContentsReadAccRes, PelorixInitRPMHookResultList,
             PELORIX_RPM_HOOK_RESULT_LIST, 0x11D, 1),
        CASE(PelorixInitInContentsClientCOVReal, PelorixInitClientCOVToReal, PELORIX_CLIENT_COV,
             0x114, 1, 0.25),
        CASE(PelorixInitInContentsClientCOVNull, PelorixInitClientCOVToNull, PELORIX_CLIENT_COV,
             0x114, 1),
        CASE(PelorixInitInContentsRawASN1, PelorixInitRawASN1, PELORIX_RAW_ASN1, 0x201, 1, g_octets,
             4),
        CASE(PelorixInitInContentsCOVSubs, PelorixInitCOVSubs, PELORIX_COV_SUBS, 0x11F, 1, &process,
             &kRef, 1, 60),
    };
    // The reference stays valid until the program ends, because the vector is static.
    return all;
}

// Runs both initialisers of a row on equal buffers and compares the full contents afterwards, so a
// field written differently, or written on one side alone, shows up.
TEST(ContentsInitialisers, WriteWhatTheRecordInitialiserWrites) {
    // Guards against rows lost by accident; whoever adds or removes a row has to change this
    // number too.
    EXPECT_EQ(cases().size(), 54u);
    for (const InitCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The two buffers start with the same fill, so octets that an initialiser leaves alone,
        // such as those of an unused variant, must be left alone by both.
        std::vector<uint8_t> buffer(c.size, 0x5A);
        std::vector<uint8_t> expected(c.size, 0x5A);
        // An assertion rather than an expectation: if the reference record cannot be built, the
        // comparison below means nothing. It ends the whole test, so later rows are not run.
        ASSERT_TRUE(c.record(expected.data()));
        // Type and count start with values that no row expects, so the checks below fail unless
        // the call sets them. The buffer size equals the record size, which makes an exact fit
        // count as enough.
        Contents contents{PELORIX_DT_NULL, buffer.data(), static_cast<DWORD>(c.size), 0};
        EXPECT_TRUE(c.inContents(&contents));
        EXPECT_EQ(contents.Type, c.type);
        EXPECT_EQ(contents.ElementsNum, c.elements);
        EXPECT_EQ(buffer, expected);
    }
}

// Each row is called with three bad inputs: a buffer one octet short, no buffer and no descriptor.
// A refusal has to come before the first write, because the caller keeps using the descriptor
// afterwards.
TEST(ContentsInitialisers, RefuseABufferTooSmallOrMissing) {
    for (const InitCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(c.size, 0x5A);
        // The type -7 and the count 3 occur in no row, so a partial update would be noticed. The
        // size is one less than needed: an object identifier takes 8 octets and is offered 7.
        const Contents before{-7, buffer.data(), static_cast<DWORD>(c.size - 1), 3};
        Contents contents = before;
        EXPECT_FALSE(c.inContents(&contents));
        // Compares the descriptor as a whole, so the buffer pointer and the size must have
        // survived as well as type and count.
        EXPECT_EQ(0, std::memcmp(&contents, &before, sizeof(before)));
        // The vector is really one octet larger than the descriptor says, so a write of the full
        // record would stay inside it and be seen here.
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.size, 0x5A));
        // The size is now sufficient and the pointer is missing, which shows that the pointer is
        // checked on its own and not through the size.
        contents = Contents{-7, nullptr, static_cast<DWORD>(c.size), 3};
        EXPECT_FALSE(c.inContents(&contents));
        EXPECT_FALSE(c.inContents(nullptr));
    }
}

} // namespace
