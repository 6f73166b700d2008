/*
 * Turns a value line of registry text into a value and a value back into such a line. On the way
 * in, parse_value_line takes the name, the '=' and the data in order, and each helper cuts what it
 * has read off the front of one shared view, so the next starts where the last stopped. Failure
 * travels up as a reason text, with "" for success. On the way out, value_text picks the dword,
 * quoted or hex form. Both directions treat string types by dialect, so a line must be read in the
 * dialect it was written in.
 */
#include "reg_syntax.h"

#include "plx_hex_digit.h"
#include "utf16.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace plxreg {
namespace {

// Long hex data wraps onto continuation lines, as registry exports do.
constexpr size_t wrap_column = 76;

// Types whose hex octets are UTF-16LE in version 5 text. Reader and writer both ask here, since a
// type converted on one side only would not read back unchanged.
bool is_string_type(uint32_t type) {
    return type == type_string || type == type_expand_string || type == type_multi_string;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A string value can be written as "text" when it is one NUL-terminated run
// of printable characters.
bool plain_string(const Value& v) {
    // The closing NUL is required because the quoted form leaves it out. A NUL further inside
    // counts as a control character, so such data goes to hex.
    if (v.type != type_string || v.data.empty() || v.data.back() != 0)
        return false;
    return std::none_of(v.data.begin(), v.data.end() - 1,
                        [](uint8_t c) { return c < 0x20 && c != '\t'; });
}

// The width is tested after each comma, so a line may pass the limit slightly. A head of 8
// characters takes 23 octets (8 + 3 * 23 = 77) before the first break; later lines take 25, their
// two leading blanks included.
std::string hex_data(std::string head, const std::vector<uint8_t>& octets) {
    std::string out = std::move(head);
    size_t line_start = 0;
    for (size_t i = 0; i < octets.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", octets[i]);
        out += hex;
        // The last octet gets neither comma nor break: take_octets refuses a list that ends in a
        // comma.
        if (i + 1 == octets.size())
            break;
        out += ',';
        if (out.size() - line_start > wrap_column) {
            out += "\\\n  ";
            line_start = out.size() - 2;
        }
    }
    return out;
}

void skip_blanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

// Leaves s untouched on a mismatch, so callers can try one form after another.
bool take_prefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix)
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

// Reads 1 to max_digits hex digits into number.
bool take_hex_number(std::string_view& s, size_t max_digits, uint32_t& number) {
    // Digits beyond max_digits stay in s for the caller to refuse: "dword:123456789" reads eight,
    // and the 9 is then unexpected text.
    size_t n = 0;
    number = 0;
    while (n < s.size() && n < max_digits && plxhex::DigitValue(s[n]) >= 0)
        number = (number << 4) | static_cast<uint32_t>(plxhex::DigitValue(s[n++]));
    s.remove_prefix(n);
    return n > 0;
}

// Reads a quoted text with its \\ and \" escapes; s starts at the quote.
std::string take_quoted(std::string_view& s, std::string& text) {
    s.remove_prefix(1);
    while (!s.empty() && s.front() != '"') {
        char c = s.front();
        s.remove_prefix(1);
        if (c == '\\') {
            // Only these two escapes exist; "\n" inside quotes is an error, not a line break.
            if (s.empty() || (s.front() != '\\' && s.front() != '"'))
                return "bad escape in quoted text";
            c = s.front();
            s.remove_prefix(1);
        }
        text += c;
    }
    if (s.empty())
        return "quoted text not closed";
    s.remove_prefix(1);
    return "";
}

// Comma-separated octets, blanks allowed around them.
std::string take_octets(std::string_view& s, std::vector<uint8_t>& octets) {
    skip_blanks(s);
    // An empty list is accepted, so "hex:" gives a value without data.
    while (!s.empty()) {
        uint32_t octet;
        if (!take_hex_number(s, 2, octet))
            return "bad hex octet";
        octets.push_back(static_cast<uint8_t>(octet));
        skip_blanks(s);
        if (s.empty())
            break;
        if (s.front() != ',')
            return "octets must be separated by commas";
        s.remove_prefix(1);
        skip_blanks(s);
        if (s.empty())
            return "octet expected after ','";
    }
    return "";
}

std::string take_hex_value(std::string_view& s, Dialect dialect, Value& v) {
    v.type = type_binary;
    if (take_prefix(s, "(")) {
        if (!take_hex_number(s, 8, v.type) || !take_prefix(s, ")"))
            return "bad hex type";
    }
    if (!take_prefix(s, ":"))
        return "':' expected after hex";
    std::vector<uint8_t> octets;
    std::string reason = take_octets(s, octets);
    if (!reason.empty())
        return reason;
    if (!is_string_type(v.type) || dialect == Dialect::regedit4) {
        v.data = std::move(octets);
        return "";
    }
    // UTF-16 units take two octets each, so three octets cannot be a string.
    if (octets.size() % 2 != 0)
        return "odd number of octets in UTF-16 text";
    std::string text = utf16le_to_utf8(octets.data(), octets.size());
    v.data.assign(text.begin(), text.end());
    return "";
}

std::string take_data(std::string_view& s, Dialect dialect, ValueLine& out) {
    Value& v = out.value;
    if (take_prefix(s, "-")) {
        out.erase = true;
        return "";
    }
    if (!s.empty() && s.front() == '"') {
        std::string text;
        std::string reason = take_quoted(s, text);
        v = string_value(std::move(v.name), text);
        return reason;
    }
    if (take_prefix(s, "dword:")) {
        uint32_t number;
        if (!take_hex_number(s, 8, number))
            return "bad dword";
        v = dword_value(std::move(v.name), number);
        return "";
    }
    if (take_prefix(s, "hex"))
        return take_hex_value(s, dialect, v);
    return "unknown value data";
}

} // namespace

bool valid_name(std::string_view name) {
    // Without the cast, octets of non-ASCII UTF-8 would be negative where char is signed and be
    // refused as control characters.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string value_line(const Value& v) {
    return value_text(v, Dialect::version5);
}

std::string value_text(const Value& v, Dialect dialect) {
    std::string head = v.name.empty() ? "@=" : quoted(v.name) + "=";
    // A DWORD of any other length is written as "hex(4):", which keeps its octets as they are.
    if (v.type == type_dword && v.data.size() == 4) {
        uint32_t n = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                     (static_cast<uint32_t>(v.data[3]) << 24);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08" PRIx32, n);
        return head + text;
    }
    if (plain_string(v))
        return head + quoted(std::string_view(reinterpret_cast<const char*>(v.data.data()),
                                              v.data.size() - 1));
    if (v.type == type_binary)
        return hex_data(head + "hex:", v.data);
    char type[24];
    std::snprintf(type, sizeof type, "hex(%" PRIx32 "):", v.type);
    if (!is_string_type(v.type) || dialect == Dialect::regedit4)
        return hex_data(head + type, v.data);
    return hex_data(head + type, utf8_to_utf16le(std::string_view(
                                     reinterpret_cast<const char*>(v.data.data()), v.data.size())));
}

std::string parse_value_line(std::string_view line, Dialect dialect, ValueLine& out) {
    // Clears what an earlier line left in out. After a failure out may be partly filled, so the
    // reason must be checked first.
    out = ValueLine{};
    std::string_view s = line;
    if (take_prefix(s, "@")) {
        out.value.name.clear();
    } else if (!s.empty() && s.front() == '"') {
        std::string reason = take_quoted(s, out.value.name);
        if (!reason.empty())
            return reason;
        if (!valid_name(out.value.name))
            return "control character in value name";
    } else {
        return "not a key or value line";
    }
    skip_blanks(s);
    if (!take_prefix(s, "="))
        return "'=' expected after the value name";
    skip_blanks(s);
    std::string reason = take_data(s, dialect, out);
    if (!reason.empty())
        return reason;
    skip_blanks(s);
    return s.empty() ? "" : "unexpected text after the value";
}

} // namespace plxreg
