// The object database of a local device: property values stored encoded in
// their slots, the access right and the read and write callbacks of each
// property, commandable values and lists. Every function here runs with the
// data mutex held. Failures that the network sees are BACnet errors: the
// result is -71 and the caller's 4-octet error area (may be NULL) has the
// error class in octet 1 and the code in octet 3.
#pragma once

#include <cstdint>

#include "device_table.h"
#include "plxserver.h"

// The callbacks' own results, beside APIL_RV_BACNET_ERROR.
constexpr APIL_RV APIL_RV_NO_VALUE_NOW = -108; // answer nothing now (callback result 3)
constexpr APIL_RV APIL_RV_CALLBACK_ENCODING = -109;
constexpr APIL_RV APIL_RV_TABLE_FULL = -65;           // no free object record (33)
constexpr APIL_RV APIL_RV_PROPERTY_UNSUPPORTED = -77; // not a property of the type (4)
constexpr APIL_RV APIL_RV_VALUE_NO_SPACE = -92;       // value larger than its storage (54)

// Fills octets 1 and 3 of the area and returns -71.
APIL_RV ApilDbError(uint8_t* area, uint8_t error_class, uint8_t code);

// The callbacks of the library (kind 0 read, 1 write), NULL until set.
PelorixPropertyProc& ApilPropertyCallback(uint32_t kind);

// The object type of a valid object record.
uint32_t ApilObjectType(const ApilObjectRecord* object);

// Stores an encoded value without callbacks or access check: index -1 the
// whole value, 0 an array's element count, n element n.
APIL_RV ApilStoreEncodedValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length, uint8_t* area);

// The value an incoming ReadProperty answers with: a read callback attached
// to the property is asked first and what it gives is stored; then the
// stored value (as ApilRetrievePropertyValue).
APIL_RV ApilReadForRequest(ApilObjectRecord* object, uint32_t property, int32_t index, uint8_t* out,
                           uint32_t capacity, uint32_t* length, uint8_t* area);

// A value as the library itself reads it: from an attached read callback,
// without storing it, else the stored value.
APIL_RV ApilReadInternal(ApilObjectRecord* object, uint32_t property, int32_t index, uint8_t* out,
                         uint32_t capacity, uint32_t* length, uint8_t* area);

// value-out-of-range (-71) for a value the object cannot hold: a binary
// point's state other than 0 or 1, a multi-state point's outside 1 to its
// Number_Of_States, an analog point's outside its Min_Pres_Value and
// Max_Pres_Value, written to present-value, relinquish-default or the
// priority-array; else 0. Every write through the callback path checks it.
APIL_RV ApilCheckValueRange(ApilObjectRecord* object, uint32_t property, int32_t index,
                            const uint8_t* value, uint32_t length, uint8_t* area);

// Whether a priority of a write request is one a priority-array has (1 to
// 16). A request with another is refused before it reaches the database.
bool ApilIsWritePriority(int32_t priority);

// Through an attached write callback into the store (not for index 0); the
// value's range checked first.
APIL_RV ApilWriteThroughCallback(ApilObjectRecord* object, uint32_t property, int32_t index,
                                 const uint8_t* value, uint32_t length, uint8_t* area);

// A write from the network (WriteProperty, WritePropertyMultiple and the
// library's own writes): access right when check_access, array sizes,
// commanding through the priority array (priority -1 is 16), status-flags
// kept in line. A failure changes nothing.
APIL_RV ApilWriteProperty(ApilObjectRecord* object, uint32_t property, int32_t index,
                          int32_t priority, const uint8_t* value, uint32_t length,
                          bool check_access, uint8_t* area);

// Commands a value at a priority into the priority array and brings the
// target property to the effective value; a failure changes nothing.
APIL_RV ApilCommandValue(ApilObjectRecord* object, uint32_t property, int32_t index,
                         uint32_t priority_array, uint32_t relinquish_default, int32_t priority,
                         const uint8_t* value, uint32_t length, uint8_t* area);

// Index 0 written: the array grows (new elements take their type's default
// through the write callback) or shrinks; a failure keeps the old size.
APIL_RV ApilWriteArraySize(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                           uint32_t length, uint8_t* area);

// The effective value of a commandable property: the first priority that is
// not NULL, else the relinquish default.
APIL_RV ApilEffectiveValue(ApilObjectRecord* object, uint32_t priority_array,
                           uint32_t relinquish_default, uint8_t* out, uint32_t capacity,
                           uint32_t* length, uint8_t* area);

// After a write or a callback read of event-state, out-of-service or
// reliability: the object's status-flags brought in line with the value.
void ApilFollowStatusFlags(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                           uint32_t length);

// Whether a property may be written over the network.
bool ApilIsPropertyWritable(ApilObjectRecord* object, uint32_t property);

// 0 when the index fits the property, else -71 (invalid-array-index or
// property-is-not-an-array, unknown-property when the object lacks it).
APIL_RV ApilCheckArrayIndex(ApilObjectRecord* object, uint32_t property, int32_t index,
                            uint8_t* area);

// The properties of ReadPropertyMultiple's all (8), optional (80) and
// required (105) present in the object, in the descriptor table's order.
// Stores up to capacity identifiers and the count of all; -50 for another
// selector, -75 for an object type without rows.
APIL_RV ApilListProperties(ApilObjectRecord* object, uint32_t which, uint32_t* out,
                           uint32_t capacity, uint32_t* count);

// AddListElement and RemoveListElement on a list property (index -1) or an
// element of an array of lists. On failure nothing changes and *failed
// holds the number (from 1) of the element that failed, 0 when none did.
APIL_RV ApilAddListElements(ApilObjectRecord* object, uint32_t property, int32_t index,
                            const uint8_t* elements, uint32_t length, uint8_t* area,
                            uint16_t* failed);
APIL_RV ApilRemoveListElements(ApilObjectRecord* object, uint32_t property, int32_t index,
                               const uint8_t* elements, uint32_t length, uint8_t* area,
                               uint16_t* failed);

// Frees an object's slots and storage and marks its record free.
void ApilFreeObject(ApilObjectRecord* object);

// Removes an object and its entry in the Device object's object-list.
bool ApilDestroyObject(ApilObjectRecord* object);
