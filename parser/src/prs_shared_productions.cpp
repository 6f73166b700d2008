// Productions that requests, answers and property values share.
#include "prs_tables.h"

namespace {

// Application-tagged elements have no number to tell them apart, so the order of the entries is
// the only thing that places the date before the time.
constexpr PRS_ELEMENT_DESC kDateTime[] = {Req(App, PRS_DATE), Req(App, PRS_TIME)};

// The limit of 2 on the unsigned counts content octets, so values up to 65535 fit. PrsDateTime is
// defined further down, but only its address is taken here, which keeps the array a constant
// expression.
constexpr PRS_ELEMENT_DESC kTimeStamp[] = {
    Req(0, PRS_TIME),
    Req(1, PRS_UNSIGNED, 2),
    Req(2, PRS_SEQUENCE, PrsDateTime),
};

// In 09 55 2E 44 42 28 00 00 2F 39 08 the property is 85, tag 2 wraps a Real, the absent index is
// skipped, and tag 3 carries 8 in its single permitted octet.
constexpr PRS_ELEMENT_DESC kPropertyValue[] = {
    Req(0, PRS_PROPERTY_ID),
    Opt(1, PRS_ARRAY_INDEX),
    Req(2, PRS_ANY),
    Opt(3, PRS_UNSIGNED, 1),
};

constexpr PRS_ELEMENT_DESC kPropRef[] = {Req(0, PRS_PROPERTY_ID), Opt(1, PRS_ARRAY_INDEX)};

constexpr PRS_ELEMENT_DESC kObjPropRef[] = {
    Req(0, PRS_OBJECT_ID),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_REF_INDEX),
};

constexpr PRS_ELEMENT_DESC kDevObjPropRef[] = {
    Req(0, PRS_OBJECT_ID),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_REF_INDEX),
    Opt(3, PRS_OBJECT_ID),
};

// BACnetAddress: network number and MAC address.
constexpr PRS_ELEMENT_DESC kAddress[] = {Req(App, PRS_UNSIGNED, 2), Req(App, PRS_OCTET_STRING_7)};
// Req keeps a pointer to the table it is given, so a nested table must be a named object of static
// lifetime; a temporary Table(...) in its place would leave that pointer dangling.
constexpr PRS_ELEMENT_TABLE kAddressTable = Table(kAddress);

constexpr PRS_ELEMENT_DESC kRecipient[] = {
    Req(0, PRS_OBJECT_ID),
    Req(1, PRS_SEQUENCE, kAddressTable),
};

// Whether a table's entries are alternatives or successive parts is decided where it is used:
// PRS_CHOICE here makes kRecipient's entries alternatives. In 0E 0C 02 00 00 05 0F 19 01, tag 0
// wraps the chosen object identifier and process 1 follows.
constexpr PRS_ELEMENT_DESC kRecipientProcess[] = {
    Req(0, PRS_CHOICE, PrsRecipient),
    Req(1, PRS_UNSIGNED),
};

// An enumerated limit is the first value refused: 2 admits 0 and 1, and 65534 admits up to 65533.
constexpr PRS_ELEMENT_DESC kPropertyStates[] = {
    Req(0, PRS_BOOLEAN),
    Req(1, PRS_ENUMERATED, 2),
    Req(2, PRS_ENUMERATED, 65536),
    Req(3, PRS_ENUMERATED, 2),
    Req(4, PRS_ENUMERATED, 6),
    Req(5, PRS_ENUMERATED, 6),
    Req(6, PRS_ENUMERATED, 65536),
    Req(7, PRS_ENUMERATED, 65536),
    Req(8, PRS_ENUMERATED, 65536),
    Req(9, PRS_ENUMERATED, 65536),
    Req(10, PRS_ENUMERATED, 65534),
    Req(11, PRS_UNSIGNED),
    Req(12, PRS_ENUMERATED, 65536),
    Req(13, PRS_ENUMERATED, 65536),
};

constexpr PRS_ELEMENT_DESC kErrorClassCode[] = {
    Req(App, PRS_ENUMERATED, 65536),
    Req(App, PRS_ENUMERATED, 65536),
};

constexpr PRS_ELEMENT_DESC kReadAccessSpec[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PrsListOf(PRS_SEQUENCE), PrsPropRef),
};

// One result of ReadPropertyMultiple: the value or the error of a property.
constexpr PRS_ELEMENT_DESC kReadResultValue[] = {
    Req(4, PRS_ANY),
    Req(5, PRS_SEQUENCE, PrsErrorClassCode),
};
constexpr PRS_ELEMENT_TABLE kReadResultValueTable = Table(kReadResultValue);

// The choice has no tag of its own, so the next tag, 4 or 5, selects value or error: 29 55 4E ...
// 4F is a value of property 85, 29 4D 5E ... 5F an error for property 77.
constexpr PRS_ELEMENT_DESC kReadResult[] = {
    Req(2, PRS_PROPERTY_ID),
    Opt(3, PRS_ARRAY_INDEX),
    Req(App, PRS_CHOICE, kReadResultValueTable),
};
constexpr PRS_ELEMENT_TABLE kReadResultTable = Table(kReadResult);

constexpr PRS_ELEMENT_DESC kReadAccessResult[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Opt(1, PrsListOf(PRS_SEQUENCE), kReadResultTable),
};

// Stream or record access to a file, as written or as read back.
constexpr PRS_ELEMENT_DESC kStreamData[] = {Req(App, PRS_SIGNED), Req(App, PRS_OCTET_STRING)};
constexpr PRS_ELEMENT_DESC kRecordData[] = {
    Req(App, PRS_SIGNED),
    Req(App, PRS_UNSIGNED),
    Opt(App, PrsListOf(PRS_OCTET_STRING)),
};
constexpr PRS_ELEMENT_TABLE kStreamDataTable = Table(kStreamData);
constexpr PRS_ELEMENT_TABLE kRecordDataTable = Table(kRecordData);
constexpr PRS_ELEMENT_DESC kFileData[] = {
    Req(0, PRS_SEQUENCE, kStreamDataTable),
    Req(1, PRS_SEQUENCE, kRecordDataTable),
};

// PRS_RAW, unlike PRS_ANY, takes octets that need not form valid tags.
constexpr PRS_ELEMENT_DESC kPrivateTransfer[] = {
    Req(0, PRS_UNSIGNED, 2),
    Req(1, PRS_UNSIGNED, 4),
    Opt(2, PRS_RAW),
};

} // namespace

// Table takes each count from its array, so adding an entry needs no change here.
const PRS_ELEMENT_TABLE PrsDateTime = Table(kDateTime);
const PRS_ELEMENT_TABLE PrsTimeStamp = Table(kTimeStamp);
const PRS_ELEMENT_TABLE PrsPropertyValue = Table(kPropertyValue);
const PRS_ELEMENT_TABLE PrsPropRef = Table(kPropRef);
const PRS_ELEMENT_TABLE PrsObjPropRef = Table(kObjPropRef);
const PRS_ELEMENT_TABLE PrsDevObjPropRef = Table(kDevObjPropRef);
const PRS_ELEMENT_TABLE PrsRecipient = Table(kRecipient);
const PRS_ELEMENT_TABLE PrsRecipientProcess = Table(kRecipientProcess);
const PRS_ELEMENT_TABLE PrsPropertyStates = Table(kPropertyStates);
const PRS_ELEMENT_TABLE PrsErrorClassCode = Table(kErrorClassCode);
const PRS_ELEMENT_TABLE PrsReadAccessSpec = Table(kReadAccessSpec);
const PRS_ELEMENT_TABLE PrsReadAccessResult = Table(kReadAccessResult);
const PRS_ELEMENT_TABLE PrsFileData = Table(kFileData);
const PRS_ELEMENT_TABLE PrsPrivateTransfer = Table(kPrivateTransfer);
