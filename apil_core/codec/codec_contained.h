// Values contained in constructed types and service parameters: the value of
// a property between an opening and a closing tag, decoded with the
// property's datatype when the core knows it and held as its encoded octets
// (a PELORIX_RAW_ASN1) otherwise. The body goes to the end of the area.
#pragma once

#include "codec_io.h"

namespace apil {

// The property a contained value belongs to; an object type or property the
// core has no datatype for leaves the value encoded.
struct ValueOwner {
    uint32_t objectType;
    uint32_t property;
    int32_t index;
};

// The octets between opening and closing tag `number` at `in`:
// *inner the offset of the content, *length its length, *used everything
// up to and including the closing tag.
APIL_RV enclosed_extent(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* inner,
                        uint32_t* length, uint32_t* used);

// Measures a contained value: the octets it takes and the octets its body
// needs.
APIL_RV measure_contained(const ValueOwner& owner, const uint8_t* in, uint32_t avail,
                          uint32_t number, uint32_t* used, uint32_t* body);

// Decodes a contained value into the descriptor, its body taken from the end
// of `area`.
APIL_RV decode_contained(const ValueOwner& owner, const uint8_t* in, uint32_t avail,
                         uint32_t number, PELORIX_PROPERTY_CONTENTS* contents, ApilCursor* area);

// Writes the elements of the descriptor between opening and closing tag
// `number`.
APIL_RV encode_contained(const PELORIX_PROPERTY_CONTENTS& contents, uint32_t number, Output& o);

} // namespace apil
