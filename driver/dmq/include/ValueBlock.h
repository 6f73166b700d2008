// Property values in offset form: the elements first, their nested parts
// (octets, DBCS texts, raw encoded values, time-value arrays, the values of
// time-values, property values and action commands, bit-string and
// property-state lists) behind them in the order they are met, and each
// nested pointer written as the part's offset from an origin the caller
// names. Clipboard blocks and property-values files keep values this way, so
// bytes from outside are checked whole before anything is taken from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "PropertyContents.h"

namespace dmq {

// True for the types whose byte layout is known: null, the character strings
// held inline, and every type of a fixed element size.
bool KnownValueLayout(PELORIX_DATA_TYPE type);
// True when elements of type hold pointers to nested parts.
bool ValueHoldsPointers(PELORIX_DATA_TYPE type);

// The value's bytes in offset form, at most limit of them; an offset is
// origin plus the part's position in bytes. False when the layout is not
// known or the value does not fit.
bool FlattenValue(const PELORIX_PROPERTY_CONTENTS& value, size_t limit, uint64_t origin,
                  std::vector<std::byte>& bytes);
// count elements of type from bytes in offset form: every element, offset
// and nested count must lie inside bytes, each part behind the elements and
// the parts met before it. False, with value untouched, when a check fails
// or the layout is not known.
bool UnflattenValue(PELORIX_DATA_TYPE type, uint32_t count, std::span<const std::byte> bytes,
                    uint64_t origin, CPropertyContents& value);

} // namespace dmq
