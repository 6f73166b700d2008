// The value lines of registry text: "Name"=data, @=data (the default value).
#pragma once

#include "plxregistry.h"

namespace plxreg {

// "Windows Registry Editor Version 5.00" files write the string types in hex
// as UTF-16LE; "REGEDIT4" files write them as single octets.
enum class Dialect { version5, regedit4 };

inline constexpr std::string_view header_v5 = "Windows Registry Editor Version 5.00";
inline constexpr std::string_view header_v4 = "REGEDIT4";

struct ValueLine {
    Value value;
    bool erase = false; // "Name"=-
};

// Parses one value line (continuations already joined). Returns "" when the
// line was taken, else the reason it was not.
std::string parse_value_line(std::string_view line, Dialect dialect, ValueLine& out);

// The registry-text line of a value in that dialect.
std::string value_text(const Value& value, Dialect dialect);

// A name with ASCII letters in lower case: names compare in this form.
std::string folded_name(std::string_view name);

// True when a name can be written in registry text and read back unchanged.
bool valid_name(std::string_view name);

} // namespace plxreg
