// Encodings written in tests as hexadecimal text: "0C 00 00 00 01".
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Pairs up hexadecimal digits into octets wherever the spaces fall, so "0C00" and "0 C 00" both
// give 12, 0; Repeat parses its text through this once, then copies the octets.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> octets;
    std::string digits;
    for (char c : text) {
        if (c == ' ')
            continue;
        digits += c;
        if (digits.size() == 2) {
            octets.push_back(static_cast<uint8_t>(std::strtoul(digits.c_str(), nullptr, 16)));
            digits.clear();
        }
    }
    // A digit without a partner, as in "0C 0", ends the program.
    if (!digits.empty())
        std::abort();
    return octets;
}

// The octets of `text` repeated `count` times.
inline std::vector<uint8_t> Repeat(const std::string& text, size_t count) {
    const std::vector<uint8_t> one = Hex(text);
    std::vector<uint8_t> octets;
    for (size_t i = 0; i < count; ++i)
        octets.insert(octets.end(), one.begin(), one.end());
    return octets;
}

// The first vector is the function's own copy, so Concat(x, x) works.
inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
