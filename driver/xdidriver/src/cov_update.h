// Changed values of the notification queue written to the host tags that
// subscribed to them.
#pragma once

#include <cstdint>
#include <optional>

#include "BacClientTypes.h"

class CTagList;

namespace xdi {

// The host's raw 32-bit value of a tag format: 16-bit formats (0, 1 and the
// digital 6) hold the integer's low 16 bits in bits 16 to 31, 3 the float's
// bits, 4 and 5 the 32-bit integer. NaN gives 0 and values beyond the
// 32-bit range saturate. None for formats without a raw form here.
std::optional<uint32_t> RawValue(uint32_t format, double value);

// One change-of-value record: every matching tag of tags gets the value.
void CovUpdate(const CTagList& tags, const BACnetMessage_value& record);

} // namespace xdi
