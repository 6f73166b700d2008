// Property values as text.
#include "value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace browse {

namespace {

// The record one element of a fixed-size data type takes; 0 for the others.
size_t element_size(PELORIX_DATA_TYPE type) {
    // ValueText steps through the buffer by these sizes, so they must match the types element_text
    // reads. A type added to one of the two switches needs its case in the other.
    switch (type) {
    case PELORIX_DT_NULL:
        return 0;
    case PELORIX_DT_BOOLEAN:
        return sizeof(BOOLEAN);
    case PELORIX_DT_UNSIGNED:
    case PELORIX_DT_ENUMERATED:
        return sizeof(DWORD);
    case PELORIX_DT_SIGNED:
        return sizeof(int32_t);
    // Both kinds arrive as a double, which is why REAL does not take the size of a float.
    case PELORIX_DT_REAL:
    case PELORIX_DT_DOUBLE:
        return sizeof(double);
    case PELORIX_DT_BIT_STRING:
        return sizeof(PELORIX_BIT_STRING);
    case PELORIX_DT_OBJECT_ID:
        return sizeof(PELORIX_OBJECT_ID);
    case PELORIX_DT_PRI_ARRAY:
        return sizeof(PELORIX_PRI_ARRAY_ITEM);
    default:
        return 0;
    }
}

// Copies the bytes instead of casting the pointer, so the address needs no particular alignment. T
// has to be trivially copyable.
template <typename T> T record_at(const BYTE* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Bit 0 is the most significant bit of the first octet, as on the wire.
std::string bits_text(const PELORIX_BIT_STRING& bits) {
    std::string text;
    const DWORD length = bits.BitCount;
    // A bit count larger than the record's array is cut here, which keeps the loop inside Bits.
    const DWORD count = std::min<DWORD>(length, PELORIX_BIT_STRING_MAX_BITS);
    // Bit 0 is shifted down by 7 within octet 0, and bit 9 by 6 within octet 1; a first octet of
    // 0xA0 begins the text with "101".
    for (DWORD i = 0; i < count; ++i)
        text += (bits.Bits[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return text;
}

// A slot of a priority array: null, or the value commanded at it.
std::string slot_text(const PELORIX_PRI_ARRAY_ITEM& slot) {
    // The tag says which member of the slot's value is valid; a tag without a case shows as "?"
    // and its number.
    switch (slot.Tag) {
    case PELORIX_DT_NULL:
        return "null";
    case PELORIX_DT_REAL:
        return NumberText(slot.Value.Real);
    case PELORIX_DT_UNSIGNED:
        return std::to_string(slot.Value.Unsigned);
    case PELORIX_DT_ENUMERATED:
        return std::to_string(slot.Value.Enum);
    default:
        return "?" + std::to_string(slot.Tag);
    }
}

// The texts of a value one after another, each ended by a NUL.
std::string texts(const PELORIX_PROPERTY_CONTENTS& value) {
    const auto* at = static_cast<const char*>(value.Buffer);
    size_t left = value.BufferSize;
    std::string out;
    // Ends at the element count or at the end of the buffer, whichever comes first, so fewer texts
    // than announced give a shorter list.
    for (WORD i = 0; i < value.ElementsNum && left > 0; ++i) {
        // The search for the NUL is bounded by the bytes left, so a last text without one is still
        // taken up to the buffer's end.
        const size_t n = strnlen(at, left);
        out += (i != 0 ? "," : "") + QuotedText(std::string(at, n));
        // The minimum keeps the unsigned count from wrapping: with 3 bytes left and a text of 3
        // without its NUL, n + 1 is 4 and `left` becomes 0.
        left -= std::min(left, n + 1);
        at += n + 1;
    }
    return out;
}

// Does no bounds check of its own; ValueText has made sure that a whole record lies at `at`.
std::string element_text(PELORIX_DATA_TYPE type, const BYTE* at) {
    switch (type) {
    case PELORIX_DT_BOOLEAN:
        return *at != 0 ? "true" : "false";
    case PELORIX_DT_UNSIGNED:
    case PELORIX_DT_ENUMERATED:
        return std::to_string(record_at<DWORD>(at));
    case PELORIX_DT_SIGNED:
        return std::to_string(record_at<int32_t>(at));
    case PELORIX_DT_REAL:
    case PELORIX_DT_DOUBLE:
        return NumberText(record_at<double>(at));
    case PELORIX_DT_BIT_STRING:
        return bits_text(record_at<PELORIX_BIT_STRING>(at));
    case PELORIX_DT_OBJECT_ID: {
        const auto id = record_at<PELORIX_OBJECT_ID>(at);
        return std::to_string(id.Type) + ":" + std::to_string(id.InstNum);
    }
    case PELORIX_DT_PRI_ARRAY:
        return slot_text(record_at<PELORIX_PRI_ARRAY_ITEM>(at));
    default:
        return "?" + std::to_string(type);
    }
}

} // namespace

std::string NumberText(double value) {
    // Handled before formatting, since the trimming below expects digits. NaN is the one value
    // that differs from itself.
    if (!std::isfinite(value))
        return value != value ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string out = text;
    // Trims the zeros after the fraction and then a bare point: "21.5000" becomes "21.5", and
    // "100.0000" becomes "100." and then "100".
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.')
        out.pop_back();
    // A small negative number rounds to "-0.0000" and is trimmed to "-0"; the sign is dropped so
    // that it reads like zero.
    return out == "-0" ? "0" : out;
}

std::string QuotedText(const std::string& text) {
    static const std::map<char, const char*> kShort = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"},
                                                       {'\f', "\\f"}, {'\n', "\\n"},  {'\r', "\\r"},
                                                       {'\t', "\\t"}};
    std::string out = "\"";
    for (const char c : text) {
        if (const auto s = kShort.find(c); s != kShort.end()) {
            out += s->second;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            // Bytes from 0x80 up, such as those of UTF-8 text, arrive here unchanged; without the
            // unsigned cast in the test above, a signed char would make them look like control
            // characters.
            out += c;
        }
    }
    return out + "\"";
}

std::string ValueText(const PELORIX_PROPERTY_CONTENTS& value) {
    const PELORIX_DATA_TYPE type = value.Type;
    if (type == PELORIX_DT_NULL)
        return "null";
    // Texts vary in length and have no fixed element size, so they leave before the size check.
    if (type == PELORIX_DT_STRING || type == PELORIX_DT_STRING_88591)
        return texts(value);
    const size_t size = element_size(type);
    // Refuses types without a known size and contents that announce more than the buffer holds:
    // three DWORD elements need 12 bytes. The result is then "?" and the type number.
    if (size == 0 || static_cast<size_t>(value.ElementsNum) * size > value.BufferSize)
        return "?" + std::to_string(type);
    std::string out;
    const auto* at = static_cast<const BYTE*>(value.Buffer);
    // Elements are joined by commas without blanks, as in "1,2,3"; an element count of 0 gives an
    // empty text.
    for (WORD i = 0; i < value.ElementsNum; ++i, at += size)
        out += (i != 0 ? "," : "") + element_text(type, at);
    return out;
}

std::string ObjectTypeName(DWORD type) {
    static const std::map<DWORD, const char*> kNames = {{0, "analog-input"},
                                                        {1, "analog-output"},
                                                        {2, "analog-value"},
                                                        {3, "binary-input"},
                                                        {4, "binary-output"},
                                                        {5, "binary-value"},
                                                        {8, "device"},
                                                        {13, "multistate-input"},
                                                        {14, "multistate-output"},
                                                        {15, "notification-class"},
                                                        {19, "multistate-value"}};
    const auto name = kNames.find(type);
    // A type that is not in the table still gets a usable name: 20 gives "type-20".
    return name != kNames.end() ? name->second : "type-" + std::to_string(type);
}

} // namespace browse
