// What the encoding of one property shares between its values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devtplc {

struct RunState {
    // The array index a value of code 0x2001 gave; -1 for the whole array.
    int64_t arrayIndex = -1;
    // The property an Enumerated over the property identifiers named last.
    std::optional<uint32_t> propertyId;
    // The property being encoded, its name as written, and its array's name.
    uint32_t property = 0;
    std::string propertyText;
    std::string arrayName;

    // Starts a property: nothing of the previous one carries over.
    void StartProperty(uint32_t id, const std::string& text, const std::string& name) {
        arrayIndex = -1;
        propertyId.reset();
        property = id;
        propertyText = text;
        arrayName = name;
    }
};

} // namespace devtplc
