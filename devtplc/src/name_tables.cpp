// The enumerations' names as device descriptions write them: the standard's
// names, with the few this compiler has always spelt its own way. Look-ups
// normalise both sides, so names that differ only in capitals need no
// spelling of their own.
#include "name_tables.h"

#include "plxenums.h"
#include "spelled_names.h"
#include "standard_enum_names.h"

namespace devtplc {

namespace {

using plxnames::NameOverride;

// Each row gives a position, the standard's name there and the name used in its place, so position
// 20 reads "btu" instead of "btus". Rows replace names only; the numeric value stays the position.
constexpr NameOverride kOwnUnitNames[] = {
    {20, "btus", "btu"},          {24, "btus-per-pound-dry-air", "btu-per-pound-dry-air"},
    {37, "luxes", "lux"},         {50, "btus-per-hour", "btu-per-hour"},
    {123, "megohms", "megaohms"},
};

// The capitals in a row do no harm, because LookupName normalises entries as well as tokens:
// "reserved_18" and "RESERVED-18" both become "reserved-18".
constexpr NameOverride kOwnPropertyNames[] = {
    {PLX_PROP_ACTIVE_VT_SESSION, "active-vt-sessions", "active-vt-session"},
    {18, "", "RESERVED-18"},
};

} // namespace

// A constexpr object at namespace scope has internal linkage by default. The extern declarations
// in the header, included above, give these tables external linkage, so a new table needs its line
// there too.
constexpr NameTable kActionNames{plxnames::kActionNames};
constexpr NameTable kBinaryPVNames{plxnames::kBinaryPVNames};
constexpr NameTable kDeviceStatusNames{plxnames::kDeviceStatusNames};
constexpr NameTable kEngineeringUnitsNames{plxnames::kEngineeringUnitsNames, kOwnUnitNames};
constexpr NameTable kEventStateNames{plxnames::kEventStateNames};
constexpr NameTable kEventTypeNames{plxnames::kEventTypeNames};
constexpr NameTable kFileAccessMethodNames{plxnames::kFileAccessMethodNames};
constexpr NameTable kNotifyTypeNames{plxnames::kNotifyTypeNames};
constexpr NameTable kObjectTypeNames{plxnames::kObjectTypeNames};
constexpr NameTable kPolarityNames{plxnames::kPolarityNames};
constexpr NameTable kProgramErrorNames{plxnames::kProgramErrorNames};
constexpr NameTable kProgramRequestNames{plxnames::kProgramRequestNames};
constexpr NameTable kProgramStateNames{plxnames::kProgramStateNames};
constexpr NameTable kPropertyIdentifierNames{plxnames::kPropertyIdentifierNames, kOwnPropertyNames};
constexpr NameTable kReliabilityNames{plxnames::kReliabilityNames};
constexpr NameTable kSegmentationNames{plxnames::kSegmentationNames};
constexpr NameTable kErrorClassNames{plxnames::kErrorClassNames};
constexpr NameTable kErrorCodeNames{plxnames::kErrorCodeNames};
constexpr NameTable kMonthNames{plxnames::kMonthNames};
constexpr NameTable kWeekdayNames{plxnames::kWeekdayNames};
constexpr NameTable kLifeSafetyStateNames{plxnames::kLifeSafetyStateNames};
constexpr NameTable kMaintenanceNames{plxnames::kMaintenanceNames};
constexpr NameTable kSilencedStateNames{plxnames::kSilencedStateNames};
constexpr NameTable kLifeSafetyModeNames{plxnames::kLifeSafetyModeNames};
constexpr NameTable kLifeSafetyOperationNames{plxnames::kLifeSafetyOperationNames};
constexpr NameTable kAccumulatorStatusNames{plxnames::kAccumulatorStatusNames};

// Evaluated while compiling, so an override row that fails the check stops the build. Only the two
// tables with overrides need it.
static_assert(kEngineeringUnitsNames.MatchStandard() && kPropertyIdentifierNames.MatchStandard());

// Compares plain character ranges, so the locale has no influence. "Analog_Input" becomes
// "analog-input", while a space or a dot gives no result. An empty token gives an empty string,
// which LookupName has to refuse itself.
std::optional<std::string> NormaliseName(std::string_view token) {
    std::string name;
    for (char c : token) {
        if (c >= 'A' && c <= 'Z')
            name += static_cast<char>(c - 'A' + 'a');
        else if (c == '_')
            name += '-';
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')
            name += c;
        else
            return std::nullopt;
    }
    return name;
}

std::optional<uint32_t> LookupName(const NameTable& table, std::string_view token) {
    const auto wanted = NormaliseName(token);
    // Without the test for empty, an empty token would equal the first empty entry of a table and
    // return its position.
    if (!wanted || wanted->empty())
        return std::nullopt;
    // The scan goes upwards, so the lowest position wins if two entries normalise alike.
    for (uint32_t i = 0; i < table.names.size(); ++i) {
        if (NormaliseName(table.At(i)) == wanted)
            return i;
    }
    return std::nullopt;
}

const char* NameAt(const NameTable& table, uint32_t value) {
    return table.At(value);
}

} // namespace devtplc
