// The keys by which the text module names the values of a few enumerations:
// each is the property whose values the enumeration holds. The BACnet numbers
// themselves have their names in plxenums.h.
#pragma once

#include <cstdint>

#include "plxenums.h"

namespace brxlink::bacnet {

// The enumerations that a few printers name by a fixed key property: the day
// of week and the month of a date, and the days of a destination's bit string.
inline constexpr uint32_t kKeyDayOfWeek = PLX_PROP_EFFECTIVE_PERIOD;
inline constexpr uint32_t kKeyMonth = PLX_PROP_LOCAL_DATE;
inline constexpr uint32_t kKeyWeekdayBits = PLX_PROP_RECIPIENT_LIST;
inline constexpr uint32_t kKeyBinaryPV = PLX_PROP_PRESENT_VALUE;
inline constexpr uint32_t kKeyPropertyId = PLX_PROP_OBJECT_PROPERTY_REFERENCE;
inline constexpr uint32_t kKeyObjectType = PLX_PROP_OBJECT_TYPE;

} // namespace brxlink::bacnet
