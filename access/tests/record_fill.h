// Records filled with a pattern, so that a test sees every octet a routine
// wrote or left alone.
#pragma once

#include <cstring>

namespace recordfill {

constexpr unsigned char kFill = 0x5A;

template <typename Rec> Rec filled() {
    Rec rec;
    std::memset(&rec, kFill, sizeof(rec));
    return rec;
}

template <typename Rec> bool unchanged(const Rec& rec) {
    const Rec pattern = filled<Rec>();
    return std::memcmp(&rec, &pattern, sizeof(rec)) == 0;
}

inline unsigned char* octets(void* rec) {
    return static_cast<unsigned char*>(rec);
}

} // namespace recordfill
