// The object types the compiler knows, the properties of each with the type of
// its value, and the members of the constructed datatypes (ANSI/ASHRAE 135
// clauses 12 and 21). Which properties an object type has, and in which
// order, comes from the property rows every library shares; this file adds
// how the compiler types each value. Look-ups search in table order.
#include "descriptor_tables.h"

#include <algorithm>

#include "plxenums.h"
#include "type_codes.h"

namespace devtplc {

namespace {

// In the codes written as numbers here, the top four bits are the BACnet application tag: 0x1000
// is tag 1 for BOOLEAN, 0x4000 tag 4 for REAL, 0xC000 tag 12 for an object identifier. Fields left
// out take the defaults of ValueType: param 0 and null pointers.
constexpr ValueType kBoolean{0x1000};
constexpr ValueType kUnsigned{0x2000};
constexpr ValueType kUnsigned2{0x2000, 2};
constexpr ValueType kUnsigned4{0x2000, 4};
constexpr ValueType kInteger{0x3000};
constexpr ValueType kReal{0x4000};
// Both octet string types share code 0x6000 and are told apart by param. kOctets holds the largest
// 32-bit value there, while kWeekNDay holds 3, the length of a BACnetWeekNDay: month, week of
// month and day of week.
constexpr ValueType kOctets{0x6000, 0xFFFFFFFF};
constexpr ValueType kWeekNDay{0x6000, 3};
constexpr ValueType kDate{0xA000};
constexpr ValueType kTime{0xB000};
constexpr ValueType kObjectId{0xC000};
// Takes its code from kPropertyEnumerated rather than the 0x9000 that Enumerated gives, but
// carries its name table in the same field.
constexpr ValueType kPropertyId{kPropertyEnumerated, 0, &kPropertyIdentifierNames};
constexpr ValueType kIndex{kArrayIndex};
// Stands where the type of a value follows from a property named earlier in the same data, so
// neither names nor members can be given here. In both kActionCommand and
// kReadAccessResultElement, tag 2 names that property and tag 4 holds the value.
constexpr ValueType kTypedValue{kTypedByProperty};

// Keeps the address of c rather than a copy, so c has to be a constant with static storage, as
// those in namespace datatype are. The nullptr fills names, which comes before members in
// ValueType.
constexpr ValueType Sequence(const Composite& c) {
    return {kSequence, 0, nullptr, &c};
}
// Differs from Sequence in the code alone. A Composite does not say whether its members follow one
// another or are alternatives, so a table wrapped with the wrong helper still compiles and is then
// described the wrong way.
constexpr ValueType Choice(const Composite& c) {
    return {kChoice, 0, nullptr, &c};
}
// Packs the element's code into the low byte: an element code of 0x2000 contributes 0x20 below
// kListHigh, and the element's own low byte is lost. The cast is needed because the shifts and the
// | give an int, which the braces would refuse to narrow to uint16_t.
constexpr ValueType ListOf(uint16_t element, const Composite& c) {
    return {static_cast<uint16_t>(kListHigh << 8 | element >> 8), 0, nullptr, &c};
}
constexpr ValueType Enumerated(const NameTable& names) {
    return {0x9000, 0, &names};
}
// The param of a bit string counts bits, not octets: 7 for the days of the week and 3 for the
// event transitions in kDestination.
constexpr ValueType BitString(uint32_t bits) {
    return {0x8000, bits};
}

// The constructed datatypes, each with its members.
namespace datatype {

// Makes two constants for a name, the member array and the Composite that views it. The array
// needs a name of its own because a span does not own its elements. The variable arguments are
// needed since the preprocessor splits a braced list at its commas. A table can refer just to
// tables defined above it, so inner datatypes come before the outer ones.
#define COMPOSITE(name, ...)                                                                       \
    constexpr Member name##Members[] = {__VA_ARGS__};                                              \
    constexpr Composite name {                                                                     \
        name##Members                                                                              \
    }

// Both members carry application tags, so they are told apart by place and datatype, not by a
// context tag; the date has to stay first.
COMPOSITE(kDateTime, {kApplicationTagged, kDate}, {kApplicationTagged, kTime});
COMPOSITE(kDateRange, {kApplicationTagged, kDate}, {kApplicationTagged, kDate});
COMPOSITE(kTimeValue, {kApplicationTagged, kTime}, {kApplicationTagged, kReal});
COMPOSITE(kCalendarEntry, {0, kDate}, {1, Sequence(kDateRange)}, {2, kWeekNDay});
COMPOSITE(kAddress, {kApplicationTagged, kUnsigned}, {kApplicationTagged, kOctets});
COMPOSITE(kRecipient, {0, kObjectId}, {1, Sequence(kAddress)});
COMPOSITE(kRecipientProcess, {0, Choice(kRecipient)}, {1, kUnsigned4});
// Tag 2 is the array index, which BACnet lets a reference leave out. Member has no mark for
// optional members, so nothing in these tables tells which may be missing.
COMPOSITE(kObjectPropertyReference, {0, kObjectId}, {1, kPropertyId}, {2, kUnsigned});
COMPOSITE(kDeviceObjectPropertyReference, {0, kObjectId}, {1, kPropertyId}, {2, kUnsigned},
          {3, kObjectId});
// The device comes first here, under tag 0, and the object under tag 1. In
// kDeviceObjectPropertyReference the object has tag 0 and the device comes last, under tag 3, so
// the two layouts are not interchangeable.
COMPOSITE(kDeviceObjectReference, {0, kObjectId}, {1, kObjectId});
COMPOSITE(kPropertyReference, {0, kPropertyId}, {1, kUnsigned});
COMPOSITE(kPrescale, {0, kUnsigned}, {1, kUnsigned});
COMPOSITE(kScale, {0, kReal}, {1, kInteger});
COMPOSITE(kSetpointReference, {0, Sequence(kObjectPropertyReference)});
// Three alternatives for one moment: a time of day, a sequence number or a full date and time. The
// sequence number is typed with param 2, matching its BACnet range of 0 to 65535.
COMPOSITE(kTimeStamp, {0, kTime}, {1, kUnsigned2}, {2, Sequence(kDateTime)});
COMPOSITE(kSpecialEventPeriod, {0, Choice(kCalendarEntry)}, {1, kObjectId});
// The period has no tag of its own, so the tag 0 or 1 of the chosen kSpecialEventPeriod
// alternative stands directly in the data. The members after it therefore start at 2, which keeps
// the numbers distinct.
COMPOSITE(kSpecialEvent, {kApplicationTagged, Choice(kSpecialEventPeriod)},
          {2, ListOf(kSequence, kTimeValue)}, {3, kUnsigned});
COMPOSITE(kDailySchedule, {0, ListOf(kSequence, kTimeValue)});
// The value under tag 4 can be typed once the object in tag 1 and the property in tag 2 are known,
// so their order before it matters. Tags 0, 3, 5 and 6 are optional in BACnet.
COMPOSITE(kActionCommand, {0, kObjectId}, {1, kObjectId}, {2, kPropertyId}, {3, kIndex},
          {4, kTypedValue}, {5, kUnsigned}, {6, kUnsigned}, {7, kBoolean}, {8, kBoolean});
COMPOSITE(kActionList, {0, ListOf(kSequence, kActionCommand)});
COMPOSITE(kCOVSubscription, {0, Sequence(kRecipientProcess)},
          {1, Sequence(kObjectPropertyReference)}, {2, kBoolean}, {3, kUnsigned4}, {4, kReal});
// No member has a context tag of its own, so place identifies them: the two times in a row are the
// start and the end of the daily window, and swapping them would still compile. The recipient
// brings the tag 0 or 1 of its alternative.
COMPOSITE(kDestination, {kApplicationTagged, BitString(7)}, {kApplicationTagged, kTime},
          {kApplicationTagged, kTime}, {kApplicationTagged, Choice(kRecipient)},
          {kApplicationTagged, kUnsigned4}, {kApplicationTagged, kBoolean},
          {kApplicationTagged, BitString(3)});
COMPOSITE(kAccumulatorRecord, {0, Sequence(kDateTime)}, {1, kUnsigned}, {2, kUnsigned},
          {3, Enumerated(kAccumulatorStatusNames)});
COMPOSITE(kError, {kApplicationTagged, Enumerated(kErrorClassNames)},
          {kApplicationTagged, Enumerated(kErrorCodeNames)});
// The alternatives start at 4 because the choice stands untagged inside kReadAccessResultElement,
// whose other members use tags 2 and 3. Tag 4 holds the value read, and tag 5 the error that took
// its place.
COMPOSITE(kReadResult, {4, kTypedValue}, {5, Sequence(kError)});
COMPOSITE(kReadAccessResultElement, {2, kPropertyId}, {3, kIndex},
          {kApplicationTagged, Choice(kReadResult)});
COMPOSITE(kReadAccessResult, {0, kObjectId}, {1, ListOf(kSequence, kReadAccessResultElement)});
COMPOSITE(kReadAccessSpecification, {0, kObjectId}, {1, ListOf(kSequence, kPropertyReference)});

#undef COMPOSITE

} // namespace datatype

// devtplc's typing of each property the rows name: one descriptor per
// property identifier, in the form most object types use.
constexpr PropertyDescriptor kDescriptors[] = {
    {PLX_PROP_ACKED_TRANSITIONS, {0x8000, 3}},
    {PLX_PROP_ACK_REQUIRED, {0x8000, 3}},
    {PLX_PROP_ACTION, {0x0C08, 40, nullptr, &datatype::kActionList}},
    {PLX_PROP_ACTION_TEXT, {0x0C70, 40}},
    {PLX_PROP_ACTIVE_TEXT, {0x7000, 0}},
    {PLX_PROP_ALARM_VALUE, {0x9000, 1, &kBinaryPVNames}},
    {PLX_PROP_ALARM_VALUES, {0x2820, 10}},
    {PLX_PROP_ALL_WRITES_SUCCESSFUL, {0x1000, 0}},
    {PLX_PROP_APDU_SEGMENT_TIMEOUT, {0x2000, 4}},
    {PLX_PROP_APDU_TIMEOUT, {0x2000, 4}},
    {PLX_PROP_APPLICATION_SOFTWARE_VERSION, {0x7000, 0}},
    {PLX_PROP_ARCHIVE, {0x1000, 0}},
    {PLX_PROP_BIAS, {0x4000, 4}},
    {PLX_PROP_CHANGE_OF_STATE_COUNT, {0x2000, 4}},
    {PLX_PROP_CHANGE_OF_STATE_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_NOTIFICATION_CLASS, {0x2000, 4}},
    {PLX_PROP_CONTROLLED_VARIABLE_REFERENCE,
     {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}},
    {PLX_PROP_CONTROLLED_VARIABLE_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_CONTROLLED_VARIABLE_VALUE, {0x4000, 4}},
    {PLX_PROP_COV_INCREMENT, {0x4000, 4}},
    {PLX_PROP_DATE_LIST, {0x2818, 0, nullptr, &datatype::kCalendarEntry}},
    {PLX_PROP_DAYLIGHT_SAVINGS_STATUS, {0x1000, 0}},
    {PLX_PROP_DEADBAND, {0x4000, 4}},
    {PLX_PROP_DERIVATIVE_CONSTANT, {0x4000, 4}},
    {PLX_PROP_DERIVATIVE_CONSTANT_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_DESCRIPTION, {0x7000, 0}},
    {PLX_PROP_DESCRIPTION_OF_HALT, {0x7000, 0}},
    {PLX_PROP_DEVICE_ADDRESS_BINDING, {0x2808, 10}},
    {PLX_PROP_DEVICE_TYPE, {0x7000, 0}},
    {PLX_PROP_EFFECTIVE_PERIOD, {0x0800, 0, nullptr, &datatype::kDateRange}},
    {PLX_PROP_ELAPSED_ACTIVE_TIME, {0x2000, 4}},
    {PLX_PROP_ERROR_LIMIT, {0x4000, 4}},
    {PLX_PROP_EVENT_ENABLE, {0x8000, 3}},
    {PLX_PROP_EVENT_STATE, {0x9000, 2, &kEventStateNames}},
    {PLX_PROP_EVENT_TYPE, {0x9000, 2, &kEventTypeNames}},
    {PLX_PROP_EXCEPTION_SCHEDULE, {0x0C08, 40, nullptr, &datatype::kSpecialEvent}},
    {PLX_PROP_FAULT_VALUES, {0x2820, 10}},
    {PLX_PROP_FEEDBACK_VALUE, {0x9000, 1, &kBinaryPVNames}},
    {PLX_PROP_FILE_ACCESS_METHOD, {0x9000, 1, &kFileAccessMethodNames}},
    {PLX_PROP_FILE_SIZE, {0x2000, 4}},
    {PLX_PROP_FILE_TYPE, {0x7000, 0}},
    {PLX_PROP_FIRMWARE_REVISION, {0x7000, 0}},
    {PLX_PROP_HIGH_LIMIT, {0x4000, 4}},
    {PLX_PROP_INACTIVE_TEXT, {0x7000, 0}},
    {PLX_PROP_IN_PROCESS, {0x1000, 0}},
    {PLX_PROP_INSTANCE_OF, {0x7000, 0}},
    {PLX_PROP_INTEGRAL_CONSTANT, {0x4000, 4}},
    {PLX_PROP_INTEGRAL_CONSTANT_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_ISSUE_CONFIRMED_NOTIFICATIONS, {0x1000, 0}},
    {PLX_PROP_LIMIT_ENABLE, {0x8000, 2}},
    {PLX_PROP_LIST_OF_GROUP_MEMBERS, {0x2808, 10, nullptr, &datatype::kReadAccessSpecification}},
    {PLX_PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES,
     {0x2808, 10, nullptr, &datatype::kDeviceObjectPropertyReference}},
    {PLX_PROP_LOCAL_DATE, {0xA000, 0}},
    {PLX_PROP_LOCAL_TIME, {0xB000, 0}},
    {PLX_PROP_LOCATION, {0x7000, 0}},
    {PLX_PROP_LOW_LIMIT, {0x4000, 4}},
    {PLX_PROP_MANIPULATED_VARIABLE_REFERENCE,
     {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}},
    {PLX_PROP_MAXIMUM_OUTPUT, {0x4000, 4}},
    {PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, {0x2000, 4}},
    {PLX_PROP_MAX_PRES_VALUE, {0x4000, 4}},
    {PLX_PROP_MINIMUM_OFF_TIME, {0x2000, 4}},
    {PLX_PROP_MINIMUM_ON_TIME, {0x2000, 4}},
    {PLX_PROP_MINIMUM_OUTPUT, {0x4000, 4}},
    {PLX_PROP_MIN_PRES_VALUE, {0x4000, 4}},
    {PLX_PROP_MODEL_NAME, {0x7000, 0}},
    {PLX_PROP_MODIFICATION_DATE, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_NOTIFY_TYPE, {0x9000, 1, &kNotifyTypeNames}},
    {PLX_PROP_NUMBER_OF_APDU_RETRIES, {0x2000, 4}},
    {PLX_PROP_NUMBER_OF_STATES, {0x2000, 4}},
    {PLX_PROP_OBJECT_IDENTIFIER, {0xC001, 4}},
    {PLX_PROP_OBJECT_LIST, {0x0CC0, 16}},
    {PLX_PROP_OBJECT_NAME, {0x7000, 0}},
    {PLX_PROP_OBJECT_PROPERTY_REFERENCE,
     {0x0800, 0, nullptr, &datatype::kDeviceObjectPropertyReference}},
    {PLX_PROP_OBJECT_TYPE, {0x9000, 1, &kObjectTypeNames}},
    {PLX_PROP_OUT_OF_SERVICE, {0x1000, 0}},
    {PLX_PROP_OUTPUT_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_EVENT_PARAMETERS, {0x5800, 0}},
    {PLX_PROP_POLARITY, {0x9000, 1, &kPolarityNames}},
    {PLX_PROP_PRESENT_VALUE, {0x4000, 4}},
    {PLX_PROP_PRIORITY, {0x2000, 4}},
    {PLX_PROP_PRIORITY_ARRAY, {0x0C42, 16}},
    {PLX_PROP_PRIORITY_FOR_WRITING, {0x2000, 1}},
    {PLX_PROP_PROCESS_IDENTIFIER, {0x2000, 4}},
    {PLX_PROP_PROGRAM_CHANGE, {0x9000, 1, &kProgramRequestNames}},
    {PLX_PROP_PROGRAM_LOCATION, {0x7000, 0}},
    {PLX_PROP_PROGRAM_STATE, {0x9000, 1, &kProgramStateNames}},
    {PLX_PROP_PROPORTIONAL_CONSTANT, {0x4000, 4}},
    {PLX_PROP_PROPORTIONAL_CONSTANT_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_PROTOCOL_CONFORMANCE_CLASS, {0x2000, 1}},
    {PLX_PROP_PROTOCOL_OBJECT_TYPES_SUPPORTED, {0x8001, 25}},
    {PLX_PROP_PROTOCOL_SERVICES_SUPPORTED, {0x8001, 40}},
    {PLX_PROP_PROTOCOL_VERSION, {0x2000, 4}},
    {PLX_PROP_READ_ONLY, {0x1000, 0}},
    {PLX_PROP_REASON_FOR_HALT, {0x9000, 1, &kProgramErrorNames}},
    {PLX_PROP_RECIPIENT, {0xF200, 0, nullptr, &datatype::kRecipient}},
    {PLX_PROP_RECIPIENT_LIST, {0x2808, 0, nullptr, &datatype::kDestination}},
    {PLX_PROP_RELIABILITY, {0x9000, 2, &kReliabilityNames}},
    {PLX_PROP_RELINQUISH_DEFAULT, {0x4000, 4}},
    {PLX_PROP_RESOLUTION, {0x4000, 4}},
    {PLX_PROP_SEGMENTATION_SUPPORTED, {0x9000, 1, &kSegmentationNames}},
    {PLX_PROP_SETPOINT, {0x4000, 4}},
    {PLX_PROP_SETPOINT_REFERENCE, {0x0800, 0, nullptr, &datatype::kSetpointReference}},
    {PLX_PROP_STATE_TEXT, {0x0C70, 40}},
    {PLX_PROP_STATUS_FLAGS, {0x8000, 4}},
    {PLX_PROP_SYSTEM_STATUS, {0x9000, 2, &kDeviceStatusNames}},
    {PLX_PROP_TIME_DELAY, {0x2000, 4}},
    {PLX_PROP_TIME_OF_ACTIVE_TIME_RESET, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_TIME_OF_STATE_COUNT_RESET, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_TIME_SYNCHRONIZATION_RECIPIENTS, {0x2818, 0, nullptr, &datatype::kRecipient}},
    {PLX_PROP_UNITS, {0x9000, 2, &kEngineeringUnitsNames}},
    {PLX_PROP_UPDATE_INTERVAL, {0x2000, 4}},
    {PLX_PROP_UTC_OFFSET, {0x3000, 4}},
    {PLX_PROP_VENDOR_IDENTIFIER, {0x2000, 2}},
    {PLX_PROP_VENDOR_NAME, {0x7000, 0}},
    {PLX_PROP_WEEKLY_SCHEDULE, {0x0C08, 7, nullptr, &datatype::kDailySchedule}},
    {PLX_PROP_ATTEMPTED_SAMPLES, {0x2000, 4}},
    {PLX_PROP_AVERAGE_VALUE, {0x4000, 4}},
    {PLX_PROP_BUFFER_SIZE, {0x2000, 4}},
    {PLX_PROP_CLIENT_COV_INCREMENT, {0x0100, 0}},
    {PLX_PROP_COV_RESUBSCRIPTION_INTERVAL, {0x2000, 4}},
    {PLX_PROP_CURRENT_NOTIFY_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_EVENT_TIME_STAMPS, {0x0C18, 3, nullptr, &datatype::kTimeStamp}},
    {PLX_PROP_LOG_BUFFER, {0x2808, 100}},
    {PLX_PROP_LOG_DEVICE_OBJECT_PROPERTY,
     {0x0800, 0, nullptr, &datatype::kDeviceObjectPropertyReference}},
    {PLX_PROP_LOG_ENABLE, {0x1000, 0}},
    {PLX_PROP_LOG_INTERVAL, {0x2000, 4}},
    {PLX_PROP_MAXIMUM_VALUE, {0x4000, 4}},
    {PLX_PROP_MINIMUM_VALUE, {0x4000, 4}},
    {PLX_PROP_NOTIFICATION_THRESHOLD, {0x2000, 4}},
    {PLX_PROP_PREVIOUS_NOTIFY_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_PROTOCOL_REVISION, {0x2000, 4}},
    {PLX_PROP_RECORDS_SINCE_NOTIFICATION, {0x2000, 4}},
    {PLX_PROP_RECORD_COUNT, {0x2000, 4}},
    {PLX_PROP_START_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_STOP_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_STOP_WHEN_FULL, {0x1000, 0}},
    {PLX_PROP_TOTAL_RECORD_COUNT, {0x2000, 4}},
    {PLX_PROP_VALID_SAMPLES, {0x2000, 4}},
    {PLX_PROP_WINDOW_INTERVAL, {0x2000, 4}},
    {PLX_PROP_WINDOW_SAMPLES, {0x2000, 4}},
    {PLX_PROP_MAXIMUM_VALUE_TIMESTAMP, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_MINIMUM_VALUE_TIMESTAMP, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_VARIANCE_VALUE, {0x4000, 4}},
    {PLX_PROP_ACTIVE_COV_SUBSCRIPTIONS, {0x2808, 0, nullptr, &datatype::kCOVSubscription}},
    {PLX_PROP_BACKUP_FAILURE_TIMEOUT, {0x2000, 2}},
    {PLX_PROP_CONFIGURATION_FILES, {0x0CC0, 16}},
    {PLX_PROP_DATABASE_REVISION, {0x2000, 4}},
    {PLX_PROP_DIRECT_READING, {0x4000, 4}},
    {PLX_PROP_LAST_RESTORE_TIME, {0x1800, 0, nullptr, &datatype::kTimeStamp}},
    {PLX_PROP_MAINTENANCE_REQUIRED, {0x9000, 2, &kMaintenanceNames}},
    {PLX_PROP_MEMBER_OF, {0x2808, 500, nullptr, &datatype::kDeviceObjectReference}},
    {PLX_PROP_MODE, {0x9000, 2, &kLifeSafetyModeNames}},
    {PLX_PROP_OPERATION_EXPECTED, {0x9000, 2, &kLifeSafetyOperationNames}},
    {PLX_PROP_SETTING, {0x2000, 1}},
    {PLX_PROP_SILENCED, {0x9000, 2, &kSilencedStateNames}},
    {PLX_PROP_TRACKING_VALUE, {0x9000, 2, &kLifeSafetyStateNames}},
    {PLX_PROP_ZONE_MEMBERS, {0x2808, 500, nullptr, &datatype::kDeviceObjectReference}},
    {PLX_PROP_LIFE_SAFETY_ALARM_VALUES, {0x2890, 500, &kLifeSafetyStateNames}},
    {PLX_PROP_MAX_SEGMENTS_ACCEPTED, {0x2000, 4}},
    {PLX_PROP_PROFILE_NAME, {0x7000, 0}},
    {PLX_PROP_AUTO_SLAVE_DISCOVERY, {0x2810, 0}},
    {PLX_PROP_MANUAL_SLAVE_ADDRESS_BINDING, {0x2808, 10}},
    {PLX_PROP_SLAVE_ADDRESS_BINDING, {0x2808, 10}},
    {PLX_PROP_SLAVE_PROXY_ENABLE, {0x2810, 0}},
    {PLX_PROP_LAST_NOTIFY_RECORD, {0x2000, 4}},
    {PLX_PROP_SCHEDULE_DEFAULT, {0x4000, 4}},
    {PLX_PROP_ADJUST_VALUE, {0x4000, 4}},
    {PLX_PROP_COUNT, {0x2000, 4}},
    {PLX_PROP_COUNT_BEFORE_CHANGE, {0x2000, 4}},
    {PLX_PROP_COUNT_CHANGE_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_COV_PERIOD, {0x2000, 4}},
    {PLX_PROP_INPUT_REFERENCE, {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}},
    {PLX_PROP_LIMIT_MONITORING_INTERVAL, {0x2000, 4}},
    {PLX_PROP_LOGGING_OBJECT, {0xC001, 4}},
    {PLX_PROP_LOGGING_RECORD, {0x0800, 0, nullptr, &datatype::kAccumulatorRecord}},
    {PLX_PROP_PRESCALE, {0x0800, 0, nullptr, &datatype::kPrescale}},
    {PLX_PROP_PULSE_RATE, {0x2000, 4}},
    {PLX_PROP_SCALE, {0x1800, 0, nullptr, &datatype::kScale}},
    {PLX_PROP_SCALE_FACTOR, {0x4000, 4}},
    {PLX_PROP_UPDATE_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
    {PLX_PROP_VALUE_BEFORE_CHANGE, {0x2000, 4}},
    {PLX_PROP_VALUE_SET, {0x2000, 4}},
    {PLX_PROP_VALUE_CHANGE_TIME, {0x0800, 0, nullptr, &datatype::kDateTime}},
};

// The forms some object types give a property in place of the one above.
struct TypedOtherwise {
    uint32_t objectType;
    PropertyDescriptor descriptor;
};
// An entry replaces the whole general descriptor, so param, names and members have to be given
// again. For a Loop, the action becomes an enumeration with kActionNames in place of the array of
// action lists. In 0x0C92, the low byte 0x92 is the element code 0x9200 shifted right by 8:
// application tag 9, kind 2. An entry has an effect when the property rows list that property for
// that object type.
constexpr TypedOtherwise kTypedOtherwise[] = {
    {PLX_OBJ_LOOP, {PLX_PROP_ACTION, {0x9000, 1, &kActionNames}}},
    {PLX_OBJ_LIFE_SAFETY_POINT, {PLX_PROP_ALARM_VALUES, {0x2890, 500, &kLifeSafetyStateNames}}},
    {PLX_OBJ_LIFE_SAFETY_ZONE, {PLX_PROP_ALARM_VALUES, {0x2890, 500, &kLifeSafetyStateNames}}},
    {PLX_OBJ_LIFE_SAFETY_POINT, {PLX_PROP_FAULT_VALUES, {0x2890, 500, &kLifeSafetyStateNames}}},
    {PLX_OBJ_LIFE_SAFETY_ZONE, {PLX_PROP_FAULT_VALUES, {0x2890, 500, &kLifeSafetyStateNames}}},
    {PLX_OBJ_MULTISTATE_OUTPUT, {PLX_PROP_FEEDBACK_VALUE, {0x2000, 4}}},
    {PLX_OBJ_ACCUMULATOR, {PLX_PROP_HIGH_LIMIT, {0x2000, 4}}},
    {PLX_OBJ_ACCUMULATOR, {PLX_PROP_LOW_LIMIT, {0x2000, 4}}},
    {PLX_OBJ_ACCUMULATOR, {PLX_PROP_MAX_PRES_VALUE, {0x2000, 4}}},
    {PLX_OBJ_BINARY_INPUT, {PLX_PROP_PRESENT_VALUE, {0x9000, 1, &kBinaryPVNames}}},
    {PLX_OBJ_BINARY_OUTPUT, {PLX_PROP_PRESENT_VALUE, {0x9000, 1, &kBinaryPVNames}}},
    {PLX_OBJ_BINARY_VALUE, {PLX_PROP_PRESENT_VALUE, {0x9000, 1, &kBinaryPVNames}}},
    {PLX_OBJ_CALENDAR, {PLX_PROP_PRESENT_VALUE, {0x1000, 0}}},
    {PLX_OBJ_COMMAND, {PLX_PROP_PRESENT_VALUE, {0x2000, 4}}},
    {PLX_OBJ_GROUP, {PLX_PROP_PRESENT_VALUE, {0x2808, 0, nullptr, &datatype::kReadAccessResult}}},
    {PLX_OBJ_MULTISTATE_INPUT, {PLX_PROP_PRESENT_VALUE, {0x2000, 4}}},
    {PLX_OBJ_MULTISTATE_OUTPUT, {PLX_PROP_PRESENT_VALUE, {0x2000, 4}}},
    {PLX_OBJ_MULTISTATE_VALUE, {PLX_PROP_PRESENT_VALUE, {0x2000, 4}}},
    {PLX_OBJ_LIFE_SAFETY_POINT, {PLX_PROP_PRESENT_VALUE, {0x9000, 2, &kLifeSafetyStateNames}}},
    {PLX_OBJ_LIFE_SAFETY_ZONE, {PLX_PROP_PRESENT_VALUE, {0x9000, 2, &kLifeSafetyStateNames}}},
    {PLX_OBJ_ACCUMULATOR, {PLX_PROP_PRESENT_VALUE, {0x2000, 4}}},
    {PLX_OBJ_NOTIFICATION_CLASS, {PLX_PROP_PRIORITY, {0x0C20, 3}}},
    {PLX_OBJ_BINARY_OUTPUT, {PLX_PROP_PRIORITY_ARRAY, {0x0C92, 16, &kBinaryPVNames}}},
    {PLX_OBJ_BINARY_VALUE, {PLX_PROP_PRIORITY_ARRAY, {0x0C92, 16, &kBinaryPVNames}}},
    {PLX_OBJ_MULTISTATE_OUTPUT, {PLX_PROP_PRIORITY_ARRAY, {0x0C22, 16}}},
    {PLX_OBJ_MULTISTATE_VALUE, {PLX_PROP_PRIORITY_ARRAY, {0x0C22, 16}}},
    {PLX_OBJ_BINARY_OUTPUT, {PLX_PROP_RELINQUISH_DEFAULT, {0x9000, 1, &kBinaryPVNames}}},
    {PLX_OBJ_BINARY_VALUE, {PLX_PROP_RELINQUISH_DEFAULT, {0x9000, 1, &kBinaryPVNames}}},
    {PLX_OBJ_MULTISTATE_OUTPUT, {PLX_PROP_RELINQUISH_DEFAULT, {0x2000, 4}}},
    {PLX_OBJ_MULTISTATE_VALUE, {PLX_PROP_RELINQUISH_DEFAULT, {0x2000, 4}}},
    {PLX_OBJ_LIFE_SAFETY_ZONE, {PLX_PROP_MAINTENANCE_REQUIRED, {0x1000, 0}}},
};

// The descriptor of a property of an object type. A property the tables
// above do not name takes the primitive datatype of its row; one of another
// datatype must be typed above before the rows can name it.
constexpr PropertyDescriptor DescriptorFor(uint32_t objectType, uint32_t property,
                                           int32_t datatype) {
    // The exceptions are searched before the general table; the other way round, a property found
    // in both would keep its general form. The present value of a Binary Input matches here with
    // 0x9000, while an object type without an entry falls through to the REAL form below.
    for (const TypedOtherwise& t : kTypedOtherwise)
        if (t.objectType == objectType && t.descriptor.id == property)
            return t.descriptor;
    for (const PropertyDescriptor& d : kDescriptors)
        if (d.id == property)
            return d;
    // The calls initialise constexpr arrays, so reaching this throw stops the build instead of
    // raising an exception at run time. The upper bound is what the shift below leaves room for:
    // 0x100 would become 0x10000 and be cut to 0.
    if (datatype < 0 || datatype > 0xFF)
        throw "a property of a constructed datatype needs its descriptor in kDescriptors";
    // The row's datatype becomes the high byte of the code, so 0x20 would give 0x2000; param stays
    // 0 and both pointers null. An enumerated property that needs a name table must therefore have
    // an entry in kDescriptors.
    return {property, {static_cast<uint16_t>(datatype << 8)}};
}

// The properties of each object type, one per row of the property rows and
// in their order: the rows say which properties a type has, the tables above
// how their values are typed.
// clang-format off
#define PLX_OBJECT_BEGIN(t) constexpr PropertyDescriptor kPropertiesOfType##t[] = {
// Just the object type, the property and the datatype of a row are used; the other fields are
// dropped. The comma after the last row is allowed in an initialiser.
#define PLX_PROPERTY_ROW(t, p, o, f, s, l, d, ct, cs, cl) DescriptorFor(t, p, d),
// Ends the array opened by PLX_OBJECT_BEGIN, whose size is the number of rows between the two. An
// object type needs at least one row, since an array cannot have size zero.
#define PLX_OBJECT_END(t) };
// clang-format on
#include "plx_property_rows.def"

// The object types in the order of the rows.
constexpr ObjectTypeEntry kObjectTypes[] = {
#define PLX_OBJECT_BEGIN(t) {t, kPropertiesOfType##t},
#include "plx_property_rows.def"
};

} // namespace

std::span<const ObjectTypeEntry> ObjectTypes() {
    return kObjectTypes;
}

// Finds the object type and then the property in that type's own list. The exceptions of
// kTypedOtherwise were already applied when the list was built, so they need no look-up here. The
// pointer leads into a static table and must not be freed.
const PropertyDescriptor* FindPropertyDescriptor(uint32_t objectType, uint32_t propertyId) {
    const auto* entry =
        std::find_if(std::begin(kObjectTypes), std::end(kObjectTypes),
                     [&](const ObjectTypeEntry& e) { return e.type == objectType; });
    // Has to come before entry is used: the end of the table is not an element with properties.
    if (entry == std::end(kObjectTypes))
        return nullptr;
    const auto found =
        std::find_if(entry->properties.begin(), entry->properties.end(),
                     [&](const PropertyDescriptor& p) { return p.id == propertyId; });
    return found == entry->properties.end() ? nullptr : &*found;
}

// Compares the tag number and nothing else. In kReadResult, tag 5 gives the error and tag 0 gives
// null. Untagged nested choices are not searched: tag 0 in kSpecialEvent gives null although its
// period can start with that tag. Passing kApplicationTagged would match the first member without
// a context tag.
const Member* FindChoiceMember(const Composite& table, uint32_t tag) {
    const auto found = std::find_if(table.members.begin(), table.members.end(),
                                    [&](const Member& m) { return m.tag == tag; });
    return found == table.members.end() ? nullptr : &*found;
}

} // namespace devtplc
