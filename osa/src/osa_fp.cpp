// Special floating-point values, judged by their bits alone so that no
// floating-point exception or compiler assumption about NaN can interfere.
#include <cstring>

#include "osa.h"

namespace {

constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kSpecialBits[] = {
    0x7FF0000000000000ull, // positive infinity
    0xFFF0000000000000ull, // negative infinity
    0x7FFFFFFFFFFFFFFFull, // not a number
};

} // namespace

extern "C" PLX_EXPORT int32_t OSAFPClassify(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & kExponentMask) != kExponentMask)
        return 3;
    if ((bits & kFractionMask) != 0)
        return 2;
    return static_cast<int32_t>(bits >> 63);
}

extern "C" PLX_EXPORT BOOLEAN OSAGenerateSpecFPValue(uint32_t kind, double* value) {
    if (value == nullptr || kind >= sizeof kSpecialBits / sizeof kSpecialBits[0])
        return FALSE;
    std::memcpy(value, &kSpecialBits[kind], sizeof *value);
    return TRUE;
}
