// An enumeration's names as one program writes them: the standard's names
// with that program's own spellings of a few values laid over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace plxnames {

// One value whose name a program writes its own way. The standard's name
// beside the value lets the program check, when it compiles, that each of its
// spellings replaces the name it means to (MatchStandard).
struct NameOverride {
    uint32_t value;
    const char* standard;
    const char* text;
};

struct SpelledNames {
    std::span<const char* const> names;
    std::span<const NameOverride> overrides = {};

    constexpr size_t size() const { return names.size(); }

    // The program's spelling of a value's name where it has one, else the
    // standard's; "" beyond the enumeration.
    constexpr const char* At(uint32_t value) const {
        if (value >= names.size())
            return "";
        for (const NameOverride& o : overrides)
            if (o.value == value)
                return o.text;
        return names[value];
    }

    // Every override names a value of the enumeration by its standard name.
    constexpr bool MatchStandard() const {
        for (const NameOverride& o : overrides)
            if (o.value >= names.size() || std::string_view(names[o.value]) != o.standard)
                return false;
        return true;
    }
};

} // namespace plxnames
