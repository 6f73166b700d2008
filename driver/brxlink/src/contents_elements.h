// Elements of a value descriptor, reached only within its buffer and its
// element count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plxclient.h"

namespace brxlink {

// The primitive kinds whose value is one number.
inline bool HasNumber(PELORIX_DATA_TYPE type) {
    switch (type) {
    case PELORIX_DT_BOOLEAN:
    case PELORIX_DT_UNSIGNED:
    case PELORIX_DT_SIGNED:
    case PELORIX_DT_REAL:
    case PELORIX_DT_ENUMERATED:
        return true;
    default:
        return false;
    }
}

// Element i of the descriptor's buffer, or null when the descriptor does not
// hold it.
template <typename T> const T* Element(const PELORIX_PROPERTY_CONTENTS& value, int index) {
    if (index < 0 || value.Buffer == nullptr || index >= value.ElementsNum)
        return nullptr;
    if ((static_cast<size_t>(index) + 1) * sizeof(T) > value.BufferSize)
        return nullptr;
    return static_cast<const T*>(value.Buffer) + index;
}

// Every element the descriptor holds when it holds elements of type.
template <typename T>
std::vector<T> Elements(const PELORIX_PROPERTY_CONTENTS& value, PELORIX_DATA_TYPE type) {
    std::vector<T> out;
    if (value.Type != type)
        return out;
    for (int i = 0; const T* e = Element<T>(value, i); ++i)
        out.push_back(*e);
    return out;
}

} // namespace brxlink
