// The parameters of an event notification, one alternative per event type.
#include "prs_tables.h"

namespace {
namespace notification {

// Describes the values carried by an event notification as a choice whose context tag is the event
// type. Each alternative leads to a sequence, or in one case a list, and inner tables are defined
// before the ones that refer to them. PrsCheckChoice picks the alternative from the opening tag,
// after which the fields are checked strictly in table order. The final table is the one exported
// for use by other descriptors.
constexpr PRS_ELEMENT_DESC kChangeOfBitstring[] = {
    Req(0, PRS_BIT_STRING),
    Req(1, PRS_BIT_STRING, 4),
};

// Tag 0 holds a single state here, not a list as in the enrollment parameters. As a context-tagged
// choice it must still be wrapped in 0x0E and 0x0F.
constexpr PRS_ELEMENT_DESC kChangeOfState[] = {
    Req(0, PRS_CHOICE, PrsPropertyStates),
    Req(1, PRS_BIT_STRING, 4),
};

constexpr PRS_ELEMENT_DESC kChangedValue[] = {Req(0, PRS_BIT_STRING), Req(1, PRS_REAL)};
constexpr PRS_ELEMENT_TABLE kChangedValueTable = Table(kChangedValue);

constexpr PRS_ELEMENT_DESC kChangeOfValue[] = {
    Req(0, PRS_CHOICE, kChangedValueTable),
    Req(1, PRS_BIT_STRING, 4),
};

// The two values can be of any type, so their content is only stepped over by PrsSkipAny. Their
// wrapping tags, 0x0E and 0x0F, then 0x2E and 0x2F, mark where each one ends.
constexpr PRS_ELEMENT_DESC kCommandFailure[] = {
    Req(0, PRS_ANY),
    Req(1, PRS_BIT_STRING, 4),
    Req(2, PRS_ANY),
};

// Floating-limit and out-of-range carry the same four fields.
constexpr PRS_ELEMENT_DESC kLimitExceeded[] = {
    Req(0, PRS_REAL),
    Req(1, PRS_BIT_STRING, 4),
    Req(2, PRS_REAL),
    Req(3, PRS_REAL),
};

// Serves alternative 7, which gives the range as two date-times; alternative 10 uses kBufferReady
// with two unsigned numbers instead.
constexpr PRS_ELEMENT_DESC kBufferReadyByTime[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PRS_OBJECT_ID_TYPE),
    Req(2, PRS_SEQUENCE, PrsDateTime),
    Req(3, PRS_SEQUENCE, PrsDateTime),
};

constexpr PRS_ELEMENT_DESC kChangeOfLifeSafety[] = {
    Req(0, PRS_ENUMERATED, 65536),
    Req(1, PRS_ENUMERATED, 65536),
    Req(2, PRS_BIT_STRING, 4),
    Req(3, PRS_ENUMERATED, 65536),
};

// BACnetDeviceObjectPropertyValue.
constexpr PRS_ELEMENT_DESC kDevObjPropValue[] = {
    Req(0, PRS_OBJECT_ID),   Req(1, PRS_OBJECT_ID_TYPE),
    Req(2, PRS_PROPERTY_ID), Opt(3, PRS_REF_INDEX),
    Req(4, PRS_ANY),
};
constexpr PRS_ELEMENT_TABLE kDevObjPropValueTable = Table(kDevObjPropValue);

// Same primitives as in the enrollment parameters, but tag 0 carries a reference together with its
// value, not the reference alone.
constexpr PRS_ELEMENT_DESC kExtendedParameter[] = {
    Req(App, PRS_NULL),       Req(App, PRS_REAL),       Req(App, PRS_UNSIGNED),
    Req(App, PRS_BOOLEAN),    Req(App, PRS_DOUBLE),     Req(App, PRS_OCTET_STRING),
    Req(App, PRS_BIT_STRING), Req(App, PRS_ENUMERATED), Req(0, PRS_SEQUENCE, kDevObjPropValueTable),
};
constexpr PRS_ELEMENT_TABLE kExtendedParameterTable = Table(kExtendedParameter);

// All three fields are required, though the list under tag 2 may be empty: CheckRun returns
// success as soon as it meets the closing tag 0x2F.
constexpr PRS_ELEMENT_DESC kExtended[] = {
    Req(0, PRS_UNSIGNED, 2),
    Req(1, PRS_UNSIGNED),
    Req(2, PrsListOf(PRS_CHOICE), kExtendedParameterTable),
};

constexpr PRS_ELEMENT_DESC kBufferReady[] = {
    Req(0, PRS_SEQUENCE, PrsDevObjPropRef),
    Req(1, PRS_UNSIGNED),
    Req(2, PRS_UNSIGNED),
};

// The bit string stands between the two numbers, so the tags alternate in type: 0 and 2 unsigned,
// 1 the bit string.
constexpr PRS_ELEMENT_DESC kUnsignedRange[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_BIT_STRING, 4),
    Req(2, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_TABLE kChangeOfBitstringTable = Table(kChangeOfBitstring);
constexpr PRS_ELEMENT_TABLE kChangeOfStateTable = Table(kChangeOfState);
constexpr PRS_ELEMENT_TABLE kChangeOfValueTable = Table(kChangeOfValue);
constexpr PRS_ELEMENT_TABLE kCommandFailureTable = Table(kCommandFailure);
constexpr PRS_ELEMENT_TABLE kLimitExceededTable = Table(kLimitExceeded);
constexpr PRS_ELEMENT_TABLE kBufferReadyByTimeTable = Table(kBufferReadyByTime);
constexpr PRS_ELEMENT_TABLE kChangeOfLifeSafetyTable = Table(kChangeOfLifeSafety);
constexpr PRS_ELEMENT_TABLE kExtendedTable = Table(kExtended);
constexpr PRS_ELEMENT_TABLE kBufferReadyTable = Table(kBufferReady);
constexpr PRS_ELEMENT_TABLE kUnsignedRangeTable = Table(kUnsignedRange);

// Tags 4 and 5 share one table. Tag 6 is a list, so its items follow each other directly between
// 0x6E and 0x6F with no sequence fields around them. Tag 12, with opening octet 0xCE, matches
// nothing and fails with PRS_WRONG_TYPE.
constexpr PRS_ELEMENT_DESC kNotificationParameters[] = {
    Req(0, PRS_SEQUENCE, kChangeOfBitstringTable),
    Req(1, PRS_SEQUENCE, kChangeOfStateTable),
    Req(2, PRS_SEQUENCE, kChangeOfValueTable),
    Req(3, PRS_SEQUENCE, kCommandFailureTable),
    Req(4, PRS_SEQUENCE, kLimitExceededTable),
    Req(5, PRS_SEQUENCE, kLimitExceededTable),
    Req(6, PrsListOf(PRS_SEQUENCE), PrsPropertyValue),
    Req(7, PRS_SEQUENCE, kBufferReadyByTimeTable),
    Req(8, PRS_SEQUENCE, kChangeOfLifeSafetyTable),
    Req(9, PRS_SEQUENCE, kExtendedTable),
    Req(10, PRS_SEQUENCE, kBufferReadyTable),
    Req(11, PRS_SEQUENCE, kUnsignedRangeTable),
};

} // namespace notification
} // namespace

const PRS_ELEMENT_TABLE PrsNotificationParameters = Table(notification::kNotificationParameters);
