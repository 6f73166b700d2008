// Value paths of the configuration readers; internal to plxtools.
#pragma once

#include "util_config.h"

#include <cstdint>
#include <cstdio>

namespace plxtools {

// A value path below the configuration key, built in place.
class CfgPath {
public:
    // Nl\Port_Table\Entry<entry>\<value>; false when it would not fit.
    bool entry(uint32_t entry, const char* value);
    // Nl\Port_Table\Entry<entry>\Bip\Bdt_Entry<index>.
    bool bdt_entry(uint32_t entry, uint32_t index) {
        char value[40];
        std::snprintf(value, sizeof value, "Bip\\Bdt_Entry%u", index);
        return this->entry(entry, value);
    }
    const char* c_str() const { return text_; }

private:
    char text_[160] = {};
};

} // namespace plxtools
