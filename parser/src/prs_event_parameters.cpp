// The algorithm parameters of an event-enrollment object, in the current
// form and in the form of applications of version 3.0 (the algorithms up to
// out-of-range, referring to properties without a device).
#include "prs_tables.h"

namespace {
namespace event {

// Describes the algorithm parameters of an event enrollment as a choice in which the context tag
// selects one sequence per algorithm. Small tables are built first and then referred to by the
// larger ones, ending in the current and the legacy choice. Both choices share the tables of
// algorithms whose fields are the same; command-failure and floating-limit differ in the kind of
// property reference they hold. The engine reads these tables through PrsCheckChoice and
// PrsCheckSequence.
constexpr PRS_ELEMENT_DESC kChangeOfBitstring[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_BIT_STRING),
    Req(2, PrsListOf(PRS_BIT_STRING)),
};

constexpr PRS_ELEMENT_DESC kChangeOfState[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PrsListOf(PRS_CHOICE), PrsPropertyStates),
};

// Either a bit string or a real, not both. Under tag 1 of kChangeOfValue, a real arrives as 0x1E,
// 0x1C with four octets, then 0x1F; the inner 0x1C masks to 0x18 and so picks tag 1 here.
constexpr PRS_ELEMENT_DESC kCovCriteria[] = {Req(0, PRS_BIT_STRING), Req(1, PRS_REAL)};
constexpr PRS_ELEMENT_TABLE kCovCriteriaTable = Table(kCovCriteria);

constexpr PRS_ELEMENT_DESC kChangeOfValue[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_CHOICE, kCovCriteriaTable),
};

constexpr PRS_ELEMENT_DESC kCommandFailure[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_SEQUENCE, PrsDevObjPropRef),
};

// The order is part of the rule: PrsCheckSequence goes through the entries once, so a field sent
// out of place fails with PRS_MISSING.
constexpr PRS_ELEMENT_DESC kFloatingLimit[] = {
    Req(0, PRS_UNSIGNED), Req(1, PRS_SEQUENCE, PrsDevObjPropRef),
    Req(2, PRS_REAL),     Req(3, PRS_REAL),
    Req(4, PRS_REAL),
};

constexpr PRS_ELEMENT_DESC kOutOfRange[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_REAL),
    Req(2, PRS_REAL),
    Req(3, PRS_REAL),
};

// Buffer-ready in its first (7) and its current (10) alternative.
constexpr PRS_ELEMENT_DESC kBufferReady[] = {Req(0, PRS_UNSIGNED), Req(1, PRS_UNSIGNED)};

// The limit given for a list is passed on to each item, so 65536 applies to every enumerated value
// and not to the number of values.
constexpr PRS_ELEMENT_DESC kChangeOfLifeSafety[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PrsListOf(PRS_ENUMERATED), 65536),
    Req(2, PrsListOf(PRS_ENUMERATED), 65536),
    Req(3, PRS_SEQUENCE, PrsDevObjPropRef),
};

// Application-tagged alternatives are told apart by the upper five bits of the octet, compared
// with the high octet of the type. A real's 0x44, for example, is compared as 0x40. The reference
// is the one context-tagged alternative; its opening tag 0x0E masks to 0x08.
constexpr PRS_ELEMENT_DESC kExtendedParameter[] = {
    Req(App, PRS_NULL),       Req(App, PRS_REAL),       Req(App, PRS_UNSIGNED),
    Req(App, PRS_BOOLEAN),    Req(App, PRS_DOUBLE),     Req(App, PRS_OCTET_STRING),
    Req(App, PRS_BIT_STRING), Req(App, PRS_ENUMERATED), Req(0, PRS_SEQUENCE, PrsDevObjPropRef),
};
constexpr PRS_ELEMENT_TABLE kExtendedParameterTable = Table(kExtendedParameter);

// The parameter list may be empty: 0x2E directly followed by 0x2F passes.
constexpr PRS_ELEMENT_DESC kExtended[] = {
    Req(0, PRS_UNSIGNED, 2),
    Req(1, PRS_UNSIGNED),
    Req(2, PrsListOf(PRS_CHOICE), kExtendedParameterTable),
};

constexpr PRS_ELEMENT_DESC kUnsignedRange[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_UNSIGNED),
    Req(2, PRS_UNSIGNED),
};

// The legacy tables differ from their current counterparts in tag 1 alone, which takes
// PrsObjPropRef in place of PrsDevObjPropRef.
constexpr PRS_ELEMENT_DESC kCommandFailureLegacy[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_SEQUENCE, PrsObjPropRef),
};

constexpr PRS_ELEMENT_DESC kFloatingLimitLegacy[] = {
    Req(0, PRS_UNSIGNED), Req(1, PRS_SEQUENCE, PrsObjPropRef), Req(2, PRS_REAL), Req(3, PRS_REAL),
    Req(4, PRS_REAL),
};

constexpr PRS_ELEMENT_TABLE kChangeOfBitstringTable = Table(kChangeOfBitstring);
constexpr PRS_ELEMENT_TABLE kChangeOfStateTable = Table(kChangeOfState);
constexpr PRS_ELEMENT_TABLE kChangeOfValueTable = Table(kChangeOfValue);
constexpr PRS_ELEMENT_TABLE kCommandFailureTable = Table(kCommandFailure);
constexpr PRS_ELEMENT_TABLE kFloatingLimitTable = Table(kFloatingLimit);
constexpr PRS_ELEMENT_TABLE kOutOfRangeTable = Table(kOutOfRange);
constexpr PRS_ELEMENT_TABLE kBufferReadyTable = Table(kBufferReady);
constexpr PRS_ELEMENT_TABLE kChangeOfLifeSafetyTable = Table(kChangeOfLifeSafety);
constexpr PRS_ELEMENT_TABLE kExtendedTable = Table(kExtended);
constexpr PRS_ELEMENT_TABLE kUnsignedRangeTable = Table(kUnsignedRange);
constexpr PRS_ELEMENT_TABLE kCommandFailureLegacyTable = Table(kCommandFailureLegacy);
constexpr PRS_ELEMENT_TABLE kFloatingLimitLegacyTable = Table(kFloatingLimitLegacy);

// There is no alternative 6, so such a value fails with PRS_WRONG_TYPE. Tags 7 and 10 lead to the
// same table. The opening tag of alternative 10 is 0xAE, which masks to 0xA8, or 10 * 16 + 8.
constexpr PRS_ELEMENT_DESC kEventParameter[] = {
    Req(0, PRS_SEQUENCE, kChangeOfBitstringTable), Req(1, PRS_SEQUENCE, kChangeOfStateTable),
    Req(2, PRS_SEQUENCE, kChangeOfValueTable),     Req(3, PRS_SEQUENCE, kCommandFailureTable),
    Req(4, PRS_SEQUENCE, kFloatingLimitTable),     Req(5, PRS_SEQUENCE, kOutOfRangeTable),
    Req(7, PRS_SEQUENCE, kBufferReadyTable),       Req(8, PRS_SEQUENCE, kChangeOfLifeSafetyTable),
    Req(9, PRS_SEQUENCE, kExtendedTable),          Req(10, PRS_SEQUENCE, kBufferReadyTable),
    Req(11, PRS_SEQUENCE, kUnsignedRangeTable),
};

// Ends at alternative 5: a value with tags 7 to 11 passes the choice above but fails here with
// PRS_WRONG_TYPE.
constexpr PRS_ELEMENT_DESC kEventParameterLegacy[] = {
    Req(0, PRS_SEQUENCE, kChangeOfBitstringTable),
    Req(1, PRS_SEQUENCE, kChangeOfStateTable),
    Req(2, PRS_SEQUENCE, kChangeOfValueTable),
    Req(3, PRS_SEQUENCE, kCommandFailureLegacyTable),
    Req(4, PRS_SEQUENCE, kFloatingLimitLegacyTable),
    Req(5, PRS_SEQUENCE, kOutOfRangeTable),
};

} // namespace event
} // namespace

const PRS_ELEMENT_TABLE PrsEventParameter = Table(event::kEventParameter);
const PRS_ELEMENT_TABLE PrsEventParameterLegacy = Table(event::kEventParameterLegacy);
