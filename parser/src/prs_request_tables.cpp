// Parameters of the confirmed and unconfirmed requests, by service choice.
#include "prs_engine.h"
#include "prs_tables.h"

namespace {

// Maps each confirmed and unconfirmed service choice to the parameters its request must carry.
// Rows stand in the order of the parameters; Table() wraps them, Service() ties the table to a
// choice number, and two keyed tables export the result with a handler for unknown choices. What a
// limit means depends on the datatype: the most octets for Unsigned, an exclusive upper value for
// Enumerated, and the most text octets for a character string.
constexpr PRS_ELEMENT_DESC kAcknowledgeAlarm[] = {
    Req(0, PRS_UNSIGNED),          Req(1, PRS_OBJECT_ID_TYPE),
    Req(2, PRS_ENUMERATED, 65536), Req(3, PRS_CHOICE, PrsTimeStamp),
    Req(4, PRS_CHARACTER_STRING),  Req(5, PRS_CHOICE, PrsTimeStamp),
};

// Tag 1 leaves the stored object type alone, while tag 2 sets it, so the type of the object at tag
// 2 is in the context when the list of values is read.
constexpr PRS_ELEMENT_DESC kCovNotification[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_OBJECT_ID),
    Req(2, PRS_OBJECT_ID_TYPE),
    Req(3, PRS_UNSIGNED),
    Req(4, PrsListOf(PRS_SEQUENCE), PrsPropertyValue),
};

// The limit of 65536 admits 0 to 65535 and reports larger values as out of range; the limit of 3
// at tag 8 admits 0 to 2 and reports others as undefined, because limits below 1024 mark closed
// enumerations.
constexpr PRS_ELEMENT_DESC kEventNotification[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_OBJECT_ID),
    Req(2, PRS_OBJECT_ID_TYPE),
    Req(3, PRS_CHOICE, PrsTimeStamp),
    Req(4, PRS_UNSIGNED),
    Req(5, PRS_UNSIGNED, 1),
    Req(6, PRS_ENUMERATED, 65536),
    Opt(7, PRS_CHARACTER_STRING),
    Req(8, PRS_ENUMERATED, 3),
    Opt(9, PRS_BOOLEAN),
    Opt(10, PRS_ENUMERATED, 65536),
    Opt(11, PRS_ENUMERATED, 65536),
    Opt(12, PRS_CHOICE, PrsNotificationParameters),
};

// The limits bound the size to one octet each; the order of the two values is not checked by these
// rows.
constexpr PRS_ELEMENT_DESC kPriorityFilter[] = {Req(0, PRS_UNSIGNED, 1), Req(1, PRS_UNSIGNED, 1)};
constexpr PRS_ELEMENT_TABLE kPriorityFilterTable = Table(kPriorityFilter);

constexpr PRS_ELEMENT_DESC kGetEnrollmentSummary[] = {
    Req(0, PRS_ENUMERATED, 3),
    Opt(1, PRS_SEQUENCE, PrsRecipientProcess),
    Opt(2, PRS_ENUMERATED, 5),
    Opt(3, PRS_ENUMERATED, 65536),
    Opt(4, PRS_SEQUENCE, kPriorityFilterTable),
    Opt(5, PRS_UNSIGNED),
};

// A request that ends after tag 1 passes; in BACnet this form cancels a subscription.
constexpr PRS_ELEMENT_DESC kSubscribeCov[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_OBJECT_ID_TYPE),
    Opt(2, PRS_BOOLEAN),
    Opt(3, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_DESC kFileRange[] = {Req(App, PRS_SIGNED), Req(App, PRS_UNSIGNED)};
constexpr PRS_ELEMENT_TABLE kFileRangeTable = Table(kFileRange);
// Both access methods have the same layout, a signed start and an unsigned count, so they share
// one table and only the tag tells them apart.
constexpr PRS_ELEMENT_DESC kReadFileAccess[] = {
    Req(0, PRS_SEQUENCE, kFileRangeTable),
    Req(1, PRS_SEQUENCE, kFileRangeTable),
};
constexpr PRS_ELEMENT_TABLE kReadFileAccessTable = Table(kReadFileAccess);

constexpr PRS_ELEMENT_DESC kAtomicReadFile[] = {
    Req(App, PRS_OBJECT_ID_TYPE),
    Req(App, PRS_CHOICE, kReadFileAccessTable),
};

constexpr PRS_ELEMENT_DESC kAtomicWriteFile[] = {
    Req(App, PRS_OBJECT_ID_TYPE),
    Req(App, PRS_CHOICE, PrsFileData),
};

// Serves both list services, choices 8 and 9, so a change here affects the two of them.
constexpr PRS_ELEMENT_DESC kListElement[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_ARRAY_INDEX),
    Req(3, PRS_ANY),
};

// Either alternative stores an object type in the context, so the initial values that follow can
// be read against it. An identifier gives its top 10 bits: 0x02000005 >> 22 is 8.
constexpr PRS_ELEMENT_DESC kObjectSpecifier[] = {
    Req(0, PRS_OBJECT_TYPE),
    Req(1, PRS_OBJECT_ID_TYPE),
};
constexpr PRS_ELEMENT_TABLE kObjectSpecifierTable = Table(kObjectSpecifier);

constexpr PRS_ELEMENT_DESC kCreateObject[] = {
    Req(0, PRS_CHOICE, kObjectSpecifierTable),
    Opt(1, PrsListOf(PRS_SEQUENCE), PrsPropertyValue),
};

constexpr PRS_ELEMENT_DESC kObjectIdentifier[] = {Req(App, PRS_OBJECT_ID_TYPE)};

constexpr PRS_ELEMENT_DESC kReadProperty[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_ARRAY_INDEX),
};

// These rows store a property and an array index but no object type, since a criterion names no
// object. The relation at tag 2 may be 0 to 5.
constexpr PRS_ELEMENT_DESC kSelectionCriterion[] = {
    Req(0, PRS_PROPERTY_ID),
    Opt(1, PRS_ARRAY_INDEX),
    Req(2, PRS_ENUMERATED, 6),
    Req(3, PRS_ANY),
};
constexpr PRS_ELEMENT_TABLE kSelectionCriterionTable = Table(kSelectionCriterion);

constexpr PRS_ELEMENT_DESC kObjectSelection[] = {
    Req(0, PRS_ENUMERATED, 3),
    Opt(1, PrsListOf(PRS_SEQUENCE), kSelectionCriterionTable),
};
constexpr PRS_ELEMENT_TABLE kObjectSelectionTable = Table(kObjectSelection);

constexpr PRS_ELEMENT_DESC kReadPropertyConditional[] = {
    Req(0, PRS_SEQUENCE, kObjectSelectionTable),
    Opt(1, PrsListOf(PRS_SEQUENCE), PrsPropRef),
};

// The list is the whole request and has no context tag around it.
constexpr PRS_ELEMENT_DESC kReadPropertyMultiple[] = {
    Req(App, PrsListOf(PRS_SEQUENCE), PrsReadAccessSpec),
};

// The value at tag 3 is read after the object type, property and index are stored, so these rows
// must keep their order. The limit at tag 4 is one octet, not a range of priorities.
constexpr PRS_ELEMENT_DESC kWriteProperty[] = {
    Req(0, PRS_OBJECT_ID_TYPE), Req(1, PRS_PROPERTY_ID), Opt(2, PRS_ARRAY_INDEX), Req(3, PRS_ANY),
    Opt(4, PRS_UNSIGNED, 1),
};

constexpr PRS_ELEMENT_DESC kWriteAccessSpec[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PrsListOf(PRS_SEQUENCE), PrsPropertyValue),
};
constexpr PRS_ELEMENT_TABLE kWriteAccessSpecTable = Table(kWriteAccessSpec);

constexpr PRS_ELEMENT_DESC kWritePropertyMultiple[] = {
    Req(App, PrsListOf(PRS_SEQUENCE), kWriteAccessSpecTable),
};

// The password limit leaves out the leading character set octet: 161 content octets pass and 162
// do not. It counts octets rather than characters, so UCS-2 text reaches it at 80 code units.
constexpr PRS_ELEMENT_DESC kDeviceCommunicationControl[] = {
    Opt(0, PRS_UNSIGNED, 2),
    Req(1, PRS_ENUMERATED, 3),
    Opt(2, PRS_CHARACTER_STRING, 160),
};

constexpr PRS_ELEMENT_DESC kMessageClass[] = {Req(0, PRS_UNSIGNED), Req(1, PRS_CHARACTER_STRING)};
constexpr PRS_ELEMENT_TABLE kMessageClassTable = Table(kMessageClass);

// The sender at tag 0 is checked for its length only, and its object type is not stored.
constexpr PRS_ELEMENT_DESC kTextMessage[] = {
    Req(0, PRS_OBJECT_ID),
    Opt(1, PRS_CHOICE, kMessageClassTable),
    Req(2, PRS_ENUMERATED, 2),
    Req(3, PRS_CHARACTER_STRING),
};

// The states 0 to 6 pass; 7 and above are undefined values.
constexpr PRS_ELEMENT_DESC kReinitializeDevice[] = {
    Req(0, PRS_ENUMERATED, 7),
    Opt(1, PRS_CHARACTER_STRING, 160),
};

// The count is signed, unlike the one for file access, so that it can also give a direction.
constexpr PRS_ELEMENT_DESC kRangeByPosition[] = {Req(App, PRS_UNSIGNED), Req(App, PRS_SIGNED)};
constexpr PRS_ELEMENT_DESC kRangeByTime[] = {
    Req(App, PRS_SEQUENCE, PrsDateTime),
    Req(App, PRS_SIGNED),
};
constexpr PRS_ELEMENT_DESC kRangeByTimeSpan[] = {
    Req(App, PRS_SEQUENCE, PrsDateTime),
    Req(App, PRS_SEQUENCE, PrsDateTime),
};
constexpr PRS_ELEMENT_TABLE kRangeByPositionTable = Table(kRangeByPosition);
constexpr PRS_ELEMENT_TABLE kRangeByTimeTable = Table(kRangeByTime);
constexpr PRS_ELEMENT_TABLE kRangeByTimeSpanTable = Table(kRangeByTimeSpan);

// Tags 3 and 6 share the layout by position, and tags 4 and 7 the one by time. Numbering starts at
// 3 because tags 0 to 2 belong to the request around it.
constexpr PRS_ELEMENT_DESC kRange[] = {
    Req(3, PRS_SEQUENCE, kRangeByPositionTable), Req(4, PRS_SEQUENCE, kRangeByTimeTable),
    Req(5, PRS_SEQUENCE, kRangeByTimeSpanTable), Req(6, PRS_SEQUENCE, kRangeByPositionTable),
    Req(7, PRS_SEQUENCE, kRangeByTimeTable),
};
constexpr PRS_ELEMENT_TABLE kRangeTable = Table(kRange);

// The range has no tag of its own, so its alternatives follow directly. Their tags differ from 2,
// which keeps an absent array index distinct from a range.
constexpr PRS_ELEMENT_DESC kReadRange[] = {
    Req(0, PRS_OBJECT_ID_TYPE),
    Req(1, PRS_PROPERTY_ID),
    Opt(2, PRS_ARRAY_INDEX),
    Opt(App, PRS_CHOICE, kRangeTable),
};

constexpr PRS_ELEMENT_DESC kLifeSafetyOperation[] = {
    Req(0, PRS_UNSIGNED),
    Req(1, PRS_CHARACTER_STRING),
    Req(2, PRS_ENUMERATED, 65536),
    Opt(3, PRS_OBJECT_ID_TYPE),
};

// The property comes inside a nested reference at tag 4, after the object identifier has set the
// object type.
constexpr PRS_ELEMENT_DESC kSubscribeCovProperty[] = {
    Req(0, PRS_UNSIGNED), Req(1, PRS_OBJECT_ID_TYPE),       Opt(2, PRS_BOOLEAN),
    Opt(3, PRS_UNSIGNED), Req(4, PRS_SEQUENCE, PrsPropRef), Opt(5, PRS_REAL),
};

// The only parameter is optional, so an empty request passes.
constexpr PRS_ELEMENT_DESC kGetEventInformation[] = {Opt(0, PRS_OBJECT_ID_TYPE)};

// All parameters are application-tagged, so position alone tells the two Unsigned values apart.
// The enumeration between them admits 0 to 3.
constexpr PRS_ELEMENT_DESC kIAm[] = {
    Req(App, PRS_OBJECT_ID_TYPE),
    Req(App, PRS_UNSIGNED),
    Req(App, PRS_ENUMERATED, 4),
    Req(App, PRS_UNSIGNED),
};

constexpr PRS_ELEMENT_DESC kIHave[] = {
    Req(App, PRS_OBJECT_ID),
    Req(App, PRS_OBJECT_ID_TYPE),
    Req(App, PRS_CHARACTER_STRING),
};

constexpr PRS_ELEMENT_DESC kTimeSynchronization[] = {Req(App, PRS_SEQUENCE, PrsDateTime)};

// Both ends of the range are required once it is present, each in at most four octets.
constexpr PRS_ELEMENT_DESC kDeviceRange[] = {Req(0, PRS_UNSIGNED, 4), Req(1, PRS_UNSIGNED, 4)};
constexpr PRS_ELEMENT_TABLE kDeviceRangeTable = Table(kDeviceRange);

constexpr PRS_ELEMENT_DESC kObjectToFind[] = {
    Req(2, PRS_OBJECT_ID_TYPE),
    Req(3, PRS_CHARACTER_STRING),
};
constexpr PRS_ELEMENT_TABLE kObjectToFindTable = Table(kObjectToFind);

// Neither parameter has a tag of its own. The range starts with tag 0 and the object with tag 2 or
// 3, so the next tag shows whether the optional range is there.
constexpr PRS_ELEMENT_DESC kWhoHas[] = {
    Opt(App, PRS_SEQUENCE, kDeviceRangeTable),
    Req(App, PRS_CHOICE, kObjectToFindTable),
};

// Each end is optional by itself here, so these rows accept one without the other, unlike the
// range in kWhoHas.
constexpr PRS_ELEMENT_DESC kWhoIs[] = {Opt(0, PRS_UNSIGNED, 4), Opt(1, PRS_UNSIGNED, 4)};

// For a service without parameters, such as confirmed choice 3.
constexpr PRS_ELEMENT_TABLE kEmptyTable = {0, nullptr};

// Stores the address of the table, not a copy, so the argument must have static storage; the
// constexpr service arrays would not compile otherwise.
constexpr PRS_SERVICE_DESC Service(uint32_t choice, const PRS_ELEMENT_TABLE& table) {
    return {choice, PRS_SEQUENCE, &table, 0};
}

constexpr PRS_ELEMENT_TABLE kAcknowledgeAlarmTable = Table(kAcknowledgeAlarm);
constexpr PRS_ELEMENT_TABLE kCovNotificationTable = Table(kCovNotification);
constexpr PRS_ELEMENT_TABLE kEventNotificationTable = Table(kEventNotification);
constexpr PRS_ELEMENT_TABLE kGetEnrollmentSummaryTable = Table(kGetEnrollmentSummary);
constexpr PRS_ELEMENT_TABLE kSubscribeCovTable = Table(kSubscribeCov);
constexpr PRS_ELEMENT_TABLE kAtomicReadFileTable = Table(kAtomicReadFile);
constexpr PRS_ELEMENT_TABLE kAtomicWriteFileTable = Table(kAtomicWriteFile);
constexpr PRS_ELEMENT_TABLE kListElementTable = Table(kListElement);
constexpr PRS_ELEMENT_TABLE kCreateObjectTable = Table(kCreateObject);
constexpr PRS_ELEMENT_TABLE kObjectIdentifierTable = Table(kObjectIdentifier);
constexpr PRS_ELEMENT_TABLE kReadPropertyTable = Table(kReadProperty);
constexpr PRS_ELEMENT_TABLE kReadPropertyConditionalTable = Table(kReadPropertyConditional);
constexpr PRS_ELEMENT_TABLE kReadPropertyMultipleTable = Table(kReadPropertyMultiple);
constexpr PRS_ELEMENT_TABLE kWritePropertyTable = Table(kWriteProperty);
constexpr PRS_ELEMENT_TABLE kWritePropertyMultipleTable = Table(kWritePropertyMultiple);
constexpr PRS_ELEMENT_TABLE kDeviceCommunicationControlTable = Table(kDeviceCommunicationControl);
constexpr PRS_ELEMENT_TABLE kTextMessageTable = Table(kTextMessage);
constexpr PRS_ELEMENT_TABLE kReinitializeDeviceTable = Table(kReinitializeDevice);
constexpr PRS_ELEMENT_TABLE kReadRangeTable = Table(kReadRange);
constexpr PRS_ELEMENT_TABLE kLifeSafetyOperationTable = Table(kLifeSafetyOperation);
constexpr PRS_ELEMENT_TABLE kSubscribeCovPropertyTable = Table(kSubscribeCovProperty);
constexpr PRS_ELEMENT_TABLE kGetEventInformationTable = Table(kGetEventInformation);
constexpr PRS_ELEMENT_TABLE kIAmTable = Table(kIAm);
constexpr PRS_ELEMENT_TABLE kIHaveTable = Table(kIHave);
constexpr PRS_ELEMENT_TABLE kTimeSynchronizationTable = Table(kTimeSynchronization);
constexpr PRS_ELEMENT_TABLE kWhoHasTable = Table(kWhoHas);
constexpr PRS_ELEMENT_TABLE kWhoIsTable = Table(kWhoIs);

// No row exists for choices 21 to 25, so position and choice differ after 20: choice 26 is at
// index 21. A row must therefore be found by its choice, not by index.
constexpr PRS_SERVICE_DESC kConfirmed[] = {
    Service(0, kAcknowledgeAlarmTable),
    Service(1, kCovNotificationTable),
    Service(2, kEventNotificationTable),
    Service(3, kEmptyTable),
    Service(4, kGetEnrollmentSummaryTable),
    Service(5, kSubscribeCovTable),
    Service(6, kAtomicReadFileTable),
    Service(7, kAtomicWriteFileTable),
    Service(8, kListElementTable),
    Service(9, kListElementTable),
    Service(10, kCreateObjectTable),
    Service(11, kObjectIdentifierTable),
    Service(12, kReadPropertyTable),
    Service(13, kReadPropertyConditionalTable),
    Service(14, kReadPropertyMultipleTable),
    Service(15, kWritePropertyTable),
    Service(16, kWritePropertyMultipleTable),
    Service(17, kDeviceCommunicationControlTable),
    Service(18, PrsPrivateTransfer),
    Service(19, kTextMessageTable),
    Service(20, kReinitializeDeviceTable),
    Service(26, kReadRangeTable),
    Service(27, kLifeSafetyOperationTable),
    Service(28, kSubscribeCovPropertyTable),
    Service(29, kGetEventInformationTable),
};

// Choice numbers are separate from the confirmed ones, though tables are shared:
// kCovNotificationTable is choice 2 here and choice 1 above. Choices 6 and 9 take the same date
// and time.
constexpr PRS_SERVICE_DESC kUnconfirmed[] = {
    Service(0, kIAmTable),
    Service(1, kIHaveTable),
    Service(2, kCovNotificationTable),
    Service(3, kEventNotificationTable),
    Service(4, PrsPrivateTransfer),
    Service(5, kTextMessageTable),
    Service(6, kTimeSynchronizationTable),
    Service(7, kWhoHasTable),
    Service(8, kWhoIsTable),
    Service(9, kTimeSynchronizationTable),
};

} // namespace

// Both keyed tables carry this function as their last member, so an unknown choice gets the same
// error in either.
int32_t PrsUnrecognizedService(PRS_CONTEXT* ctx) {
    return PrsFail(ctx, PRS_UNKNOWN_SERVICE);
}

// The count comes from the array itself, so a new service needs only its row.
const PRS_KEYED_TABLE PrsConfirmedRequestTable = {sizeof(kConfirmed) / sizeof(kConfirmed[0]),
                                                  kConfirmed, PrsUnrecognizedService};
const PRS_KEYED_TABLE PrsUnconfirmedRequestTable = {sizeof(kUnconfirmed) / sizeof(kUnconfirmed[0]),
                                                    kUnconfirmed, PrsUnrecognizedService};
