// Parameters of the complex ACKs and the Error PDUs that answer our own
// confirmed requests, by service choice.
#include "prs_tables.h"

namespace {

// Describes, as constant data, the parameters expected in complex ACKs and Error PDUs, so that the
// generic engine can check them without code per service. Element arrays are wrapped by Table,
// Answer rows tie a service choice to a table and its outer kind, and the two keyed tables at the
// end are handed to PrsCheckKeyed by TestConfServACK and TestError. That lookup takes the row
// whose key equals the service choice and calls the table's fallback when there is none.
constexpr PRS_ELEMENT_DESC kAlarmSummary[] = {
    Req(App, PRS_OBJECT_ID_TYPE),
    Req(App, PRS_ENUMERATED, 65536),
    Req(App, PRS_BIT_STRING, 3),
};

constexpr PRS_ELEMENT_DESC kEnrollmentSummary[] = {
    Req(App, PRS_OBJECT_ID_TYPE), Req(App, PRS_ENUMERATED, 65536), Req(App, PRS_ENUMERATED, 65536),
    Req(App, PRS_UNSIGNED, 1),    Opt(App, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_DESC kAtomicReadFileAck[] = {
    Req(App, PRS_BOOLEAN),
    Req(App, PRS_CHOICE, PrsFileData),
};

// Used with PRS_CHOICE below, so exactly one of the two is read. PrsCheckChoice decides by the tag
// octet: 0x09 masked with 0xF8 gives 0x08 and picks tag 0, 0x19 gives 0x18 and picks tag 1.
constexpr PRS_ELEMENT_DESC kAtomicWriteFileAck[] = {Req(0, PRS_SIGNED), Req(1, PRS_SIGNED)};

constexpr PRS_ELEMENT_DESC kCreateObjectAck[] = {Req(App, PRS_OBJECT_ID_TYPE)};

// Entries are matched in this order. If tag 2 is absent, PrsCheckSequence sets the context's
// arrayIndex to -1 and tries the same octet against tag 3. The value must come wrapped in 0x3E and
// 0x3F, because PRS_ANY is refused without an opening tag.
constexpr PRS_ELEMENT_DESC kReadPropertyAck[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_ARRAY_INDEX),
    Req(3, PRS_ANY),
};

// Being optional, the list may be missing altogether, so an empty ACK passes. An
// application-tagged optional goes through TryOptional: a list that fails is rolled back, and its
// octets then count as left over in TestConfServACK.
constexpr PRS_ELEMENT_DESC kReadPropertyConditionalAck[] = {
    Opt(App, PrsListOf(PRS_SEQUENCE), PrsReadAccessResult),
};

// Unlike the conditional form, this list is required: an ACK without octets fails with
// PRS_MISSING.
constexpr PRS_ELEMENT_DESC kReadPropertyMultipleAck[] = {
    Req(App, PrsListOf(PRS_SEQUENCE), PrsReadAccessResult),
};

constexpr PRS_ELEMENT_DESC kReadRangeAck[] = {
    Req(0, PRS_OBJECT_ID_TYPE), Req(1, PRS_PROPERTY_ID), Opt(2, PRS_ARRAY_INDEX),
    Req(3, PRS_BIT_STRING, 3),  Req(4, PRS_UNSIGNED),    Req(5, PRS_ANY),
    Opt(6, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_DESC kEventSummary[] = {
    Req(0, PRS_OBJECT_ID_TYPE),      Req(1, PRS_ENUMERATED, 65536),
    Req(2, PRS_BIT_STRING, 3),       Req(3, PrsListOf(PRS_CHOICE), PrsTimeStamp),
    Req(4, PRS_ENUMERATED, 3),       Req(5, PRS_BIT_STRING, 3),
    Req(6, PrsListOf(PRS_UNSIGNED)),
};
constexpr PRS_ELEMENT_TABLE kEventSummaryTable = Table(kEventSummary);

// The list sits inside the tags 0x0E and 0x0F, which lets the checker tell its end from the
// boolean that follows. An empty list is just these two octets.
constexpr PRS_ELEMENT_DESC kGetEventInformationAck[] = {
    Req(0, PrsListOf(PRS_SEQUENCE), kEventSummaryTable),
    Req(1, PRS_BOOLEAN),
};

// Errors that say which element of the request failed.
constexpr PRS_ELEMENT_DESC kChangeListError[] = {
    Req(0, PRS_SEQUENCE, PrsErrorClassCode),
    Req(1, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_DESC kWritePropertyMultipleError[] = {
    Req(0, PRS_SEQUENCE, PrsErrorClassCode),
    Req(1, PRS_SEQUENCE, PrsObjPropRef),
};

// The raw block has to stay the last entry: PrsCheckRaw takes everything up to the final octet of
// the data and expects the closing tag, 0x3F, there.
constexpr PRS_ELEMENT_DESC kPrivateTransferError[] = {
    Req(0, PRS_SEQUENCE, PrsErrorClassCode),
    Req(1, PRS_UNSIGNED, 2),
    Req(2, PRS_UNSIGNED, 4),
    Opt(3, PRS_RAW),
};

constexpr PRS_ELEMENT_TABLE kAlarmSummaryTable = Table(kAlarmSummary);
constexpr PRS_ELEMENT_TABLE kEnrollmentSummaryTable = Table(kEnrollmentSummary);
constexpr PRS_ELEMENT_TABLE kAtomicReadFileAckTable = Table(kAtomicReadFileAck);
constexpr PRS_ELEMENT_TABLE kAtomicWriteFileAckTable = Table(kAtomicWriteFileAck);
constexpr PRS_ELEMENT_TABLE kCreateObjectAckTable = Table(kCreateObjectAck);
constexpr PRS_ELEMENT_TABLE kReadPropertyAckTable = Table(kReadPropertyAck);
constexpr PRS_ELEMENT_TABLE kReadPropertyConditionalAckTable = Table(kReadPropertyConditionalAck);
constexpr PRS_ELEMENT_TABLE kReadPropertyMultipleAckTable = Table(kReadPropertyMultipleAck);
constexpr PRS_ELEMENT_TABLE kReadRangeAckTable = Table(kReadRangeAck);
constexpr PRS_ELEMENT_TABLE kGetEventInformationAckTable = Table(kGetEventInformationAck);
constexpr PRS_ELEMENT_TABLE kChangeListErrorTable = Table(kChangeListError);
constexpr PRS_ELEMENT_TABLE kWritePropertyMultipleErrorTable = Table(kWritePropertyMultipleError);
constexpr PRS_ELEMENT_TABLE kPrivateTransferErrorTable = Table(kPrivateTransferError);

// Keeps the address of the table, not a copy, so the table must have static storage. The final 0
// is the limit passed on to PrsCheckElement.
constexpr PRS_SERVICE_DESC Answer(uint32_t choice, uint16_t type, const PRS_ELEMENT_TABLE& table) {
    return {choice, type, &table, 0};
}

// Choices 3 and 4 are bare lists without wrapping tags, so they run to the end of the data, and an
// empty block passes as an empty list.
constexpr PRS_SERVICE_DESC kComplexAck[] = {
    Answer(3, PrsListOf(PRS_SEQUENCE), kAlarmSummaryTable),
    Answer(4, PrsListOf(PRS_SEQUENCE), kEnrollmentSummaryTable),
    Answer(6, PRS_SEQUENCE, kAtomicReadFileAckTable),
    Answer(7, PRS_CHOICE, kAtomicWriteFileAckTable),
    Answer(10, PRS_SEQUENCE, kCreateObjectAckTable),
    Answer(12, PRS_SEQUENCE, kReadPropertyAckTable),
    Answer(13, PRS_SEQUENCE, kReadPropertyConditionalAckTable),
    Answer(14, PRS_SEQUENCE, kReadPropertyMultipleAckTable),
    Answer(18, PRS_SEQUENCE, PrsPrivateTransfer),
    Answer(26, PRS_SEQUENCE, kReadRangeAckTable),
    Answer(29, PRS_SEQUENCE, kGetEventInformationAckTable),
};

// The usual error shape, with class and code unwrapped at the top level. The special tables above
// wrap the same pair in context tag 0 and add further fields.
constexpr PRS_SERVICE_DESC Error(uint32_t choice) {
    return Answer(choice, PRS_SEQUENCE, PrsErrorClassCode);
}

constexpr PRS_SERVICE_DESC kError[] = {
    Error(0),
    Error(1),
    Error(2),
    Error(3),
    Error(4),
    Error(5),
    Error(6),
    Error(7),
    Answer(8, PRS_SEQUENCE, kChangeListErrorTable),
    Answer(9, PRS_SEQUENCE, kChangeListErrorTable),
    Answer(10, PRS_SEQUENCE, kChangeListErrorTable),
    Error(11),
    Error(12),
    Error(13),
    Error(14),
    Error(15),
    Answer(16, PRS_SEQUENCE, kWritePropertyMultipleErrorTable),
    Error(17),
    Answer(18, PRS_SEQUENCE, kPrivateTransferErrorTable),
    Error(19),
    Error(20),
    Error(21),
    Error(24),
    Error(25),
    Error(26),
    Error(27),
    Error(28),
    Error(29),
    Error(127), // an Error PDU whose service choice is not a service's own
};

// A service answered by a simple ACK carries nothing to check.
int32_t AcceptAnswer(PRS_CONTEXT*) {
    // The cursor is left where it was, so TestConfServACK passes an empty block and returns
    // PRS_ERROR when octets are present.
    return 0;
}

} // namespace

const PRS_KEYED_TABLE PrsComplexAckTable = {sizeof(kComplexAck) / sizeof(kComplexAck[0]),
                                            kComplexAck, AcceptAnswer};
// Choices without a row, such as 22 and 23, go to PrsUnrecognizedService rather than being
// accepted.
const PRS_KEYED_TABLE PrsErrorTable = {sizeof(kError) / sizeof(kError[0]), kError,
                                       PrsUnrecognizedService};
