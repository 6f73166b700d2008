/*
 * Moves numbers and texts between the driver and the buffer the host passes with a tag, choosing
 * the layout by the tag type. StoreNumber and StoreText fill the buffer, and TakeHostValue turns
 * its content back into a number or a text. Each checks the pointer and the capacity before
 * touching a byte, and numbers are copied with memcpy, so the buffer needs no particular
 * alignment.
 */
#include "host_value.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace xdi {

namespace {

constexpr size_t kHalfWordOffset = 2;
constexpr size_t kWordSize = 4;

// Four bytes are required even for 16-bit types, because their value sits in the last two of them.
bool HoldsWord(const XDI_TAG_IO& io) {
    return io.value != nullptr && io.capacity >= kWordSize;
}

void PutHalfWord(const XDI_TAG_IO& io, uint16_t value) {
    std::memcpy(static_cast<uint8_t*>(io.value) + kHalfWordOffset, &value, sizeof value);
}

uint16_t HalfWord(const XDI_TAG_IO& io) {
    uint16_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(io.value) + kHalfWordOffset, sizeof value);
    return value;
}

} // namespace

int32_t SaturatedInt(double value) {
    if (std::isnan(value))
        return 0;
    // The bounds are tested before the cast, since casting a double outside the int32_t range is
    // undefined: 3e9 gives 2147483647, while -2.7 passes both tests and gives -2.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool StoreNumber(const XDI_TAG_IO& io, double value) {
    if (!HoldsWord(io))
        return false;
    const int32_t integer = SaturatedInt(value);
    switch (io.tagType) {
    case BRX_TYPE_INT16:
    case BRX_TYPE_UINT16:
        PutHalfWord(io, static_cast<uint16_t>(integer));
        return true;
    case BRX_TYPE_DIGITAL:
        PutHalfWord(io, static_cast<uint16_t>(integer & 0xFF));
        return true;
    case BRX_TYPE_FLOAT: {
        // Taken from the double and not from the saturated integer, so fractions survive.
        const float f = static_cast<float>(value);
        std::memcpy(io.value, &f, sizeof f);
        return true;
    }
    case BRX_TYPE_INT32:
    case BRX_TYPE_UINT32:
        std::memcpy(io.value, &integer, sizeof integer);
        return true;
    default:
        return true;
    }
}

bool StoreText(const XDI_TAG_IO& io, const char* text) {
    if (io.value == nullptr || io.capacity == 0)
        return false;
    // One byte is kept back for the terminator: with a capacity of 4, "hello" becomes "hel".
    const size_t length = strnlen(text, io.capacity - 1);
    std::memcpy(io.value, text, length);
    static_cast<char*>(io.value)[length] = '\0';
    return true;
}

std::optional<HostValue> TakeHostValue(const XDI_TAG_IO& io) {
    HostValue v;
    if (io.tagType == BRX_TYPE_TEXT) {
        if (io.value == nullptr || io.capacity == 0)
            return std::nullopt;
        const char* text = static_cast<const char*>(io.value);
        v.isText = true;
        // Bounded by the capacity, so a text without a terminator ends with the buffer.
        v.text.assign(text, strnlen(text, io.capacity));
        return v;
    }
    if (!HoldsWord(io))
        return std::nullopt;
    switch (io.tagType) {
    case BRX_TYPE_INT16:
    case BRX_TYPE_UINT16:
    case BRX_TYPE_DIGITAL:
        v.number = HalfWord(io);
        return v;
    case BRX_TYPE_FLOAT: {
        float f = 0;
        std::memcpy(&f, io.value, sizeof f);
        v.number = f;
        return v;
    }
    case BRX_TYPE_INT32: {
        int32_t i = 0;
        std::memcpy(&i, io.value, sizeof i);
        v.number = i;
        return v;
    }
    case BRX_TYPE_UINT32: {
        uint32_t u = 0;
        std::memcpy(&u, io.value, sizeof u);
        v.number = u;
        return v;
    }
    default:
        return std::nullopt;
    }
}

} // namespace xdi
