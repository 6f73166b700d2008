// The parts of a value's type code and the codes with a role of their own.
#pragma once

#include <cstdint>

#include "plxenums.h"

namespace devtplc {

// Application tags (ANSI/ASHRAE 135 clause 20.2.1.4) in bits 12-15.
enum class Tag : uint8_t {
    Null = PLX_TAG_NULL,
    Boolean = PLX_TAG_BOOLEAN,
    Unsigned = PLX_TAG_UNSIGNED,
    Integer = PLX_TAG_SIGNED,
    Real = PLX_TAG_REAL,
    Double = PLX_TAG_DOUBLE,
    OctetString = PLX_TAG_OCTET_STRING,
    CharacterString = PLX_TAG_CHARACTER_STRING,
    BitString = PLX_TAG_BIT_STRING,
    Enumerated = PLX_TAG_ENUMERATED,
    Date = PLX_TAG_DATE,
    Time = PLX_TAG_TIME,
    ObjectIdentifier = PLX_TAG_OBJECT_IDENTIFIER,
    Placeholder = 13,
};

// Kinds in bits 8-11.
inline constexpr uint8_t kPrimitive = 0;
inline constexpr uint8_t kRealOrNull = 1;
inline constexpr uint8_t kPrimitiveOrNull = 2;
inline constexpr uint8_t kConstructed = 8;
inline constexpr uint8_t kArrayOrTyped = 12;

inline constexpr uint16_t kSequence = 0x0800;
inline constexpr uint16_t kChoice = 0x1800;
inline constexpr uint16_t kEventParameters = 0x5800;
inline constexpr uint16_t kTypedByProperty = 0x1C00;
inline constexpr uint16_t kRecipientOrNull = 0xF200;
inline constexpr uint16_t kArrayIndex = 0x2001;         // Unsigned that is a property array index
inline constexpr uint16_t kPropertyEnumerated = 0x9001; // Enumerated over the property identifiers
inline constexpr uint16_t kFreeBitString = 0x8001;      // Bit string of free length
inline constexpr uint8_t kListHigh = 0x28;
inline constexpr uint8_t kArrayHigh = 0x0C;

constexpr Tag TagOf(uint16_t code) {
    return static_cast<Tag>(code >> 12);
}
constexpr uint8_t KindOf(uint16_t code) {
    return (code >> 8) & 0x0F;
}
constexpr uint8_t HighOf(uint16_t code) {
    return code >> 8;
}
// The element code of a LIST or ARRAY.
constexpr uint16_t ElementOf(uint16_t code) {
    return static_cast<uint16_t>((code & 0xFF) << 8);
}

} // namespace devtplc
