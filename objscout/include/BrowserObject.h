// One object of a browsed device: its identifier, its name and the property
// identifiers read from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plxaccess.h"

namespace objscout {

inline constexpr uint32_t kUnset = 0xFFFFFFFFu;

class CBrowserObject {
public:
    CBrowserObject() = default;
    explicit CBrowserObject(const PELORIX_OBJECT_ID& id) : type(id.Type), instance(id.InstNum) {}

    PELORIX_OBJECT_ID Id() const { return {type, instance}; }
    bool PropertiesRead() const { return propertiesRead; }
    // Replaces the property list; an empty list still counts as read.
    void SetProperties(std::vector<uint32_t> ids) {
        properties = std::move(ids);
        propertiesRead = true;
    }

    uint32_t type = kUnset;
    uint32_t instance = kUnset;
    std::string name;
    std::vector<uint32_t> properties;

private:
    bool propertiesRead = false;
};

} // namespace objscout
