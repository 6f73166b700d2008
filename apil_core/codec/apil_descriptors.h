// The property descriptor table of the API core: for every standard object
// type the properties an object may have and how each value is stored and
// checked. Each library that carries the core has its own copy.
#pragma once

#include "plxtypes.h"

// Flags of a descriptor row.
#define APIL_DESC_ARRAY 0x01u
#define APIL_DESC_LIST 0x02u
#define APIL_DESC_VARIABLE 0x04u
#define APIL_DESC_FIXED_COUNT 0x08u

// Kinds of a property value.
#define APIL_KIND_SINGLE 0u
#define APIL_KIND_ARRAY 1u
#define APIL_KIND_LIST 2u

// Object types 0 to 24 have rows.
#define APIL_OBJECT_TYPES 25u

#pragma pack(push, 1)
typedef struct ApilPropertyDescriptor {
    uint32_t property;
    uint8_t flags;
    uint32_t elementSize; // octets of one stored element, without a u32 length
    uint16_t limit;       // array capacity, bit count or first refused enumeration
    int32_t datatype;     // PELORIX_DATA_TYPE of one element (-2 any primitive)
    uint8_t optional;
} ApilPropertyDescriptor;
#pragma pack(pop)

// The rows of one object type, in the order the standard lists them.
typedef struct ApilObjectDescriptors {
    uint32_t objectType;
    ApilPropertyDescriptor* rows;
    uint32_t count;
} ApilObjectDescriptors;

PLX_BEGIN_C

// Indexed by object type. Rows are writable: a library sets the capacity of
// the Device object's object-list to its own object capacity at start.
extern ApilObjectDescriptors ApilPropertyDescriptorTable[APIL_OBJECT_TYPES];

// Selects the version 3.0 forms of the rows that changed since (called by the
// library's version check; any other version selects the current forms).
void ApilUseDescriptorVersion(uint8_t major, uint8_t minor);

// The row of (object type, property), NULL when the type has none.
const ApilPropertyDescriptor* ApilFindPropertyDescriptor(uint32_t objectType, uint32_t property);

// TRUE when (object type, property) has a row.
BOOLEAN ApilHasPropertyDescriptor(uint32_t objectType, uint32_t property);

// The rows of an object type and their count; NULL and 0 above type 24.
const ApilPropertyDescriptor* ApilObjectTypeDescriptors(uint32_t objectType, uint32_t* count);

// The datatype and value kind (APIL_KIND_*) of a property; FALSE without a
// row.
BOOLEAN ApilDescriptorTypeAndKind(uint32_t objectType, uint32_t property, int32_t* datatype,
                                  uint32_t* kind);

PLX_END_C
