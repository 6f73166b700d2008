// Helpers of the codec tests: records as octets, and the three operations
// of a row run on vectors.
#pragma once

#include "apil_codec.h"
#include "hex_bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

using Octets = std::vector<uint8_t>;

// The octets of a record, as a decoder writes it and an encoder reads it.
template <typename T> Octets Rec(const T& record) {
    Octets o(sizeof(T));
    std::memcpy(o.data(), &record, sizeof(T));
    return o;
}

inline const ApilDatatypeOps& Row(int32_t code) {
    const ApilDatatypeOps* row = ApilFindDatatype(code);
    if (row == nullptr)
        std::abort();
    return *row;
}

// Encodes one record with the row; the result code goes to *rv.
inline Octets Encode(int32_t code, const Octets& record, APIL_RV* rv,
                     uint8_t tag = APIL_APPLICATION_TAG) {
    Octets out(4096);
    ApilSource src{record.data(), static_cast<uint32_t>(record.size())};
    uint32_t written = 0;
    *rv = Row(code).encode(&src, out.data(), static_cast<uint32_t>(out.size()), &written, tag);
    out.resize(*rv == APIL_RV_OK ? written : 0);
    return out;
}

// What one decode did: its result, consumed and type, and the destination.
struct Decoded {
    APIL_RV rv = 1;
    uint32_t consumed = 0;
    int32_t type = -100;
    Octets area;
    ApilCursor cursor{};
};

inline Decoded Decode(int32_t code, const Octets& in, uint32_t room) {
    Decoded d;
    d.area.assign(room, 0xAA);
    d.cursor = {d.area.data(), room};
    d.rv = Row(code).decode(in.data(), static_cast<uint32_t>(in.size()), &d.consumed, &d.type,
                            &d.cursor);
    return d;
}

// A test name from a case name: letters and digits, the rest '_'.
inline std::string CaseName(const char* name) {
    std::string n = name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// An encoding a decoder refuses, and with what.
struct Refusal {
    const char* name;
    int32_t code;
    const char* encoded;
    APIL_RV rv;
};

inline void ExpectRefused(std::span<const Refusal> cases, uint32_t room) {
    for (const Refusal& c : cases)
        EXPECT_EQ(Decode(c.code, Hex(c.encoded), room).rv, c.rv) << c.name;
}
