/*
 * Builds pieces of generated C source in which text and octets grow side by side, so a declaration
 * takes its array size from the octet count and need not parse the text. Tags, prefixes and
 * primitives start as separate fragments that Append joins, and Declaration puts the array head in
 * front of a finished body. The open flag travels with a piece and tells Append whether a comma is
 * still due.
 */
#include "fragment.h"

#include <cstdio>

namespace devtplc {

namespace {

std::string Hex(uint8_t octet) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", octet);
    return text;
}

Fragment Line(std::string text, std::vector<uint8_t> octets, bool open) {
    return Fragment{std::move(text), std::move(octets), open};
}

} // namespace

void Append(Fragment& to, const Fragment& part) {
    // Returning early also leaves to.open as it was, so the next join still gets the right
    // separator.
    if (part.text.empty())
        return;
    if (!to.text.empty())
        to.text += to.open ? "\n" : ",\n";
    to.text += part.text;
    to.octets.insert(to.octets.end(), part.octets.begin(), part.octets.end());
    to.open = part.open;
}

Fragment Indented(Fragment f) {
    if (f.text.empty())
        return f;
    std::string text = "  ";
    for (char c : f.text) {
        text += c;
        if (c == '\n')
            text += "  ";
    }
    f.text = std::move(text);
    return f;
}

Fragment PrimitiveFragment(const std::vector<uint8_t>& header, const std::vector<uint8_t>& value) {
    Fragment f;
    f.octets = header;
    f.octets.insert(f.octets.end(), value.begin(), value.end());
    if (value.empty()) {
        f.text = Hex(header.front());
        return f;
    }
    for (uint8_t octet : header)
        f.text += Hex(octet) + ", ";
    for (size_t i = 0; i < value.size(); ++i) {
        // Ten octets get a line end before items 0 and 8, giving lines of eight and two; nine stay
        // on the header's line.
        if (value.size() >= 10 && i % 8 == 0)
            f.text += "\n";
        f.text += Hex(value[i]);
        if (i + 1 < value.size())
            f.text += ",";
    }
    return f;
}

Fragment OpeningTag(uint8_t tag) {
    return Line(Hex(tag) + ",", {tag}, true);
}

Fragment ClosingTag(uint8_t tag) {
    return Line(Hex(tag), {tag}, false);
}

Fragment SizePrefix(uint32_t size) {
    std::vector<uint8_t> octets{static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    std::string text;
    for (uint8_t octet : octets)
        text += Hex(octet) + ",";
    return Line(text + " /*unitSize*/", octets, true);
}

Fragment ItemCount(uint32_t count) {
    std::vector<uint8_t> octets{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    return Line(Hex(octets[0]) + "," + Hex(octets[1]) + ", /*itemNumber*/", octets, true);
}

Fragment Declaration(const std::string& name, const char* kind, const Fragment& body) {
    // The octets are copied unchanged, so the size in the brackets is that of the body alone. The
    // closing brace is not written here.
    Fragment f = body;
    std::string head = "static BYTE " + name + "[" + std::to_string(body.size()) + "] = {";
    if (kind == nullptr) {
        f.text = head + body.text;
        return f;
    }
    f.text = head + " /*" + kind + "*/\n" + body.text + "\n";
    return f;
}

} // namespace devtplc
