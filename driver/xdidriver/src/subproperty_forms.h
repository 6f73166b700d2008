// The sub-property of a tag address: the part of a constructed value the
// tag addresses, as the element selector the client layer takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BacClientTypes.h"

namespace xdi {

enum class SubPropertyFault {
    kNone,
    kWrong,         // "wrong subproperty specified in GAS"
    kWrongCalendar, // the calendar's own text: "wrong subProperty ..."
};

struct SubProperty {
    std::optional<BacElementSelector> selector;
    // A present-value priority tag (PVP): its selector serves reads and
    // writes, while change-of-value matching takes it for any index.
    bool anyIndex = false;
};

// Reads sub (not empty) for the object type and property.
SubPropertyFault ParseSubProperty(uint32_t objectType, uint32_t property, const std::string& sub,
                                  SubProperty* out);

} // namespace xdi
