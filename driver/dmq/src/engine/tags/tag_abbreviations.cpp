/*
 * Turns object type and property numbers into the short names used in tag addresses. Each kind has
 * its own table, searched from the top by Lookup. The Get functions return a pointer to a string
 * literal, or null when there is no short name. The two functions that fill a buffer pass that
 * pointer to CopyAbbrev, which turns null into false, so an unknown number and a buffer that is
 * too small look the same to the caller.
 */
#include <cstring>

#include "TagList.h"
#include "plxenums.h"

namespace {

// Short names used in tag addresses. The two tables are separate name
// spaces: several short names stand for an object type and a property.
struct Abbrev {
    // Numbers are unsigned, so signed identifiers are checked for a negative value before they are
    // converted for the search.
    uint32_t number;
    const char* name;
};

// A type without a row here has no short name, and its lookup gives null. Row order does not
// matter to the search, but if a number were listed twice only the first row would be found.
const Abbrev kObjectTypes[] = {
    {PLX_OBJ_ANALOG_INPUT, "AI"},
    {PLX_OBJ_ANALOG_OUTPUT, "AO"},
    {PLX_OBJ_ANALOG_VALUE, "AV"},
    {PLX_OBJ_BINARY_INPUT, "BI"},
    {PLX_OBJ_BINARY_OUTPUT, "BO"},
    {PLX_OBJ_BINARY_VALUE, "BV"},
    {PLX_OBJ_CALENDAR, "CL"},
    {PLX_OBJ_COMMAND, "CM"},
    {PLX_OBJ_DEVICE, "DV"},
    {PLX_OBJ_EVENT_ENROLLMENT, "EE"},
    {PLX_OBJ_FILE, "FL"},
    {PLX_OBJ_GROUP, "GR"},
    {PLX_OBJ_LOOP, "LP"},
    {PLX_OBJ_MULTISTATE_INPUT, "MI"},
    {PLX_OBJ_MULTISTATE_OUTPUT, "MO"},
    {PLX_OBJ_NOTIFICATION_CLASS, "NC"},
    {PLX_OBJ_PROGRAM, "PR"},
    {PLX_OBJ_SCHEDULE, "SH"},
    {PLX_OBJ_AVERAGING, "AR"},
    {PLX_OBJ_MULTISTATE_VALUE, "MV"},
    {PLX_OBJ_TREND_LOG, "TR"},
    {PLX_OBJ_LIFE_SAFETY_POINT, "LFP"},
    {PLX_OBJ_LIFE_SAFETY_ZONE, "LFZ"},
    {PLX_OBJ_ACCUMULATOR, "AC"},
    {PLX_OBJ_PULSE_CONVERTER, "PC"},
};

// Names are unique within this table but not across both: AV is the average value here and the
// analog value object above, and PR is priority here and program there. A short name therefore
// means something only together with its table. Near twins are easy to mix up: XV and NV are the
// limits of the present value, MXV and MV the maximum and minimum value.
const Abbrev kProperties[] = {
    {PLX_PROP_ACKED_TRANSITIONS, "AT"},
    {PLX_PROP_ACTIVE_TEXT, "ATX"},
    {PLX_PROP_ALL_WRITES_SUCCESSFUL, "AW"},
    {PLX_PROP_APDU_SEGMENT_TIMEOUT, "AST"},
    {PLX_PROP_APDU_TIMEOUT, "ATO"},
    {PLX_PROP_APPLICATION_SOFTWARE_VERSION, "SR"},
    {PLX_PROP_ARCHIVE, "A"},
    {PLX_PROP_NOTIFICATION_CLASS, "NC"},
    {PLX_PROP_CONTROLLED_VARIABLE_REFERENCE, "CVR"},
    {PLX_PROP_CONTROLLED_VARIABLE_VALUE, "CV"},
    {PLX_PROP_COV_INCREMENT, "CI"},
    {PLX_PROP_DATE_LIST, "DL"},
    {PLX_PROP_DAYLIGHT_SAVINGS_STATUS, "DS"},
    {PLX_PROP_DERIVATIVE_CONSTANT, "DC"},
    {PLX_PROP_EFFECTIVE_PERIOD, "EP"},
    {PLX_PROP_ELAPSED_ACTIVE_TIME, "EAT"},
    {PLX_PROP_ERROR_LIMIT, "EL"},
    {PLX_PROP_EVENT_ENABLE, "EE"},
    {PLX_PROP_EVENT_STATE, "ES"},
    {PLX_PROP_EVENT_TYPE, "ET"},
    {PLX_PROP_EXCEPTION_SCHEDULE, "EXS"},
    {PLX_PROP_FEEDBACK_VALUE, "FV"},
    {PLX_PROP_FILE_ACCESS_METHOD, "FAM"},
    {PLX_PROP_FILE_SIZE, "FS"},
    {PLX_PROP_FILE_TYPE, "FT"},
    {PLX_PROP_FIRMWARE_REVISION, "FR"},
    {PLX_PROP_HIGH_LIMIT, "HL"},
    {PLX_PROP_INACTIVE_TEXT, "ITX"},
    {PLX_PROP_IN_PROCESS, "IP"},
    {PLX_PROP_INTEGRAL_CONSTANT, "IC"},
    {PLX_PROP_ISSUE_CONFIRMED_NOTIFICATIONS, "ICN"},
    {PLX_PROP_LIST_OF_GROUP_MEMBERS, "LGM"},
    {PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES, "PRL"},
    {PLX_PROP_LOCAL_DATE, "LD"},
    {PLX_PROP_LOCAL_TIME, "LT"},
    {PLX_PROP_LOW_LIMIT, "LL"},
    {PLX_PROP_MANIPULATED_VARIABLE_REFERENCE, "MVR"},
    {PLX_PROP_MAX_PRES_VALUE, "XV"},
    {PLX_PROP_MIN_PRES_VALUE, "NV"},
    {PLX_PROP_MODIFICATION_DATE, "MD"},
    {PLX_PROP_NOTIFY_TYPE, "NT"},
    {PLX_PROP_NUMBER_OF_APDU_RETRIES, "AR"},
    {PLX_PROP_NUMBER_OF_STATES, "NS"},
    {PLX_PROP_OBJECT_IDENTIFIER, "OI"},
    {PLX_PROP_OBJECT_NAME, "ON"},
    {PLX_PROP_OBJECT_PROPERTY_REFERENCE, "OPR"},
    {PLX_PROP_OBJECT_TYPE, "OT"},
    {PLX_PROP_OUT_OF_SERVICE, "OS"},
    {PLX_PROP_POLARITY, "PL"},
    {PLX_PROP_PRESENT_VALUE, "PV"},
    {PLX_PROP_PRIORITY, "PR"},
    {PLX_PROP_PRIORITY_ARRAY, "PA"},
    {PLX_PROP_PRIORITY_FOR_WRITING, "PW"},
    {PLX_PROP_PROPORTIONAL_CONSTANT, "PC"},
    {PLX_PROP_READ_ONLY, "RO"},
    {PLX_PROP_RECIPIENT_LIST, "RL"},
    {PLX_PROP_RELIABILITY, "REL"},
    {PLX_PROP_RELINQUISH_DEFAULT, "RD"},
    {PLX_PROP_SETPOINT, "SP"},
    {PLX_PROP_SETPOINT_REFERENCE, "SPR"},
    {PLX_PROP_STATE_TEXT, "STX"},
    {PLX_PROP_STATUS_FLAGS, "SF"},
    {PLX_PROP_SYSTEM_STATUS, "SS"},
    {PLX_PROP_TIME_DELAY, "TD"},
    {PLX_PROP_UNITS, "UN"},
    {PLX_PROP_UPDATE_INTERVAL, "UI"},
    {PLX_PROP_UTC_OFFSET, "UO"},
    {PLX_PROP_WEEKLY_SCHEDULE, "WS"},
    {PLX_PROP_ATTEMPTED_SAMPLES, "AS"},
    {PLX_PROP_AVERAGE_VALUE, "AV"},
    {PLX_PROP_BUFFER_SIZE, "BS"},
    {PLX_PROP_CURRENT_NOTIFY_TIME, "CNT"},
    {PLX_PROP_LOG_ENABLE, "LE"},
    {PLX_PROP_LOG_INTERVAL, "LI"},
    {PLX_PROP_MAXIMUM_VALUE, "MXV"},
    {PLX_PROP_MINIMUM_VALUE, "MV"},
    {PLX_PROP_PREVIOUS_NOTIFY_TIME, "PNT"},
    {PLX_PROP_RECORDS_SINCE_NOTIFICATION, "RSN"},
    {PLX_PROP_RECORD_COUNT, "RC"},
    {PLX_PROP_START_TIME, "ST"},
    {PLX_PROP_STOP_TIME, "PT"},
    {PLX_PROP_TOTAL_RECORD_COUNT, "TC"},
    {PLX_PROP_VALID_SAMPLES, "VS"},
    {PLX_PROP_MAXIMUM_VALUE_TIMESTAMP, "XT"},
    {PLX_PROP_MINIMUM_VALUE_TIMESTAMP, "MT"},
    {PLX_PROP_VARIANCE_VALUE, "VV"},
    {PLX_PROP_BACKUP_FAILURE_TIMEOUT, "BF"},
    {PLX_PROP_DATABASE_REVISION, "DR"},
    {PLX_PROP_LAST_RESTORE_TIME, "RT"},
    {PLX_PROP_PROFILE_NAME, "PN"},
    {PLX_PROP_LAST_NOTIFY_RECORD, "LNR"},
    {PLX_PROP_SCHEDULE_DEFAULT, "SD"},
    {PLX_PROP_COUNT, "C"},
    {PLX_PROP_COUNT_BEFORE_CHANGE, "CBC"},
    {PLX_PROP_COUNT_CHANGE_TIME, "CCT"},
    {PLX_PROP_SCALE_FACTOR, "SCF"},
    {PLX_PROP_UPDATE_TIME, "UT"},
};
// Properties at or above this identifier have no short name.
constexpr uint32_t kPropertyLimit = 193;

// Takes the array by reference so that its length N is part of the type; rows can be added without
// keeping a count anywhere.
template <size_t N> const char* Lookup(const Abbrev (&table)[N], uint32_t number) {
    for (const Abbrev& row : table) {
        if (row.number == number) {
            return row.name;
        }
    }
    return nullptr;
}

// The length test uses >= to leave room for the terminating zero: LFP has length 3 and needs a
// size of at least 4. On false the buffer is left as it was, not emptied, so callers must check
// the result before reading it.
bool CopyAbbrev(const char* name, char* buffer, size_t size) {
    if (name == nullptr || buffer == nullptr || std::strlen(name) >= size) {
        return false;
    }
    // The extra byte copies the terminating zero along with the name.
    std::memcpy(buffer, name, std::strlen(name) + 1);
    return true;
}

} // namespace

// The sign is tested before the cast, which would otherwise turn -1 into 4294967295 and search for
// that.
const char* GetObjTypeAbbrev(int32_t objectType) {
    return objectType < 0 ? nullptr : Lookup(kObjectTypes, static_cast<uint32_t>(objectType));
}

// The limit is tested before the table, so 193 gives null without a search. A row added at or
// above the limit stays unreachable until the limit is raised.
const char* GetPropAbbrev(uint32_t property) {
    return property >= kPropertyLimit ? nullptr : Lookup(kProperties, property);
}

bool ObjTypeToAbbrev(int32_t objectType, char* buffer, size_t size) {
    return CopyAbbrev(GetObjTypeAbbrev(objectType), buffer, size);
}

// A negative property fails here and never reaches the unsigned lookup; the buffer is then not
// touched.
bool PropIdToAbbrev(int32_t property, char* buffer, size_t size) {
    return property >= 0 &&
           CopyAbbrev(GetPropAbbrev(static_cast<uint32_t>(property)), buffer, size);
}
