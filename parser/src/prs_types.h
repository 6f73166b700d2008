// Descriptor records of the checker and the working record of one check.
//
// A descriptor's type code selects its kind in the high byte and refines it
// in the low byte. Primitive kinds carry the application tag number in the
// high nibble of the high byte (0x00 Null to 0xC0 object identifier) and a
// zero low nibble; constructed kinds have a non-zero low nibble.
#pragma once

#include <cstdint>

#include "plxparser.h"

enum : uint16_t {
    PRS_NULL = 0x0000,
    PRS_BOOLEAN = 0x1000,
    PRS_UNSIGNED = 0x2000,         // limit: most content octets (0: up to 4)
    PRS_ARRAY_INDEX = 0x2001,      // stored as the context's array index
    PRS_UNSIGNED_OR_NULL = 0x2002, // a Null octet where the context allows it
    PRS_REF_INDEX = 0x2005,        // an array index inside a reference
    PRS_SIGNED = 0x3000,
    PRS_REAL = 0x4000,
    PRS_REAL_OR_NULL = 0x4002,
    PRS_DOUBLE = 0x5000,
    PRS_OCTET_STRING = 0x6000,
    PRS_OCTET_STRING_3 = 0x6001,   // exactly 3 octets
    PRS_OCTET_STRING_7 = 0x6002,   // at most 7 octets
    PRS_CHARACTER_STRING = 0x7000, // limit: most octets after the set octet
    PRS_BIT_STRING = 0x8000,       // limit: exact number of bits
    PRS_ENUMERATED = 0x9000,       // limit: first value not allowed
    PRS_PROPERTY_ID = 0x9001,      // stored as the context's property
    PRS_ENUMERATED_OR_NULL = 0x9002,
    PRS_OBJECT_TYPE = 0x9003, // stored as the context's object type
    PRS_DATE = 0xA000,
    PRS_TIME = 0xB000,
    PRS_OBJECT_ID = 0xC000,
    PRS_OBJECT_ID_TYPE = 0xC001, // its type stored as the context's object type
    PRS_ANY = 0x0400,            // any tagged content up to the closing tag
    PRS_SEQUENCE = 0x0800,
    PRS_CHOICE = 0x1800,
    PRS_SEQUENCE_OF = 0x2800,       // low byte: element kind's high byte
    PRS_RAW = 0x4800,               // any octets up to the wrapping closing tag
    PRS_PROPERTY_VALUE_OF = 0x0C00, // low byte: element kind's high byte
    PRS_ANY_PRIMITIVE = 0x3C00,
};

// A list of elements of the kind given by its type code.
constexpr uint16_t PrsListOf(uint16_t element) {
    return PRS_SEQUENCE_OF | (element >> 8);
}
// A value of an array property whose elements are of the kind given.
constexpr uint16_t PrsArrayOf(uint16_t element) {
    return PRS_PROPERTY_VALUE_OF | (element >> 8);
}
// The element kind of a list or array-of type code.
constexpr uint16_t PrsElementType(uint16_t type) {
    return static_cast<uint16_t>(type << 8);
}
// Whether a type code is a primitive kind (its kind's low nibble is zero).
constexpr bool PrsIsPrimitive(uint16_t type) {
    return ((type >> 8) & 0x0F) == 0;
}

// The context tag of an application-tagged element.
constexpr int32_t PRS_APPLICATION = -1;

// Where an element stands in a run: the first element of a list fixes the
// character set the later ones must carry.
enum PrsRunPosition : uint32_t { PRS_SINGLE = 1, PRS_RUN_FIRST = 2, PRS_RUN_NEXT = 3 };

// Failure kinds, turned into a reject reason or an error by the mode.
enum PrsFailure : uint32_t {
    PRS_BAD_TAG = 0,
    PRS_WRONG_TYPE = 1,
    PRS_MISSING = 2,
    PRS_UNKNOWN_SERVICE = 3,
    PRS_CHARACTER_SET = 4,
    PRS_OUT_OF_RANGE = 5,
    PRS_UNDEFINED_VALUE = 6,
    PRS_BAD_OBJECT_TYPE = 7,
    PRS_BAD_PROPERTY = 8,
};

enum PrsMode : uint32_t { PRS_MODE_REQUEST = 1, PRS_MODE_ANSWER = 2, PRS_MODE_VALUE = 3 };

struct PRS_ELEMENT_TABLE;

#pragma pack(push, 1)

struct PRS_ELEMENT_DESC {
    int32_t tag; // context tag, or PRS_APPLICATION
    uint16_t type;
    const PRS_ELEMENT_TABLE* sub;
    uint32_t limit;
    uint8_t optional;
};
static_assert(sizeof(PRS_ELEMENT_DESC) == 11 + sizeof(void*));

struct PRS_ELEMENT_TABLE {
    uint32_t count;
    const PRS_ELEMENT_DESC* entries;
};
static_assert(sizeof(PRS_ELEMENT_TABLE) == 4 + sizeof(void*));

// An entry of a keyed table: a service choice, or a property identifier.
struct PRS_SERVICE_DESC {
    uint32_t key;
    uint16_t type;
    const PRS_ELEMENT_TABLE* sub;
    uint32_t limit;
};
static_assert(sizeof(PRS_SERVICE_DESC) == 10 + sizeof(void*));

struct PRS_CONTEXT;
using PrsFallback = int32_t (*)(PRS_CONTEXT* ctx);

struct PRS_KEYED_TABLE {
    uint32_t count;
    const PRS_SERVICE_DESC* entries;
    PrsFallback fallback; // result when no entry has the key
};
static_assert(sizeof(PRS_KEYED_TABLE) == 4 + 2 * sizeof(void*));

// The datatype of one property of one object type.
struct PRS_PROPERTY_DESC {
    uint32_t property;
    uint16_t type;
    const PRS_ELEMENT_TABLE* sub;
    uint32_t limit;
};
static_assert(sizeof(PRS_PROPERTY_DESC) == 10 + sizeof(void*));

struct PRS_PROPERTY_LIST {
    uint32_t count;
    const PRS_PROPERTY_DESC* rows;
};

struct PRS_OBJECT_TYPE_ENTRY {
    uint32_t objectType;
    const PRS_PROPERTY_LIST* properties;
};

struct PRS_OBJECT_TYPE_TABLE {
    uint32_t count;
    const PRS_OBJECT_TYPE_ENTRY* types;
};

#pragma pack(pop)

// The working record of one check. The cursor only moves forward and never
// past the end: remaining is what is left of the caller's octets.
struct PRS_CONTEXT {
    uint32_t objectType;
    uint32_t property;
    int32_t arrayIndex;
    const uint8_t* data;
    uint32_t remaining;
    uint8_t* area; // reason/error area; NULL: nothing is written
    uint8_t nullAllowed;
    uint32_t mode;
    uint32_t characterSet; // set of the first character string of a run
    uint32_t depth;        // opening tags entered and not yet closed
};

// Most opening tags one check enters at once; deeper input is refused
// before it can exhaust the stack.
constexpr uint32_t PRS_MAX_DEPTH = 64;
// Most elements of one list, array or run of tagged values.
constexpr uint32_t PRS_MAX_RUN = 65534;
