// Reads one primitive value from the tokens and encodes it (ANSI/ASHRAE 135
// clause 20.2: application or context tag, then the value octets).
#pragma once

#include "descriptor_tables.h"
#include "fragment.h"
#include "run_state.h"
#include "token_reader.h"

namespace devtplc {

// Where a primitive is written.
struct Placement {
    bool declare = false; // the top-level value of a property
    bool reserve = false; // an element of a top-level array
    int contextTag = -1;  // context tag number, -1 for the application tag

    bool fixedArea() const { return declare || reserve; }
};

// Encodes the primitive of the type's tag that starts at the current token;
// its last token stays current. Reports errors and returns false.
bool EncodePrimitive(TokenReader& tokens, RunState& run, const ValueType& type,
                     const Placement& where, Fragment& out);

// NULL in place of a value of kind 1 or 2; in a fixed area, kind 2 keeps room
// behind it for the value that may replace it.
Fragment EncodeNull(const ValueType& type, const Placement& where);

// The object type of the object identifier whose four octets start at "at".
uint32_t ObjectTypeAt(const std::vector<uint8_t>& octets, size_t at);

// The object type of an encoded object identifier (its last four octets).
inline uint32_t ObjectTypeOf(const Fragment& identifier) {
    return ObjectTypeAt(identifier.octets, identifier.octets.size() - 4);
}

} // namespace devtplc
