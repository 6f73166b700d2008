// SHA-256 over a buffer held whole in memory, and the check of a secret
// against the digest a setting keeps of it.
#include "util_digest.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// Computes SHA-256 in one call and compares the result with a digest given as hex text. UtilSha256
// feeds the whole 64-octet blocks to compress straight from the input, then one or two padded
// blocks from a local buffer, with the eight chaining words carrying the state between calls.
// UtilSecretMatchesDigest hashes the secret and checks it against the text octet by octet. No
// state outlives a call.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr size_t kBlock = 64;

// n must lie within 1 to 31, since a shift by 32 is undefined.
uint32_t rotr(uint32_t x, unsigned n) {
    return (x >> n) | (x << (32 - n));
}

// Reads exactly 64 octets and updates h in place, so blocks must be passed in message order.
void compress(std::array<uint32_t, 8>& h, const uint8_t* block) {
    uint32_t w[64];
    // Words are big-endian whatever the host's order. Widening to uint32_t before the shift keeps
    // an octet of 0x80 or more out of the sign bit of an int.
    for (size_t i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    for (size_t i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<uint32_t, 8> v = h;
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t e = v[4];
        const uint32_t a = v[0];
        const uint32_t t1 = v[7] + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) +
                            ((e & v[5]) ^ (~e & v[6])) + kRound[i] + w[i];
        const uint32_t t2 =
            (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]));
        // The right side is built in full from the old v before it is assigned, so the words can
        // shift along without overwriting each other.
        v = {t1 + t2, a, v[1], v[2], v[3] + t1, e, v[5], v[6]};
    }
    // Adding the working words to the old state, instead of replacing it, is what chains this
    // block to those before it.
    for (size_t i = 0; i < 8; ++i)
        h[i] += v[i];
}

} // namespace

void UtilSha256(const void* data, size_t length, uint8_t digest[UTIL_SHA256_SIZE]) {
    std::array<uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* in = static_cast<const uint8_t*>(data);
    // For 150 octets whole is 128, and the last 22 go to the tail.
    size_t whole = length - length % kBlock;
    for (size_t at = 0; at < whole; at += kBlock)
        compress(h, in + at);
    // The last octets, the 0x80 mark and the length in bits fill one or two
    // more blocks.
    uint8_t tail[2 * kBlock] = {};
    const size_t rest = length - whole;
    // Skipping an empty rest also keeps a null data pointer with length 0 away from memcpy.
    if (rest > 0)
        std::memcpy(tail, in + whole, rest);
    tail[rest] = 0x80;
    // The mark takes 1 octet and the length 8: a rest of 55 fills one block exactly, while 56
    // needs a second.
    const size_t blocks = rest + 1 + 8 > kBlock ? 2 : 1;
    // Widened before multiplying, so a 32-bit size_t cannot overflow. The count goes in big-endian
    // at the end of the last block: 3 octets give 24 in the final one.
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    for (size_t i = 0; i < 8; ++i)
        tail[blocks * kBlock - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t b = 0; b < blocks; ++b)
        compress(h, tail + b * kBlock);
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
}

// Wants exactly two hex digits per octet, in either case. A null secret is accepted with length 0
// and hashes as empty input.
BOOLEAN UtilSecretMatchesDigest(const void* secret, size_t length, const char* hex_digest) {
    if (hex_digest == nullptr || (secret == nullptr && length > 0) ||
        std::strlen(hex_digest) != 2 * UTIL_SHA256_SIZE)
        return FALSE;
    uint8_t digest[UTIL_SHA256_SIZE];
    UtilSha256(secret, length, digest);
    // Differences are gathered without an early exit, so the place of the first mismatch does not
    // set the number of rounds.
    unsigned differ = 0;
    for (size_t i = 0; i < UTIL_SHA256_SIZE; ++i) {
        const char* pair = hex_digest + 2 * i;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(pair, pair + 2, value, 16);
        // A half-parsed pair such as "0x" stops after one digit and counts as a difference.
        differ |= static_cast<unsigned>(error != std::errc{} || end != pair + 2);
        differ |= (value ^ digest[i]) & 0xFFu;
    }
    return differ == 0 ? TRUE : FALSE;
}
