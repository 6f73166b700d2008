// What the configuration functions of the system layer share.
#pragma once

#include <optional>
#include <string>

#include "plxregistry.h"

namespace osa {

// A value path split into the store key that holds the value and the value's
// name.
struct ConfigPath {
    std::string key;
    std::string name;
};

// Splits a value path relative to the configuration key, cutting each name to
// its longest allowed length (and logging each cut).
ConfigPath config_path(const char* path);

// The value at a path, or nothing when it (or the store) cannot be read.
std::optional<plxreg::Value> config_value(const char* path);

// Octets of a string list: every string with its NUL, and the closing NUL.
size_t multi_string_length(const char* list);

// Applies a change to the store; false when the layer is not initialised,
// the change refuses or the store cannot be written.
bool config_change(const std::function<int(plxreg::Tree&)>& change);

} // namespace osa
