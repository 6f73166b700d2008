// The names of each enumeration in the order of their values (ANSI/ASHRAE 135
// clause 21). Entries keep the standard's spelling; look-ups normalise both
// sides, so an entry written with capitals matches its lower-case input.
#include "name_tables.h"

namespace devtplc {

namespace {

// BACnetAction
constexpr const char* kActionNamesText[] = {
    "direct",
    "reverse",
};

// BACnetBinaryPV
constexpr const char* kBinaryPVNamesText[] = {
    "inactive",
    "active",
};

// BACnetDeviceStatus
constexpr const char* kDeviceStatusNamesText[] = {
    "operational",          "operational-read-only", "download-required",
    "download-in-progress", "non-operational",       "backup-in-progress",
};

// BACnetEngineeringUnits
constexpr const char* kEngineeringUnitsNamesText[] = {
    "square-meters",
    "square-feet",
    "milliamperes",
    "amperes",
    "ohms",
    "volts",
    "kilovolts",
    "megavolts",
    "volt-amperes",
    "kilovolt-amperes",
    "megavolt-amperes",
    "volt-amperes-reactive",
    "kilovolt-amperes-reactive",
    "megavolt-amperes-reactive",
    "degrees-phase",
    "power-factor",
    "joules",
    "kilojoules",
    "watt-hours",
    "kilowatt-hours",
    "btu",
    "therms",
    "ton-hours",
    "joules-per-kilogram-dry-air",
    "btu-per-pound-dry-air",
    "cycles-per-hour",
    "cycles-per-minute",
    "hertz",
    "grams-of-water-per-kilogram-dry-air",
    "percent-relative-humidity",
    "millimeters",
    "meters",
    "inches",
    "feet",
    "watts-per-square-foot",
    "watts-per-square-meter",
    "lumens",
    "lux",
    "foot-candles",
    "kilograms",
    "pounds-mass",
    "tons",
    "kilograms-per-second",
    "kilograms-per-minute",
    "kilograms-per-hour",
    "pounds-mass-per-minute",
    "pounds-mass-per-hour",
    "watts",
    "kilowatts",
    "megawatts",
    "btu-per-hour",
    "horsepower",
    "tons-refrigeration",
    "pascals",
    "kilopascals",
    "bars",
    "pounds-force-per-square-inch",
    "centimeters-of-water",
    "inches-of-water",
    "millimeters-of-mercury",
    "centimeters-of-mercury",
    "inches-of-mercury",
    "degrees-celsius",
    "degrees-kelvin",
    "degrees-fahrenheit",
    "degree-days-celsius",
    "degree-days-fahrenheit",
    "years",
    "months",
    "weeks",
    "days",
    "hours",
    "minutes",
    "seconds",
    "meters-per-second",
    "kilometers-per-hour",
    "feet-per-second",
    "feet-per-minute",
    "miles-per-hour",
    "cubic-feet",
    "cubic-meters",
    "imperial-gallons",
    "liters",
    "us-gallons",
    "cubic-feet-per-minute",
    "cubic-meters-per-second",
    "imperial-gallons-per-minute",
    "liters-per-second",
    "liters-per-minute",
    "us-gallons-per-minute",
    "degrees-angular",
    "degrees-celsius-per-hour",
    "degrees-celsius-per-minute",
    "degrees-fahrenheit-per-hour",
    "degrees-fahrenheit-per-minute",
    "no-units",
    "parts-per-million",
    "parts-per-billion",
    "percent",
    "percent-per-second",
    "per-minute",
    "per-second",
    "psi-per-degree-Fahrenheit",
    "radians",
    "revolutions-per-minute",
    "currency-1",
    "currency-2",
    "currency-3",
    "currency-4",
    "currency-5",
    "currency-6",
    "currency-7",
    "currency-8",
    "currency-9",
    "currency-10",
    "square-inches",
    "square-centimeters",
    "btus-per-pound",
    "centimeters",
    "pounds-mass-per-second",
    "delta-degrees-Fahrenheit",
    "delta-degrees-kelvin",
    "kilohms",
    "megaohms",
    "millivolts",
    "kilojoules-per-kilogram",
    "megajoules",
    "joules-per-degree-kelvin",
    "joules-per-kilogram-degree-kelvin",
    "kilohertz",
    "megahertz",
    "per-hour",
    "milliwatts",
    "hectopascals",
    "millibars",
    "cubic-meters-per-hour",
    "liters-per-hour",
    "kilowatt-hours-per-square-meter",
    "kilowatt-hours-per-square-foot",
    "megajoules-per-square-meter",
    "megajoules-per-square-foot",
    "watts-per-square-meter-degree-kelvin",
    "cubic-feet-per-second",
    "percent-obscuration-per-foot",
    "percent-obscuration-per-meter",
    "milliohms",
    "megawatt-hours",
    "kilo-btus",
    "mega-btus",
    "kilojoules-per-kilogram-dry-air",
    "megajoules-per-kilogram-dry-air",
    "kilojoules-per-degree-kelvin",
    "megajoules-per-degree-kelvin",
    "newton",
    "grams-per-second",
    "grams-per-minute",
    "tons-per-hour",
    "kilo-btus-per-hour",
    "hundredths-seconds",
    "milliseconds",
    "newton-meters",
    "millimeters-per-second",
    "millimeters-per-minute",
    "meters-per-minute",
    "meters-per-hour",
    "cubic-meters-per-minute",
};

// BACnetEventState
constexpr const char* kEventStateNamesText[] = {
    "normal", "fault", "offnormal", "high-limit", "low-limit", "life-safety-alarm",
};

// BACnetEventType
constexpr const char* kEventTypeNamesText[] = {
    "change-of-bitstring",   "change-of-state", "change-of-value",    "command-failure",
    "floating-limit",        "out-of-range",    "complex-event-type", "buffer-ready",
    "change-of-life-safety", "extended",        "buffer-ready",       "unsigned-range",
};

// BACnetFileAccessMethod
constexpr const char* kFileAccessMethodNamesText[] = {
    "record-access",
    "stream-access",
    "record-and-stream-access",
};

// BACnetNotifyType
constexpr const char* kNotifyTypeNamesText[] = {
    "alarm",
    "event",
    "ack-notification",
};

// BACnetObjectType
constexpr const char* kObjectTypeNamesText[] = {
    "analog-input",
    "analog-output",
    "analog-value",
    "binary-input",
    "binary-output",
    "binary-value",
    "calendar",
    "command",
    "device",
    "event-enrollment",
    "file",
    "group",
    "loop",
    "multistate-input",
    "multistate-output",
    "notification-class",
    "program",
    "schedule",
    "averaging",
    "multistate-value",
    "trend-log",
    "life-safety-point",
    "life-safety-zone",
    "accumulator",
    "pulse-converter",
};

// BACnetPolarity
constexpr const char* kPolarityNamesText[] = {
    "normal",
    "reverse",
};

// BACnetProgramError
constexpr const char* kProgramErrorNamesText[] = {
    "normal", "load-failed", "internal", "program", "other",
};

// BACnetProgramRequest
constexpr const char* kProgramRequestNamesText[] = {
    "ready", "load", "run", "halt", "restart", "unload",
};

// BACnetProgramState
constexpr const char* kProgramStateNamesText[] = {
    "idle", "loading", "running", "waiting", "halted", "unloading",
};

// BACnetPropertyIdentifier
constexpr const char* kPropertyIdentifierNamesText[] = {
    "acked-transitions",
    "ack-required",
    "action",
    "action-text",
    "active-text",
    "active-vt-session",
    "alarm-value",
    "alarm-values",
    "all",
    "all-writes-successful",
    "apdu-segment-timeout",
    "apdu-timeout",
    "application-software-version",
    "archive",
    "bias",
    "change-of-state-count",
    "change-of-state-time",
    "notification-class",
    "RESERVED-18",
    "controlled-variable-reference",
    "controlled-variable-units",
    "controlled-variable-value",
    "cov-increment",
    "date-list",
    "daylight-savings-status",
    "deadband",
    "derivative-constant",
    "derivative-constant-units",
    "description",
    "description-of-halt",
    "device-address-binding",
    "device-type",
    "effective-period",
    "elapsed-active-time",
    "error-limit",
    "event-enable",
    "event-state",
    "event-type",
    "exception-schedule",
    "fault-values",
    "feedback-value",
    "file-access-method",
    "file-size",
    "file-type",
    "firmware-revision",
    "high-limit",
    "inactive-text",
    "in-process",
    "instance-of",
    "integral-constant",
    "integral-constant-units",
    "issue-confirmed-notifications",
    "limit-enable",
    "list-of-group-members",
    "list-of-object-property-references",
    "list-of-session-keys",
    "local-date",
    "local-time",
    "location",
    "low-limit",
    "manipulated-variable-reference",
    "maximum-output",
    "max-apdu-length-accepted",
    "max-info-frames",
    "max-master",
    "max-pres-value",
    "minimum-off-time",
    "minimum-on-time",
    "minimum-output",
    "min-pres-value",
    "model-name",
    "modification-date",
    "notify-type",
    "number-of-apdu-retries",
    "number-of-states",
    "object-identifier",
    "object-list",
    "object-name",
    "object-property-reference",
    "object-type",
    "optional",
    "out-of-service",
    "output-units",
    "event-parameters",
    "polarity",
    "present-value",
    "priority",
    "priority-array",
    "priority-for-writing",
    "process-identifier",
    "program-change",
    "program-location",
    "program-state",
    "proportional-constant",
    "proportional-constant-units",
    "protocol-conformance-class",
    "protocol-object-types-supported",
    "protocol-services-supported",
    "protocol-version",
    "read-only",
    "reason-for-halt",
    "recipient",
    "recipient-list",
    "reliability",
    "relinquish-default",
    "required",
    "resolution",
    "segmentation-supported",
    "setpoint",
    "setpoint-reference",
    "state-text",
    "status-flags",
    "system-status",
    "time-delay",
    "time-of-active-time-reset",
    "time-of-state-count-reset",
    "time-synchronization-recipients",
    "units",
    "update-interval",
    "utc-offset",
    "vendor-identifier",
    "vendor-name",
    "vt-classes-supported",
    "weekly-schedule",
    "attempted-samples",
    "average-value",
    "buffer-size",
    "client-cov-increment",
    "cov-resubscription-interval",
    "current-notify-time",
    "event-time-stamps",
    "log-buffer",
    "log-device-object-property",
    "log-enable",
    "log-interval",
    "maximum-value",
    "minimum-value",
    "notification-threshold",
    "previous-notify-time",
    "protocol-revision",
    "records-since-notification",
    "record-count",
    "start-time",
    "stop-time",
    "stop-when-full",
    "total-record-count",
    "valid-samples",
    "window-interval",
    "window-samples",
    "maximum-value-timestamp",
    "minimum-value-timestamp",
    "variance-value",
    "active-cov-subscriptions",
    "backup-failure-timeout",
    "configuration-files",
    "database-revision",
    "direct-reading",
    "last-restore-time",
    "maintenance-required",
    "member-of",
    "mode",
    "operation-expected",
    "setting",
    "silenced",
    "tracking-value",
    "zone-members",
    "life-safety-alarm-values",
    "max-segments-accepted",
    "profile-name",
    "auto-slave-discovery",
    "manual-slave-address-binding",
    "slave-address-binding",
    "slave-proxy-enable",
    "last-notify-record",
    "schedule-default",
    "accepted-modes",
    "adjust-value",
    "count",
    "count-before-change",
    "count-change-time",
    "cov-period",
    "input-reference",
    "limit-monitoring-interval",
    "logging-object",
    "logging-record",
    "prescale",
    "pulse-rate",
    "scale",
    "scale-factor",
    "update-time",
    "value-before-change",
    "value-set",
    "value-change-time",
};

// BACnetReliability
constexpr const char* kReliabilityNamesText[] = {
    "no-fault-detected", "no-sensor",         "over-range",          "under-range",
    "open-loop",         "shorted-loop",      "no-output",           "unreliable-other",
    "process-error",     "multi-state-fault", "configuration-error",
};

// BACnetSegmentation
constexpr const char* kSegmentationNamesText[] = {
    "segmented-both",
    "segmented-transmit",
    "segmented-receive",
    "no-segmentation",
};

// error class
constexpr const char* kErrorClassNamesText[] = {
    "device", "object", "property", "resources", "security", "services", "vt",
};

// error code
constexpr const char* kErrorCodeNamesText[] = {
    "other",
    "authentication-failed",
    "configuration-in-progress",
    "device-busy",
    "dynamic-creation-not-support",
    "file-access-denied",
    "incompatible-security-levels",
    "inconsistent-parameters",
    "inconsistent-selection-criterion",
    "invalid-data-type",
    "invalid-file-access-method",
    "invalid-file-start-position",
    "invalid-operator-name",
    "invalid-parameter-data-type",
    "invalid-time-stamp",
    "key-generation-error",
    "missing-required-parameter",
    "no-objects-of-specified-type",
    "no-space-for-object",
    "no-space-to-add-list-element",
    "no-space-to-write-property",
    "no-VT-sessions-available",
    "property-is-not-a-list",
    "object-deletion-not-permitted",
    "object-identifier-already-exists",
    "operational-problem",
    "password-failure",
    "read-access-denied",
    "security-not-supported",
    "service-request-denied",
    "timeout",
    "unknown-object",
    "unknown-property",
    "RESERVED-ERROR-CODE-33",
    "unknown-VT-class",
    "unknown-VT-session",
    "unsupported-object-type",
    "value-out-of-range",
    "VT-session-already-closed",
    "VT-session-termination-failure",
    "write-access-denied",
    "character-set-not-supported",
    "invalid-array-index",
    "cov-subscription-failed",
    "not-cov-property",
    "optional-functionality-not-supported",
    "invalid-configuration-data",
    "datatype-not-supported",
    "duplicate-name",
    "duplicate-object-id",
    "property-is-not-an-array",
};

// months
constexpr const char* kMonthNamesText[] = {
    "",       "january",   "february", "march",    "april",    "may",        "june",        "july",
    "august", "september", "october",  "november", "december", "odd-months", "even-months",
};

// weekdays
constexpr const char* kWeekdayNamesText[] = {
    "", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday",
};

// BACnetLifeSafetyState
constexpr const char* kLifeSafetyStateNamesText[] = {
    "quiet",
    "pre-alarm",
    "alarm",
    "fault",
    "fault-pre-alarm",
    "fault-alarm",
    "not-ready",
    "active",
    "tamper",
    "test-alarm",
    "test-active",
    "test-fault",
    "test-fault-alarm",
    "holdup",
    "duress",
    "tamper-alarm",
    "abnormal",
    "emergency-power",
    "delayed",
    "blocked",
    "local-alarm",
    "general-alarm",
    "supervisory",
    "test-supervisory",
};

// BACnetMaintenance
constexpr const char* kMaintenanceNamesText[] = {
    "none",
    "periodic-test",
    "need-service-operational",
    "need-service-inoperative",
};

// BACnetSilencedState
constexpr const char* kSilencedStateNamesText[] = {
    "unsilenced",
    "audible-silenced",
    "visible-silenced",
    "all-silenced",
};

// BACnetLifeSafetyMode
constexpr const char* kLifeSafetyModeNamesText[] = {
    "off",          "on",
    "test",         "manned",
    "unmanned",     "armed",
    "disarmed",     "prearmed",
    "slow",         "fast",
    "disconnected", "enabled",
    "disabled",     "automatic-release-disabled",
    "default",
};

// BACnetLifeSafetyOperation
constexpr const char* kLifeSafetyOperationNamesText[] = {
    "none", "silence", "silence-audible", "silence-visual", "reset", "reset-alarm", "reset-fault",
};

// accumulator status
constexpr const char* kAccumulatorStatusNamesText[] = {
    "normal", "starting", "recovered", "abnormal", "failed",
};

} // namespace

const NameTable kActionNames{kActionNamesText};
const NameTable kBinaryPVNames{kBinaryPVNamesText};
const NameTable kDeviceStatusNames{kDeviceStatusNamesText};
const NameTable kEngineeringUnitsNames{kEngineeringUnitsNamesText};
const NameTable kEventStateNames{kEventStateNamesText};
const NameTable kEventTypeNames{kEventTypeNamesText};
const NameTable kFileAccessMethodNames{kFileAccessMethodNamesText};
const NameTable kNotifyTypeNames{kNotifyTypeNamesText};
const NameTable kObjectTypeNames{kObjectTypeNamesText};
const NameTable kPolarityNames{kPolarityNamesText};
const NameTable kProgramErrorNames{kProgramErrorNamesText};
const NameTable kProgramRequestNames{kProgramRequestNamesText};
const NameTable kProgramStateNames{kProgramStateNamesText};
const NameTable kPropertyIdentifierNames{kPropertyIdentifierNamesText};
const NameTable kReliabilityNames{kReliabilityNamesText};
const NameTable kSegmentationNames{kSegmentationNamesText};
const NameTable kErrorClassNames{kErrorClassNamesText};
const NameTable kErrorCodeNames{kErrorCodeNamesText};
const NameTable kMonthNames{kMonthNamesText};
const NameTable kWeekdayNames{kWeekdayNamesText};
const NameTable kLifeSafetyStateNames{kLifeSafetyStateNamesText};
const NameTable kMaintenanceNames{kMaintenanceNamesText};
const NameTable kSilencedStateNames{kSilencedStateNamesText};
const NameTable kLifeSafetyModeNames{kLifeSafetyModeNamesText};
const NameTable kLifeSafetyOperationNames{kLifeSafetyOperationNamesText};
const NameTable kAccumulatorStatusNames{kAccumulatorStatusNamesText};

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
    if (!wanted || wanted->empty())
        return std::nullopt;
    for (uint32_t i = 0; i < table.names.size(); ++i) {
        if (NormaliseName(table.names[i]) == wanted)
            return i;
    }
    return std::nullopt;
}

const char* NameAt(const NameTable& table, uint32_t value) {
    return value < table.names.size() ? table.names[value] : "";
}

} // namespace devtplc
