// A tag's value in the form the client layer reads for the written
// property: a double for reals and time-value entries, 32 bits for unsigned,
// enumerated and 32-bit parts, one byte for booleans, status-flag bits and
// byte parts, 16 bits for years, day numbers and minutes, a text for
// character strings and text parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BacClientTypes.h"
#include "host_value.h"

namespace xdi {

enum class ValueForm { kReal, kWord, kByte, kHalfWord, kText };

ValueForm WriteFormOf(uint32_t objectType, uint32_t property, const BacElementSelector* selector);

// The value converted; what PutBacPropertyValue reads from Data().
class WriteValue {
public:
    // None when a text does not read as a number for a numeric form.
    static std::optional<WriteValue> From(const HostValue& value, ValueForm form);
    const void* Data() const;

private:
    ValueForm form_ = ValueForm::kReal;
    double real_ = 0;
    uint32_t word_ = 0;
    uint16_t halfWord_ = 0;
    uint8_t byte_ = 0;
    std::string text_;
};

} // namespace xdi
