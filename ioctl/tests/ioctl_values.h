// The values of a management answer or request read back one by one, and
// their text as the test responder logs them.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "plxcontrol.h"

namespace ioctltest {

// One value of an answer: its kind ('b' Boolean, 'u' Unsigned, 'i' Signed,
// 'e' Enumerated, 's' CharacterString, 'o' OctetString, 't' BitString), its
// number and its octets (with the unused bits of a BitString).
struct Value {
    char kind = 0;
    int64_t number = 0;
    std::string octets;
    uint8_t unused = 0;
    bool operator==(const Value&) const = default;
};

inline Value u(uint32_t n) {
    return {'u', n, "", 0};
}
inline Value e(uint32_t n) {
    return {'e', n, "", 0};
}
inline Value s(const std::string& text) {
    return {'s', 0, text, 0};
}

inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.kind << ":" << v.number << ":\"" << v.octets << "\":" << int{v.unused};
}

// The next value of the answer, whatever its kind; kind 0 when there is none.
inline Value next_value(PELORIX_IOREQ h) {
    Value v;
    DWORD n;
    int32_t i;
    BOOLEAN b;
    DWORD length;
    const char* text;
    const BYTE* data;
    if (PelorixIoGetUnsigned(h, &n))
        return u(n);
    if (PelorixIoGetEnum(h, &n))
        return e(n);
    if (PelorixIoGetSigned(h, &i))
        return {'i', i, "", 0};
    if (PelorixIoGetBoolean(h, &b))
        return {'b', b, "", 0};
    if (PelorixIoGetAsciiStr(h, &length, &text))
        return s(std::string(text, length));
    if (PelorixIoGetOctetStr(h, &length, &data))
        return {'o', 0, std::string(reinterpret_cast<const char*>(data), length), 0};
    BYTE unused;
    if (PelorixIoGetBitStr(h, &length, &unused, &data))
        return {'t', 0, std::string(reinterpret_cast<const char*>(data), length), unused};
    return v;
}

inline std::vector<Value> rest_of_answer(PELORIX_IOREQ h) {
    std::vector<Value> values;
    for (int i = 0; i < 4096; ++i) {
        Value v = next_value(h);
        if (v.kind == 0)
            break;
        values.push_back(v);
    }
    return values;
}

// The values as one line of text: kind, number, octets in hex, unused bits.
inline std::string describe(const std::vector<Value>& values) {
    std::string text;
    for (const Value& v : values) {
        char head[40];
        std::snprintf(head, sizeof head, " %c%lld:", v.kind, static_cast<long long>(v.number));
        text += head;
        for (unsigned char c : v.octets) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            text += hex;
        }
        text += ":" + std::to_string(v.unused);
    }
    return text;
}

} // namespace ioctltest
