// Encoded values as they go into the generated source: the octets and the C
// initialiser text that spells them, line by line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devtplc {

struct Fragment {
    std::string text;            // lines of "0x%02X" items, without the last line end
    std::vector<uint8_t> octets; // what the text spells
    bool open = false;           // the text already ends with a separating comma

    uint32_t size() const { return static_cast<uint32_t>(octets.size()); }
};

// Appends part after what is there: on a new line, with a separating comma
// unless the text already ends with one. An empty part adds nothing.
void Append(Fragment& to, const Fragment& part);

// The fragment with two blanks in front of each of its lines.
Fragment Indented(Fragment f);

// A primitive: the header octets each as "0x%02X, ", the value octets as
// "0x%02X," with the last without comma; ten or more value octets are broken
// into lines of eight, a line end before the first.
Fragment PrimitiveFragment(const std::vector<uint8_t>& header, const std::vector<uint8_t>& value);

// One tag octet on a line of its own; an opening tag ends with its comma.
Fragment OpeningTag(uint8_t tag);
Fragment ClosingTag(uint8_t tag);

// The u32 size in front of a constructed value, little-endian.
Fragment SizePrefix(uint32_t size);

// The u16 element count in front of an array, little-endian.
Fragment ItemCount(uint32_t count);

// "static BYTE <name>[<size>] = {" and the value; a kind ("LIST", "ARRAY", ...)
// marks a constructed value, whose lines start below the declaration.
Fragment Declaration(const std::string& name, const char* kind, const Fragment& body);

} // namespace devtplc
