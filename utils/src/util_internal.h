// Helpers shared by the sources of plxtools; not installed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plxtools {

// a * b + c as a u32 when it fits (OSAAlloc takes a u32 size); false on wrap.
inline bool size_fits(uint64_t a, uint64_t b, uint64_t c, uint32_t* out) {
    uint64_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return false;
    uint64_t sum;
    if (__builtin_add_overflow(product, c, &sum) || sum > UINT32_MAX)
        return false;
    *out = static_cast<uint32_t>(sum);
    return true;
}

// n rounded up to a multiple of 8, the alignment of pointers and of every
// scalar the stack keeps in container items.
constexpr uint64_t align_up(uint64_t n) {
    return (n + 7) / 8 * 8;
}

} // namespace plxtools
