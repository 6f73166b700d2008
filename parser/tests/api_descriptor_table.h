// A property descriptor table built from the shared property rows the way
// the API core builds its own: this file and its source include nothing of
// the checker, which shows that the rows are usable without it.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct ApiPropertyRow {
    uint32_t property;
    uint8_t flags;
    uint32_t elementSize;
    uint16_t limit;
    int32_t datatype;
    uint8_t optional;
};
#pragma pack(pop)

struct ApiObjectRows {
    uint32_t objectType;
    const ApiPropertyRow* rows;
    uint32_t count;
};

// The rows of every standard object type, in table order.
const ApiObjectRows* ApiObjectTypes(uint32_t* count);

// The row of (object type, property), with the version 3.0 forms when legacy
// is set; NULL when there is none.
const ApiPropertyRow* ApiFindRow(uint32_t objectType, uint32_t property, bool legacy);
