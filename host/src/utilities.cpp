// Small text utilities of the host: wildcard match, CRC-32, bracketed names.
#include <cstring>

#include "brx_host.h"

namespace {

// The reflected polynomial of CRC-32 (IEEE 802.3).
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

} // namespace

extern "C" {

// Iterative match that remembers the last '*' and retries it one character
// further on a mismatch, so no input makes it recurse or run exponentially.
int32_t match(const char* mask, const char* text) {
    if (mask == nullptr || text == nullptr)
        return 0;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*mask == '*') {
            star = mask++;
            resume = text;
        } else if (*mask == '?' || (*mask != '\0' && *mask == *text)) {
            ++mask;
            ++text;
        } else if (star != nullptr) {
            mask = star + 1;
            text = ++resume;
        } else {
            return 0;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == '\0' ? 1 : 0;
}

uint32_t GetCRC32(const void* data, uint32_t length) {
    if (data == nullptr)
        return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < length; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (kCrcPolynomial & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

int32_t LstEStr2Str(const char* line, char* out, uint32_t size) {
    if (line == nullptr || out == nullptr || size == 0)
        return -1;
    const char* open = std::strchr(line, '<');
    const char* close = open != nullptr ? std::strchr(open + 1, '>') : nullptr;
    if (close == nullptr)
        return -1;
    size_t n = static_cast<size_t>(close - open - 1);
    if (n + 1 > size)
        return -1;
    std::memcpy(out, open + 1, n);
    out[n] = '\0';
    return static_cast<int32_t>(n);
}

} // extern "C"
