// A property value that owns its bytes: the element buffer and every nested
// part its elements point to (octets, DBCS texts, raw encoded values,
// time-value arrays and the values of time-values, property values and
// action commands, bit-string and property-state lists). Nothing it points
// to lives outside it, so a copy or a written value never leads into freed
// memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "plxaccess.h"

class CPropertyContents : public PELORIX_PROPERTY_CONTENTS {
public:
    // Type -1, no element, 12288 zero bytes.
    CPropertyContents();
    ~CPropertyContents();
    CPropertyContents(const CPropertyContents&) = delete;
    CPropertyContents& operator=(const CPropertyContents&) = delete;

    // Frees the buffer and the nested parts; size 0.
    void Free();
    // Replaces the bytes with size bytes of data (zeros when data is null),
    // taking copies of the nested parts the first ElementsNum elements of
    // Type point to: set Type and ElementsNum first.
    // Returns the bytes copied, 0 when zero-filled.
    uint32_t Assign(uint32_t size, const void* data);
    // Adds size bytes of data (zeros when null) behind the present ones,
    // with copies of their nested parts by Type.
    void Append(uint32_t size, const void* data);
    void CopyFrom(const PELORIX_PROPERTY_CONTENTS& source);
    void CopyTo(CPropertyContents& target) const;

private:
    // Copies the nested parts of at most count elements in size bytes.
    void AdoptNestedParts(std::byte* elements, uint32_t size, uint32_t count);

    std::vector<std::unique_ptr<std::byte[]>> m_nested;
};
