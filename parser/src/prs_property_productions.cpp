// Constructed datatypes that only property values use.
#include "prs_tables.h"

namespace {

// Describes constructed property datatypes as constant rows that give an element's tag, its
// datatype and, where needed, a limit or a nested table. Whether the rows of a table are read in
// order or as alternatives is set by the row that refers to it, through PRS_SEQUENCE or
// PRS_CHOICE, not by the table itself. Table() wraps each row array. Tables nested only here stay
// in the unnamed namespace, and the rest are exported at the end.
constexpr PRS_ELEMENT_DESC kDateRange[] = {Req(App, PRS_DATE), Req(App, PRS_DATE)};

// PrsDateRange is defined only at the end of the file, so this constant row can hold its address
// but not its contents.
constexpr PRS_ELEMENT_DESC kCalendarEntry[] = {
    Req(0, PRS_DATE), Req(1, PRS_SEQUENCE, PrsDateRange), Req(2, PRS_OCTET_STRING_3), // week-n-day
};

// The value may be of any application-tagged primitive type with a tag number from 0 to 12, so
// Null is accepted too.
constexpr PRS_ELEMENT_DESC kTimeValue[] = {Req(App, PRS_TIME), Req(App, PRS_ANY_PRIMITIVE)};
constexpr PRS_ELEMENT_TABLE kTimeValueTable = Table(kTimeValue);

constexpr PRS_ELEMENT_DESC kSpecialEventPeriod[] = {
    Req(0, PRS_CHOICE, PrsCalendarEntry),
    Req(1, PRS_OBJECT_ID),
};
constexpr PRS_ELEMENT_TABLE kSpecialEventPeriodTable = Table(kSpecialEventPeriod);

// The period is a choice without a tag of its own: its alternatives bring tags 0 and 1, and the
// sequence therefore goes on with tag 2. The limit on the last element counts octets, so 255
// passes and 256, which needs two, is out of range.
constexpr PRS_ELEMENT_DESC kSpecialEvent[] = {
    Req(App, PRS_CHOICE, kSpecialEventPeriodTable),
    Req(2, PrsListOf(PRS_SEQUENCE), kTimeValueTable),
    Req(3, PRS_UNSIGNED, 1),
};

constexpr PRS_ELEMENT_DESC kDailySchedule[] = {Req(0, PrsListOf(PRS_SEQUENCE), kTimeValueTable)};

constexpr PRS_ELEMENT_DESC kSetpointReference[] = {Opt(0, PRS_SEQUENCE, PrsObjPropRef)};

// A bit string limit is the exact number of bits. Seven days need one data octet with 8 - 7 = 1
// unused bit; three transitions need one with 5 unused bits.
constexpr PRS_ELEMENT_DESC kDestination[] = {
    Req(App, PRS_BIT_STRING, 7), // valid days
    Req(App, PRS_TIME),          Req(App, PRS_TIME),          Req(App, PRS_CHOICE, PrsRecipient),
    Req(App, PRS_UNSIGNED),                                   // process identifier
    Req(App, PRS_BOOLEAN),       Req(App, PRS_BIT_STRING, 3), // transitions
};

constexpr PRS_ELEMENT_DESC kAddressBinding[] = {
    Req(App, PRS_OBJECT_ID),
    Req(App, PRS_UNSIGNED, 2),
    Req(App, PRS_OCTET_STRING_7),
};

constexpr PRS_ELEMENT_DESC kClientCov[] = {Req(App, PRS_REAL), Req(App, PRS_NULL)};

// Alternatives told apart by tag. The bit strings here have no fixed size: without a limit, up to
// 11 content octets pass, which is the unused-bit count and 80 bits.
constexpr PRS_ELEMENT_DESC kLogDatum[] = {
    Req(0, PRS_BIT_STRING), // log status
    Req(1, PRS_BOOLEAN),    Req(2, PRS_REAL),
    Req(3, PRS_ENUMERATED), Req(4, PRS_UNSIGNED),
    Req(5, PRS_SIGNED),     Req(6, PRS_BIT_STRING),
    Req(7, PRS_NULL),       Req(8, PRS_SEQUENCE, PrsErrorClassCode),
    Req(9, PRS_REAL), // time change
    Req(10, PRS_ANY),
};
constexpr PRS_ELEMENT_TABLE kLogDatumTable = Table(kLogDatum);

constexpr PRS_ELEMENT_DESC kLogRecord[] = {
    Req(0, PRS_SEQUENCE, PrsDateTime),
    Req(1, PRS_CHOICE, kLogDatumTable),
    Opt(2, PRS_BIT_STRING, 4),
};

// Order matters: the object identifier, property and array index are stored in the context before
// the value at tag 4 is read. The optional identifier at tag 0 is a plain PRS_OBJECT_ID, which
// leaves the stored object type alone.
constexpr PRS_ELEMENT_DESC kActionCommand[] = {
    Opt(0, PRS_OBJECT_ID),   Req(1, PRS_OBJECT_ID_TYPE),
    Req(2, PRS_PROPERTY_ID), Opt(3, PRS_ARRAY_INDEX),
    Req(4, PRS_ANY),         Opt(5, PRS_UNSIGNED, 1),
    Opt(6, PRS_UNSIGNED),    Req(7, PRS_BOOLEAN), // quit on failure
    Req(8, PRS_BOOLEAN),                          // write successful
};
constexpr PRS_ELEMENT_TABLE kActionCommandTable = Table(kActionCommand);

constexpr PRS_ELEMENT_DESC kActionList[] = {Req(0, PrsListOf(PRS_SEQUENCE), kActionCommandTable)};

constexpr PRS_ELEMENT_DESC kCovSubscription[] = {
    Req(0, PRS_SEQUENCE, PrsRecipientProcess),
    Req(1, PRS_SEQUENCE, PrsObjPropRef),
    Req(2, PRS_BOOLEAN),
    Req(3, PRS_UNSIGNED),
    Opt(4, PRS_REAL),
};

constexpr PRS_ELEMENT_DESC kDevObjRef[] = {Opt(0, PRS_OBJECT_ID), Req(1, PRS_OBJECT_ID)};

// The enumerated limit is exclusive, so 0 to 4 pass and 5 is an undefined value.
constexpr PRS_ELEMENT_DESC kAccumulatorRecord[] = {
    Req(0, PRS_SEQUENCE, PrsDateTime),
    Req(1, PRS_UNSIGNED),
    Req(2, PRS_UNSIGNED),
    Req(3, PRS_ENUMERATED, 5),
};

constexpr PRS_ELEMENT_DESC kPrescale[] = {Req(0, PRS_UNSIGNED), Req(1, PRS_UNSIGNED)};

constexpr PRS_ELEMENT_DESC kScale[] = {Req(0, PRS_REAL), Req(1, PRS_SIGNED)};

// A slot of a priority array: Null when relinquished, else the value.
constexpr PRS_ELEMENT_DESC kPriorityReal[] = {Req(App, PRS_NULL), Req(App, PRS_REAL)};
// Only the values 0 and 1 pass for a slot that is not Null.
constexpr PRS_ELEMENT_DESC kPriorityBinary[] = {Req(App, PRS_NULL), Req(App, PRS_ENUMERATED, 2)};
constexpr PRS_ELEMENT_DESC kPriorityUnsigned[] = {Req(App, PRS_NULL), Req(App, PRS_UNSIGNED)};

} // namespace

// A const object at namespace scope has internal linkage unless declared extern first, so each
// exported table needs its declaration in the header.
const PRS_ELEMENT_TABLE PrsDateRange = Table(kDateRange);
const PRS_ELEMENT_TABLE PrsCalendarEntry = Table(kCalendarEntry);
const PRS_ELEMENT_TABLE PrsSpecialEvent = Table(kSpecialEvent);
const PRS_ELEMENT_TABLE PrsDailySchedule = Table(kDailySchedule);
const PRS_ELEMENT_TABLE PrsSetpointReference = Table(kSetpointReference);
const PRS_ELEMENT_TABLE PrsDestination = Table(kDestination);
const PRS_ELEMENT_TABLE PrsAddressBinding = Table(kAddressBinding);
const PRS_ELEMENT_TABLE PrsClientCov = Table(kClientCov);
const PRS_ELEMENT_TABLE PrsLogRecord = Table(kLogRecord);
const PRS_ELEMENT_TABLE PrsActionList = Table(kActionList);
const PRS_ELEMENT_TABLE PrsCovSubscription = Table(kCovSubscription);
const PRS_ELEMENT_TABLE PrsDevObjRef = Table(kDevObjRef);
const PRS_ELEMENT_TABLE PrsAccumulatorRecord = Table(kAccumulatorRecord);
const PRS_ELEMENT_TABLE PrsPrescale = Table(kPrescale);
const PRS_ELEMENT_TABLE PrsScale = Table(kScale);
const PRS_ELEMENT_TABLE PrsPriorityReal = Table(kPriorityReal);
const PRS_ELEMENT_TABLE PrsPriorityBinary = Table(kPriorityBinary);
const PRS_ELEMENT_TABLE PrsPriorityUnsigned = Table(kPriorityUnsigned);
