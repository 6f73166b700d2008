// The names of the values of the enumerations that belong to key properties:
// one row per enumeration, the standard's names in value order with the few
// the driver has always spelt its own way, then its unknown name and, in rows
// with reserved and proprietary ranges, the names of those ranges. The texts
// are kept exactly as the driver has always shown them.
#include "enum_table.h"

#include "bacnet_numbers.h"
#include "plxenums.h"
#include "standard_enum_names.h"

namespace brxlink {

namespace {

using plxnames::NameOverride;
using plxnames::SpelledNames;
using Names = std::span<const char* const>;
using namespace plxnames;

// A date's day of week and month show an unspecified value as "*".
constexpr NameOverride kAnyDay[] = {{0, "", "*"}};
constexpr NameOverride kAnyMonth[] = {{0, "", "*"}};

constexpr NameOverride kOwnPropertyNames[] = {{18, "", "deleted-property-ID-18"}};

constexpr NameOverride kOwnEventTypeNames[] = {{10, "buffer-ready", "buffer-ready-2"}};

// Units the driver has always shown as deleted, and one of its own spelling.
constexpr NameOverride kOwnUnitNames[] = {
    {115, "square-inches", "deleted-unit-115"},
    {116, "square-centimeters", "deleted-unit-116"},
    {117, "btus-per-pound", "deleted-unit-117"},
    {118, "centimeters", "deleted-unit-118"},
    {119, "pounds-mass-per-second", "deleted-unit-119"},
    {120, "delta-degrees-Fahrenheit", "deleted-unit-120"},
    {121, "delta-degrees-Kelvin", "deleted-unit-121"},
    {138, "kilowatt-hours-per-square-foot", "killowatt-hours-per-square-foot"},
};

// The file access methods the driver names: record and stream access.
constexpr uint32_t kFileAccessMethods = 2;

constexpr const char* kDayOfWeekOutside[] = {"unknown-day-of-week"};
constexpr const char* kMonthOutside[] = {"unknown-month"};
constexpr const char* kObjectTypeOutside[] = {"unknown-object", "reserved-object",
                                              "proprietary-object"};
constexpr const char* kPropertyOutside[] = {"unknown-property", "reserved-property",
                                            "proprietary-property"};
constexpr const char* kActionOutside[] = {"unknown-action"};
constexpr const char* kBinaryPVOutside[] = {"unknown-binary-PV"};
constexpr const char* kDeviceStatusOutside[] = {"unknown-device-status", "reserved-device-status",
                                                "proprietary-device-status"};
constexpr const char* kEventStateOutside[] = {"unknown-event-state", "reserved-event-state",
                                              "proprietary-event-state"};
constexpr const char* kEventTransitionBitOutside[] = {"unknown-event-transition-bit"};
constexpr const char* kEventTypeOutside[] = {"unknown-event-type", "reserved-event-type",
                                             "proprietary-event-type"};
constexpr const char* kLimitEnableOutside[] = {"unknown-limit-enable"};
constexpr const char* kNotifyTypeOutside[] = {"unknown-notify-type"};
constexpr const char* kPolarityOutside[] = {"unknown-polarity"};
constexpr const char* kProgramErrorOutside[] = {"unknown-program-error", "reserved-program-error",
                                                "proprietary-program-error"};
constexpr const char* kProgramRequestOutside[] = {"unknown-program-request"};
constexpr const char* kProgramStateOutside[] = {"unknown-program-state"};
constexpr const char* kReliabilityOutside[] = {"unknown-reliability", "reserved-reliability",
                                               "proprietary-reliability"};
constexpr const char* kSegmentationOutside[] = {"unknown-segmentation"};
constexpr const char* kServiceOutside[] = {"unknown-service"};
constexpr const char* kStatusFlagOutside[] = {"unknown-status-flag"};
constexpr const char* kUnitsOutside[] = {"unknown-engineering-units", "reserved-engineering-units",
                                         "proprietary-engineering-units"};
constexpr const char* kFileAccessMethodOutside[] = {"unknown-file-access-method"};
constexpr const char* kLifeSafetyModeOutside[] = {
    "unknown-life-safety-mode", "reserved-life-safety-mode", "proprietary-life-safety-mode"};
constexpr const char* kLifeSafetyOperationOutside[] = {"unknown-life-safety-operation",
                                                       "reserved-life-safety-operation",
                                                       "proprietary-life-safety-operation"};
constexpr const char* kLifeSafetyStateOutside[] = {
    "unknown-life-safety-state", "reserved-life-safety-state", "proprietary-life-safety-state"};
constexpr const char* kMaintenanceOutside[] = {"unknown-maintenance", "reserved-maintenance",
                                               "proprietary-maintenance"};
constexpr const char* kSilencedStateOutside[] = {
    "unknown-silenced-state", "reserved-silenced-state", "proprietary-silenced-state"};
constexpr const char* kAccumulatorStatusOutside[] = {
    "unknown-accumulator-status", "reserved-accumulator-status", "accumulator-status"};
// The one name of every property without an enumeration of its own.
constexpr const char* kFallbackOutside[] = {"enumeration"};

// The days of a destination's valid days, Monday first.
constexpr Names kValidDays = Names(plxnames::kWeekdayNames).subspan(1);

} // namespace

// key, names, names outside the standard, first proprietary value, limit of the proprietary values
constexpr std::array<EnumDescriptor, kEnumRows> kEnumDescriptors = {{
    {bacnet::kKeyDayOfWeek, {kWeekdayNames, kAnyDay}, kDayOfWeekOutside, 0, 0},
    {bacnet::kKeyWeekdayBits, {kValidDays}, kDayOfWeekOutside, 0, 0},
    {bacnet::kKeyMonth, {kMonthNames, kAnyMonth}, kMonthOutside, 0, 0},
    {bacnet::kKeyObjectType, {kObjectTypeNames}, kObjectTypeOutside, 128, 1024},
    {bacnet::kKeyPropertyId,
     {kPropertyIdentifierNames, kOwnPropertyNames},
     kPropertyOutside,
     512,
     4194304},
    {PLX_PROP_ACTION, {kActionNames}, kActionOutside, 0, 0},
    {bacnet::kKeyBinaryPV, {kBinaryPVNames}, kBinaryPVOutside, 0, 0},
    {PLX_PROP_SYSTEM_STATUS, {kDeviceStatusNames}, kDeviceStatusOutside, 64, 65536},
    {PLX_PROP_EVENT_STATE, {kEventStateNames}, kEventStateOutside, 64, 65536},
    {PLX_PROP_EVENT_ENABLE, {kEventTransitionBitNames}, kEventTransitionBitOutside, 0, 0},
    {PLX_PROP_EVENT_TYPE, {kEventTypeNames, kOwnEventTypeNames}, kEventTypeOutside, 64, 65536},
    {PLX_PROP_LIMIT_ENABLE, {kLimitEnableNames}, kLimitEnableOutside, 0, 0},
    {PLX_PROP_NOTIFY_TYPE, {kNotifyTypeNames}, kNotifyTypeOutside, 0, 0},
    {PLX_PROP_POLARITY, {kPolarityNames}, kPolarityOutside, 0, 0},
    {PLX_PROP_REASON_FOR_HALT, {kProgramErrorNames}, kProgramErrorOutside, 64, 65536},
    {PLX_PROP_PROGRAM_CHANGE, {kProgramRequestNames}, kProgramRequestOutside, 0, 0},
    {PLX_PROP_PROGRAM_STATE, {kProgramStateNames}, kProgramStateOutside, 0, 0},
    {PLX_PROP_RELIABILITY, {kReliabilityNames}, kReliabilityOutside, 64, 65536},
    {PLX_PROP_SEGMENTATION_SUPPORTED, {kSegmentationNames}, kSegmentationOutside, 0, 0},
    {PLX_PROP_PROTOCOL_SERVICES_SUPPORTED, {kServicesSupportedNames}, kServiceOutside, 0, 0},
    {PLX_PROP_STATUS_FLAGS, {kStatusFlagNames}, kStatusFlagOutside, 0, 0},
    {PLX_PROP_UNITS, {kEngineeringUnitsNames, kOwnUnitNames}, kUnitsOutside, 256, 65536},
    {PLX_PROP_FILE_ACCESS_METHOD,
     {Names(kFileAccessMethodNames).first(kFileAccessMethods)},
     kFileAccessMethodOutside,
     0,
     0},
    {PLX_PROP_MODE, {kLifeSafetyModeNames}, kLifeSafetyModeOutside, 256, 65536},
    {PLX_PROP_OPERATION_EXPECTED,
     {kLifeSafetyOperationNames},
     kLifeSafetyOperationOutside,
     64,
     65536},
    {PLX_PROP_TRACKING_VALUE, {kLifeSafetyStateNames}, kLifeSafetyStateOutside, 256, 65536},
    {PLX_PROP_MAINTENANCE_REQUIRED, {kMaintenanceNames}, kMaintenanceOutside, 256, 65536},
    {PLX_PROP_SILENCED, {kSilencedStateNames}, kSilencedStateOutside, 64, 65536},
    {PLX_PROP_LOGGING_RECORD, {kAccumulatorStatusNames}, kAccumulatorStatusOutside, 64, 65536},
    {PLX_PROP_ALL, {}, kFallbackOutside, 0, 0},
}};

namespace {

// Each row's own spellings replace the names they mean to, and the row has the
// names outside the standard that its ranges call for.
constexpr bool RowsAreWhole() {
    for (const EnumDescriptor& row : kEnumDescriptors)
        if (!row.names.MatchStandard() || row.outside.size() != (row.firstProprietary >= 1 ? 3 : 1))
            return false;
    return true;
}
static_assert(RowsAreWhole());

} // namespace

} // namespace brxlink
