// Name tables of the BACnet enumerations a device description writes by name:
// a name's value is its position in its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "spelled_names.h"

namespace devtplc {

using NameTable = plxnames::SpelledNames;

// The token as names are compared: letters in lower case, '_' read as '-',
// digits and '-' kept. Any other character makes the token no name at all.
std::optional<std::string> NormaliseName(std::string_view token);

// The position of the first entry that equals the normalised token; none when
// no entry does. The empty entries of the month and weekday tables match nothing.
std::optional<uint32_t> LookupName(const NameTable& table, std::string_view token);

// The entry at a position, "" beyond the table.
const char* NameAt(const NameTable& table, uint32_t value);

extern const NameTable kActionNames;
extern const NameTable kBinaryPVNames;
extern const NameTable kDeviceStatusNames;
extern const NameTable kEngineeringUnitsNames;
extern const NameTable kEventStateNames;
extern const NameTable kEventTypeNames;
extern const NameTable kFileAccessMethodNames;
extern const NameTable kNotifyTypeNames;
extern const NameTable kObjectTypeNames;
extern const NameTable kPolarityNames;
extern const NameTable kProgramErrorNames;
extern const NameTable kProgramRequestNames;
extern const NameTable kProgramStateNames;
extern const NameTable kPropertyIdentifierNames;
extern const NameTable kReliabilityNames;
extern const NameTable kSegmentationNames;
extern const NameTable kErrorClassNames;
extern const NameTable kErrorCodeNames;
extern const NameTable kMonthNames;
extern const NameTable kWeekdayNames;
extern const NameTable kLifeSafetyStateNames;
extern const NameTable kMaintenanceNames;
extern const NameTable kSilencedStateNames;
extern const NameTable kLifeSafetyModeNames;
extern const NameTable kLifeSafetyOperationNames;
extern const NameTable kAccumulatorStatusNames;

} // namespace devtplc
