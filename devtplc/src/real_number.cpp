/*
 * Checks the spelling of decimal numbers and builds single-precision bits by integer steps, so
 * that the result is truncated and not rounded. Callers test the text first, convert it to long
 * double, and fall back on LargestSingle when SingleBits gives nothing.
 */
#include "real_number.h"

#include <cctype>
#include <cmath>

namespace devtplc {

namespace {

// The largest magnitude a description may give before it is truncated.
constexpr long double kLargest = 3.4028234e38L;

size_t SkipDigits(std::string_view text, size_t pos) {
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos;
}

size_t SkipSign(std::string_view text, size_t pos) {
    return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? pos + 1 : pos;
}

} // namespace

bool IsDecimalNumber(std::string_view text) {
    size_t pos = SkipSign(text, 0);
    const size_t whole = pos;
    pos = SkipDigits(text, pos);
    size_t digits = pos - whole;
    if (pos < text.size() && text[pos] == '.') {
        const size_t fraction = pos + 1;
        pos = SkipDigits(text, fraction);
        digits += pos - fraction;
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "." does not.
    if (digits == 0)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        const size_t exponent = SkipSign(text, pos + 1);
        pos = SkipDigits(text, exponent);
        if (pos == exponent)
            return false;
    }
    return pos == text.size();
}

std::optional<uint32_t> SingleBits(long double value) {
    const uint32_t sign = std::signbit(value) ? 0x80000000u : 0;
    const long double magnitude = std::fabs(value);
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(magnitude <= kLargest))
        return std::nullopt;
    if (magnitude == 0)
        return 0;
    int exponent = 0;
    const long double mantissa = std::frexp(magnitude, &exponent); // [0.5, 1)
    const int biased = exponent - 1 + 127;
    if (biased >= 1) {
        // For -2.5 the mantissa is 0.625 and biased is 128. The fraction A00000 loses its implied
        // top bit, giving C0200000.
        const auto fraction = static_cast<uint32_t>(std::ldexp(mantissa, 24)); // [2^23, 2^24)
        return sign | static_cast<uint32_t>(biased) << 23 | (fraction & 0x7FFFFF);
    }
    // Below 2^-126 the exponent field is 0 and the fraction counts 2^-149 steps.
    const auto fraction = static_cast<uint32_t>(std::ldexp(magnitude, 149));
    // A magnitude that truncates to nothing becomes plain zero, without its sign.
    return fraction == 0 ? 0 : sign | fraction;
}

uint32_t LargestSingle(bool negative) {
    return negative ? 0xFF7FFFFFu : 0x7F7FFFFFu;
}

} // namespace devtplc
