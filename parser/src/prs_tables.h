// Descriptor tables of the checker and the helpers that write them.
#pragma once

#include <cstddef>

#include "prs_types.h"

constexpr int32_t App = PRS_APPLICATION;

// A required element; its limit as its type code says.
constexpr PRS_ELEMENT_DESC Req(int32_t tag, uint16_t type, uint32_t limit = 0) {
    return {tag, type, nullptr, limit, 0};
}
constexpr PRS_ELEMENT_DESC Opt(int32_t tag, uint16_t type, uint32_t limit = 0) {
    return {tag, type, nullptr, limit, 1};
}
// A required or optional element described by an element table.
constexpr PRS_ELEMENT_DESC Req(int32_t tag, uint16_t type, const PRS_ELEMENT_TABLE& sub) {
    return {tag, type, &sub, 0, 0};
}
constexpr PRS_ELEMENT_DESC Opt(int32_t tag, uint16_t type, const PRS_ELEMENT_TABLE& sub) {
    return {tag, type, &sub, 0, 1};
}

template <std::size_t N> constexpr PRS_ELEMENT_TABLE Table(const PRS_ELEMENT_DESC (&entries)[N]) {
    return {static_cast<uint32_t>(N), entries};
}

// Productions shared by the service tables and the property table.
extern const PRS_ELEMENT_TABLE PrsDateTime;
extern const PRS_ELEMENT_TABLE PrsTimeStamp;
extern const PRS_ELEMENT_TABLE PrsPropertyValue;
extern const PRS_ELEMENT_TABLE PrsPropRef;
extern const PRS_ELEMENT_TABLE PrsObjPropRef;
extern const PRS_ELEMENT_TABLE PrsDevObjPropRef;
extern const PRS_ELEMENT_TABLE PrsRecipient;
extern const PRS_ELEMENT_TABLE PrsRecipientProcess;
extern const PRS_ELEMENT_TABLE PrsPropertyStates;
extern const PRS_ELEMENT_TABLE PrsNotificationParameters;
extern const PRS_ELEMENT_TABLE PrsErrorClassCode;
extern const PRS_ELEMENT_TABLE PrsReadAccessSpec;
extern const PRS_ELEMENT_TABLE PrsReadAccessResult;
extern const PRS_ELEMENT_TABLE PrsFileData;
extern const PRS_ELEMENT_TABLE PrsPrivateTransfer;

// Productions used only by property values.
extern const PRS_ELEMENT_TABLE PrsDateRange;
extern const PRS_ELEMENT_TABLE PrsCalendarEntry;
extern const PRS_ELEMENT_TABLE PrsSpecialEvent;
extern const PRS_ELEMENT_TABLE PrsDailySchedule;
extern const PRS_ELEMENT_TABLE PrsSetpointReference;
extern const PRS_ELEMENT_TABLE PrsDestination;
extern const PRS_ELEMENT_TABLE PrsAddressBinding;
extern const PRS_ELEMENT_TABLE PrsClientCov;
extern const PRS_ELEMENT_TABLE PrsLogRecord;
extern const PRS_ELEMENT_TABLE PrsActionList;
extern const PRS_ELEMENT_TABLE PrsEventParameter;
extern const PRS_ELEMENT_TABLE PrsEventParameterLegacy;
extern const PRS_ELEMENT_TABLE PrsCovSubscription;
extern const PRS_ELEMENT_TABLE PrsDevObjRef;
extern const PRS_ELEMENT_TABLE PrsAccumulatorRecord;
extern const PRS_ELEMENT_TABLE PrsPrescale;
extern const PRS_ELEMENT_TABLE PrsScale;
extern const PRS_ELEMENT_TABLE PrsPriorityReal;
extern const PRS_ELEMENT_TABLE PrsPriorityBinary;
extern const PRS_ELEMENT_TABLE PrsPriorityUnsigned;

// Fallback of the tables that know every service they accept.
int32_t PrsUnrecognizedService(PRS_CONTEXT* ctx);

// Keyed tables of the entry points.
extern const PRS_KEYED_TABLE PrsConfirmedRequestTable;
extern const PRS_KEYED_TABLE PrsUnconfirmedRequestTable;
extern const PRS_KEYED_TABLE PrsComplexAckTable;
extern const PRS_KEYED_TABLE PrsErrorTable;

// The datatype of every property of every standard object type.
extern const PRS_OBJECT_TYPE_TABLE PrsObjectTypeTable;
// The forms some rows take for an application of version 3.0.
struct PRS_LEGACY_ROW {
    uint32_t objectType;
    PRS_PROPERTY_DESC row;
};
extern const PRS_LEGACY_ROW* const PrsLegacyRows;
extern const uint32_t PrsLegacyRowCount;

// The row of a property of an object type, NULL when the table has none.
// With version 3.0 the legacy rows come first.
const PRS_PROPERTY_DESC* PrsFindPropertyDesc(uint32_t objectType, uint32_t property);

// The first row of an object type and the number of its rows; NULL (and a
// count of 0) for a type the table does not know.
const PRS_PROPERTY_DESC* GetObjectPropertyDescs(uint32_t objectType, uint32_t* count);

// True when the application runs as version 3.0.
bool PrsLegacyVersion();
