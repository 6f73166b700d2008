// What the compiler knows of each object type: its properties, how each value
// is typed, and the members of the constructed BACnet datatypes.
#pragma once

#include <cstdint>
#include <span>

#include "name_tables.h"

namespace devtplc {

struct Composite;

// How one value is encoded. The type code holds the application tag in bits
// 12-15, the kind in bits 8-11 and, for constructed kinds, the element's code
// shifted right by 8 in bits 0-7 (see type_codes.h).
struct ValueType {
    uint16_t code = 0;
    uint32_t param = 0;
    const NameTable* names = nullptr;   // enumerations and lists or arrays of them
    const Composite* members = nullptr; // SEQUENCE and CHOICE
};

struct PropertyDescriptor {
    uint32_t id;
    ValueType type;
};

// A member of a SEQUENCE or an alternative of a CHOICE.
inline constexpr uint8_t kApplicationTagged = 255;
struct Member {
    uint8_t tag; // context tag, or kApplicationTagged
    ValueType type;
};

struct Composite {
    std::span<const Member> members;
};

struct ObjectTypeEntry {
    uint32_t type;
    std::span<const PropertyDescriptor> properties;
};

// The object types in table order.
std::span<const ObjectTypeEntry> ObjectTypes();

// The first descriptor of the property in the object type's list; null when the
// object type is not in the table or does not list the property.
const PropertyDescriptor* FindPropertyDescriptor(uint32_t objectType, uint32_t propertyId);

// The first member with the context tag; null when there is none.
const Member* FindChoiceMember(const Composite& table, uint32_t tag);

} // namespace devtplc
