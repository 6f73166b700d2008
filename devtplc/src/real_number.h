// REAL values of a device description (ANSI/ASHRAE 135 clause 20.2.6: IEEE 754
// single precision).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace devtplc {

// Whether the text is a decimal number: an optional sign, digits with an
// optional decimal point and fraction (one digit at least), an optional
// exponent "e" or "E" with an optional sign and one digit at least.
bool IsDecimalNumber(std::string_view text);

// The single-precision bits of a number: the mantissa truncated toward zero,
// magnitudes below the smallest normal number as subnormals. None beyond the
// largest magnitude the description may give.
std::optional<uint32_t> SingleBits(long double value);

// The bits of the largest finite value of the number's sign.
uint32_t LargestSingle(bool negative);

} // namespace devtplc
