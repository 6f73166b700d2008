// The object types the compiler knows, the properties of each with the type of
// its value, and the members of the constructed datatypes (ANSI/ASHRAE 135
// clauses 12 and 21). Property lists keep the order in which the standard
// lists each object's properties; look-ups search in table order.
#include "descriptor_tables.h"

#include <algorithm>

#include "type_codes.h"

namespace devtplc {

namespace {

constexpr ValueType kBoolean{0x1000};
constexpr ValueType kUnsigned{0x2000};
constexpr ValueType kUnsigned2{0x2000, 2};
constexpr ValueType kUnsigned4{0x2000, 4};
constexpr ValueType kInteger{0x3000};
constexpr ValueType kReal{0x4000};
constexpr ValueType kOctets{0x6000, 0xFFFFFFFF};
constexpr ValueType kWeekNDay{0x6000, 3};
constexpr ValueType kDate{0xA000};
constexpr ValueType kTime{0xB000};
constexpr ValueType kObjectId{0xC000};
constexpr ValueType kPropertyId{kPropertyEnumerated, 0, &kPropertyIdentifierNames};
constexpr ValueType kIndex{kArrayIndex};
constexpr ValueType kTypedValue{kTypedByProperty};

constexpr ValueType Sequence(const Composite& c) {
    return {kSequence, 0, nullptr, &c};
}
constexpr ValueType Choice(const Composite& c) {
    return {kChoice, 0, nullptr, &c};
}
constexpr ValueType ListOf(uint16_t element, const Composite& c) {
    return {static_cast<uint16_t>(kListHigh << 8 | element >> 8), 0, nullptr, &c};
}
constexpr ValueType Enumerated(const NameTable& names) {
    return {0x9000, 0, &names};
}
constexpr ValueType BitString(uint32_t bits) {
    return {0x8000, bits};
}

// The constructed datatypes, each with its members.
namespace datatype {

#define COMPOSITE(name, ...)                                                                       \
    constexpr Member name##Members[] = {__VA_ARGS__};                                              \
    constexpr Composite name {                                                                     \
        name##Members                                                                              \
    }

COMPOSITE(kDateTime, {kApplicationTagged, kDate}, {kApplicationTagged, kTime});
COMPOSITE(kDateRange, {kApplicationTagged, kDate}, {kApplicationTagged, kDate});
COMPOSITE(kTimeValue, {kApplicationTagged, kTime}, {kApplicationTagged, kReal});
COMPOSITE(kCalendarEntry, {0, kDate}, {1, Sequence(kDateRange)}, {2, kWeekNDay});
COMPOSITE(kAddress, {kApplicationTagged, kUnsigned}, {kApplicationTagged, kOctets});
COMPOSITE(kRecipient, {0, kObjectId}, {1, Sequence(kAddress)});
COMPOSITE(kRecipientProcess, {0, Choice(kRecipient)}, {1, kUnsigned4});
COMPOSITE(kObjectPropertyReference, {0, kObjectId}, {1, kPropertyId}, {2, kUnsigned});
COMPOSITE(kDeviceObjectPropertyReference, {0, kObjectId}, {1, kPropertyId}, {2, kUnsigned},
          {3, kObjectId});
COMPOSITE(kDeviceObjectReference, {0, kObjectId}, {1, kObjectId});
COMPOSITE(kPropertyReference, {0, kPropertyId}, {1, kUnsigned});
COMPOSITE(kPrescale, {0, kUnsigned}, {1, kUnsigned});
COMPOSITE(kScale, {0, kReal}, {1, kInteger});
COMPOSITE(kSetpointReference, {0, Sequence(kObjectPropertyReference)});
COMPOSITE(kTimeStamp, {0, kTime}, {1, kUnsigned2}, {2, Sequence(kDateTime)});
COMPOSITE(kSpecialEventPeriod, {0, Choice(kCalendarEntry)}, {1, kObjectId});
COMPOSITE(kSpecialEvent, {kApplicationTagged, Choice(kSpecialEventPeriod)},
          {2, ListOf(kSequence, kTimeValue)}, {3, kUnsigned});
COMPOSITE(kDailySchedule, {0, ListOf(kSequence, kTimeValue)});
COMPOSITE(kActionCommand, {0, kObjectId}, {1, kObjectId}, {2, kPropertyId}, {3, kIndex},
          {4, kTypedValue}, {5, kUnsigned}, {6, kUnsigned}, {7, kBoolean}, {8, kBoolean});
COMPOSITE(kActionList, {0, ListOf(kSequence, kActionCommand)});
COMPOSITE(kCOVSubscription, {0, Sequence(kRecipientProcess)},
          {1, Sequence(kObjectPropertyReference)}, {2, kBoolean}, {3, kUnsigned4}, {4, kReal});
COMPOSITE(kDestination, {kApplicationTagged, BitString(7)}, {kApplicationTagged, kTime},
          {kApplicationTagged, kTime}, {kApplicationTagged, Choice(kRecipient)},
          {kApplicationTagged, kUnsigned4}, {kApplicationTagged, kBoolean},
          {kApplicationTagged, BitString(3)});
COMPOSITE(kAccumulatorRecord, {0, Sequence(kDateTime)}, {1, kUnsigned}, {2, kUnsigned},
          {3, Enumerated(kAccumulatorStatusNames)});
COMPOSITE(kError, {kApplicationTagged, Enumerated(kErrorClassNames)},
          {kApplicationTagged, Enumerated(kErrorCodeNames)});
COMPOSITE(kReadResult, {4, kTypedValue}, {5, Sequence(kError)});
COMPOSITE(kReadAccessResultElement, {2, kPropertyId}, {3, kIndex},
          {kApplicationTagged, Choice(kReadResult)});
COMPOSITE(kReadAccessResult, {0, kObjectId}, {1, ListOf(kSequence, kReadAccessResultElement)});
COMPOSITE(kReadAccessSpecification, {0, kObjectId}, {1, ListOf(kSequence, kPropertyReference)});

#undef COMPOSITE

} // namespace datatype

// One descriptor per property identifier; where object types type a property
// differently, one per variant, named after the first object type using it.
constexpr PropertyDescriptor kAckedTransitions{0, {0x8000, 3}};
constexpr PropertyDescriptor kAckRequired{1, {0x8000, 3}};
constexpr PropertyDescriptor kActionInCommand{2, {0x0C08, 40, nullptr, &datatype::kActionList}};
constexpr PropertyDescriptor kActionInLoop{2, {0x9000, 1, &kActionNames}};
constexpr PropertyDescriptor kActionText{3, {0x0C70, 40}};
constexpr PropertyDescriptor kActiveText{4, {0x7000, 0}};
constexpr PropertyDescriptor kAlarmValue{6, {0x9000, 1, &kBinaryPVNames}};
constexpr PropertyDescriptor kAlarmValuesInMultistateInput{7, {0x2820, 10}};
constexpr PropertyDescriptor kAlarmValuesInLifeSafetyPoint{7,
                                                           {0x2890, 500, &kLifeSafetyStateNames}};
constexpr PropertyDescriptor kAllWritesSuccessful{9, {0x1000, 0}};
constexpr PropertyDescriptor kApduSegmentTimeout{10, {0x2000, 4}};
constexpr PropertyDescriptor kApduTimeout{11, {0x2000, 4}};
constexpr PropertyDescriptor kApplicationSoftwareVersion{12, {0x7000, 0}};
constexpr PropertyDescriptor kArchive{13, {0x1000, 0}};
constexpr PropertyDescriptor kBias{14, {0x4000, 4}};
constexpr PropertyDescriptor kChangeOfStateCount{15, {0x2000, 4}};
constexpr PropertyDescriptor kChangeOfStateTime{16, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kNotificationClass{17, {0x2000, 4}};
constexpr PropertyDescriptor kControlledVariableReference{
    19, {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}};
constexpr PropertyDescriptor kControlledVariableUnits{20, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kControlledVariableValue{21, {0x4000, 4}};
constexpr PropertyDescriptor kCovIncrement{22, {0x4000, 4}};
constexpr PropertyDescriptor kDateList{23, {0x2818, 0, nullptr, &datatype::kCalendarEntry}};
constexpr PropertyDescriptor kDaylightSavingsStatus{24, {0x1000, 0}};
constexpr PropertyDescriptor kDeadband{25, {0x4000, 4}};
constexpr PropertyDescriptor kDerivativeConstant{26, {0x4000, 4}};
constexpr PropertyDescriptor kDerivativeConstantUnits{27, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kDescription{28, {0x7000, 0}};
constexpr PropertyDescriptor kDescriptionOfHalt{29, {0x7000, 0}};
constexpr PropertyDescriptor kDeviceAddressBinding{30, {0x2808, 10}};
constexpr PropertyDescriptor kDeviceType{31, {0x7000, 0}};
constexpr PropertyDescriptor kEffectivePeriod{32, {0x0800, 0, nullptr, &datatype::kDateRange}};
constexpr PropertyDescriptor kElapsedActiveTime{33, {0x2000, 4}};
constexpr PropertyDescriptor kErrorLimit{34, {0x4000, 4}};
constexpr PropertyDescriptor kEventEnable{35, {0x8000, 3}};
constexpr PropertyDescriptor kEventState{36, {0x9000, 2, &kEventStateNames}};
constexpr PropertyDescriptor kEventType{37, {0x9000, 2, &kEventTypeNames}};
constexpr PropertyDescriptor kExceptionSchedule{38,
                                                {0x0C08, 40, nullptr, &datatype::kSpecialEvent}};
constexpr PropertyDescriptor kFaultValuesInMultistateInput{39, {0x2820, 10}};
constexpr PropertyDescriptor kFaultValuesInLifeSafetyPoint{39,
                                                           {0x2890, 500, &kLifeSafetyStateNames}};
constexpr PropertyDescriptor kFeedbackValueInBinaryOutput{40, {0x9000, 1, &kBinaryPVNames}};
constexpr PropertyDescriptor kFeedbackValueInMultistateOutput{40, {0x2000, 4}};
constexpr PropertyDescriptor kFileAccessMethod{41, {0x9000, 1, &kFileAccessMethodNames}};
constexpr PropertyDescriptor kFileSize{42, {0x2000, 4}};
constexpr PropertyDescriptor kFileType{43, {0x7000, 0}};
constexpr PropertyDescriptor kFirmwareRevision{44, {0x7000, 0}};
constexpr PropertyDescriptor kHighLimitInAnalogInput{45, {0x4000, 4}};
constexpr PropertyDescriptor kHighLimitInAccumulator{45, {0x2000, 4}};
constexpr PropertyDescriptor kInactiveText{46, {0x7000, 0}};
constexpr PropertyDescriptor kInProcess{47, {0x1000, 0}};
constexpr PropertyDescriptor kInstanceOf{48, {0x7000, 0}};
constexpr PropertyDescriptor kIntegralConstant{49, {0x4000, 4}};
constexpr PropertyDescriptor kIntegralConstantUnits{50, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kIssueConfirmedNotifications{51, {0x1000, 0}};
constexpr PropertyDescriptor kLimitEnable{52, {0x8000, 2}};
constexpr PropertyDescriptor kListOfGroupMembers{
    53, {0x2808, 10, nullptr, &datatype::kReadAccessSpecification}};
constexpr PropertyDescriptor kListOfObjectPropertyReferences{
    54, {0x2808, 10, nullptr, &datatype::kDeviceObjectPropertyReference}};
constexpr PropertyDescriptor kLocalDate{56, {0xA000, 0}};
constexpr PropertyDescriptor kLocalTime{57, {0xB000, 0}};
constexpr PropertyDescriptor kLocation{58, {0x7000, 0}};
constexpr PropertyDescriptor kLowLimitInAnalogInput{59, {0x4000, 4}};
constexpr PropertyDescriptor kLowLimitInAccumulator{59, {0x2000, 4}};
constexpr PropertyDescriptor kManipulatedVariableReference{
    60, {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}};
constexpr PropertyDescriptor kMaximumOutput{61, {0x4000, 4}};
constexpr PropertyDescriptor kMaxApduLengthAccepted{62, {0x2000, 4}};
constexpr PropertyDescriptor kMaxPresValueInAnalogInput{65, {0x4000, 4}};
constexpr PropertyDescriptor kMaxPresValueInAccumulator{65, {0x2000, 4}};
constexpr PropertyDescriptor kMinimumOffTime{66, {0x2000, 4}};
constexpr PropertyDescriptor kMinimumOnTime{67, {0x2000, 4}};
constexpr PropertyDescriptor kMinimumOutput{68, {0x4000, 4}};
constexpr PropertyDescriptor kMinPresValue{69, {0x4000, 4}};
constexpr PropertyDescriptor kModelName{70, {0x7000, 0}};
constexpr PropertyDescriptor kModificationDate{71, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kNotifyType{72, {0x9000, 1, &kNotifyTypeNames}};
constexpr PropertyDescriptor kNumberOfApduRetries{73, {0x2000, 4}};
constexpr PropertyDescriptor kNumberOfStates{74, {0x2000, 4}};
constexpr PropertyDescriptor kObjectIdentifier{75, {0xC001, 4}};
constexpr PropertyDescriptor kObjectList{76, {0x0CC0, 16}};
constexpr PropertyDescriptor kObjectName{77, {0x7000, 0}};
constexpr PropertyDescriptor kObjectPropertyReference{
    78, {0x0800, 0, nullptr, &datatype::kDeviceObjectPropertyReference}};
constexpr PropertyDescriptor kObjectType{79, {0x9000, 1, &kObjectTypeNames}};
constexpr PropertyDescriptor kOutOfService{81, {0x1000, 0}};
constexpr PropertyDescriptor kOutputUnits{82, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kEventParameters{83, {0x5800, 0}};
constexpr PropertyDescriptor kPolarity{84, {0x9000, 1, &kPolarityNames}};
constexpr PropertyDescriptor kPresentValueInAnalogInput{85, {0x4000, 4}};
constexpr PropertyDescriptor kPresentValueInBinaryInput{85, {0x9000, 1, &kBinaryPVNames}};
constexpr PropertyDescriptor kPresentValueInCalendar{85, {0x1000, 0}};
constexpr PropertyDescriptor kPresentValueInCommand{85, {0x2000, 4}};
constexpr PropertyDescriptor kPresentValueInGroup{
    85, {0x2808, 0, nullptr, &datatype::kReadAccessResult}};
constexpr PropertyDescriptor kPresentValueInLifeSafetyPoint{85,
                                                            {0x9000, 2, &kLifeSafetyStateNames}};
constexpr PropertyDescriptor kPriorityInNotificationClass{86, {0x0C20, 3}};
constexpr PropertyDescriptor kPriorityInEventEnrollment{86, {0x2000, 4}};
constexpr PropertyDescriptor kPriorityArrayInAnalogOutput{87, {0x0C42, 16}};
constexpr PropertyDescriptor kPriorityArrayInBinaryOutput{87, {0x0C92, 16, &kBinaryPVNames}};
constexpr PropertyDescriptor kPriorityArrayInMultistateOutput{87, {0x0C22, 16}};
constexpr PropertyDescriptor kPriorityForWriting{88, {0x2000, 1}};
constexpr PropertyDescriptor kProcessIdentifier{89, {0x2000, 4}};
constexpr PropertyDescriptor kProgramChange{90, {0x9000, 1, &kProgramRequestNames}};
constexpr PropertyDescriptor kProgramLocation{91, {0x7000, 0}};
constexpr PropertyDescriptor kProgramState{92, {0x9000, 1, &kProgramStateNames}};
constexpr PropertyDescriptor kProportionalConstant{93, {0x4000, 4}};
constexpr PropertyDescriptor kProportionalConstantUnits{94, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kProtocolConformanceClass{95, {0x2000, 1}};
constexpr PropertyDescriptor kProtocolObjectTypesSupported{96, {0x8001, 25}};
constexpr PropertyDescriptor kProtocolServicesSupported{97, {0x8001, 40}};
constexpr PropertyDescriptor kProtocolVersion{98, {0x2000, 4}};
constexpr PropertyDescriptor kReadOnly{99, {0x1000, 0}};
constexpr PropertyDescriptor kReasonForHalt{100, {0x9000, 1, &kProgramErrorNames}};
constexpr PropertyDescriptor kRecipient{101, {0xF200, 0, nullptr, &datatype::kRecipient}};
constexpr PropertyDescriptor kRecipientList{102, {0x2808, 0, nullptr, &datatype::kDestination}};
constexpr PropertyDescriptor kReliability{103, {0x9000, 2, &kReliabilityNames}};
constexpr PropertyDescriptor kRelinquishDefaultInAnalogOutput{104, {0x4000, 4}};
constexpr PropertyDescriptor kRelinquishDefaultInBinaryOutput{104, {0x9000, 1, &kBinaryPVNames}};
constexpr PropertyDescriptor kRelinquishDefaultInMultistateOutput{104, {0x2000, 4}};
constexpr PropertyDescriptor kResolution{106, {0x4000, 4}};
constexpr PropertyDescriptor kSegmentationSupported{107, {0x9000, 1, &kSegmentationNames}};
constexpr PropertyDescriptor kSetpoint{108, {0x4000, 4}};
constexpr PropertyDescriptor kSetpointReference{
    109, {0x0800, 0, nullptr, &datatype::kSetpointReference}};
constexpr PropertyDescriptor kStateText{110, {0x0C70, 40}};
constexpr PropertyDescriptor kStatusFlags{111, {0x8000, 4}};
constexpr PropertyDescriptor kSystemStatus{112, {0x9000, 2, &kDeviceStatusNames}};
constexpr PropertyDescriptor kTimeDelay{113, {0x2000, 4}};
constexpr PropertyDescriptor kTimeOfActiveTimeReset{114,
                                                    {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kTimeOfStateCountReset{115,
                                                    {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kTimeSynchronizationRecipients{
    116, {0x2818, 0, nullptr, &datatype::kRecipient}};
constexpr PropertyDescriptor kUnits{117, {0x9000, 2, &kEngineeringUnitsNames}};
constexpr PropertyDescriptor kUpdateInterval{118, {0x2000, 4}};
constexpr PropertyDescriptor kUtcOffset{119, {0x3000, 4}};
constexpr PropertyDescriptor kVendorIdentifier{120, {0x2000, 2}};
constexpr PropertyDescriptor kVendorName{121, {0x7000, 0}};
constexpr PropertyDescriptor kWeeklySchedule{123, {0x0C08, 7, nullptr, &datatype::kDailySchedule}};
constexpr PropertyDescriptor kAttemptedSamples{124, {0x2000, 4}};
constexpr PropertyDescriptor kAverageValue{125, {0x4000, 4}};
constexpr PropertyDescriptor kBufferSize{126, {0x2000, 4}};
constexpr PropertyDescriptor kClientCovIncrement{127, {0x0100, 0}};
constexpr PropertyDescriptor kCovResubscriptionInterval{128, {0x2000, 4}};
constexpr PropertyDescriptor kCurrentNotifyTime{129, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kEventTimeStamps{130, {0x0C18, 3, nullptr, &datatype::kTimeStamp}};
constexpr PropertyDescriptor kLogBuffer{131, {0x2808, 100}};
constexpr PropertyDescriptor kLogDeviceObjectProperty{
    132, {0x0800, 0, nullptr, &datatype::kDeviceObjectPropertyReference}};
constexpr PropertyDescriptor kLogEnable{133, {0x1000, 0}};
constexpr PropertyDescriptor kLogInterval{134, {0x2000, 4}};
constexpr PropertyDescriptor kMaximumValue{135, {0x4000, 4}};
constexpr PropertyDescriptor kMinimumValue{136, {0x4000, 4}};
constexpr PropertyDescriptor kNotificationThreshold{137, {0x2000, 4}};
constexpr PropertyDescriptor kPreviousNotifyTime{138, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kProtocolRevision{139, {0x2000, 4}};
constexpr PropertyDescriptor kRecordsSinceNotification{140, {0x2000, 4}};
constexpr PropertyDescriptor kRecordCount{141, {0x2000, 4}};
constexpr PropertyDescriptor kStartTime{142, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kStopTime{143, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kStopWhenFull{144, {0x1000, 0}};
constexpr PropertyDescriptor kTotalRecordCount{145, {0x2000, 4}};
constexpr PropertyDescriptor kValidSamples{146, {0x2000, 4}};
constexpr PropertyDescriptor kWindowInterval{147, {0x2000, 4}};
constexpr PropertyDescriptor kWindowSamples{148, {0x2000, 4}};
constexpr PropertyDescriptor kMaximumValueTimestamp{149,
                                                    {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kMinimumValueTimestamp{150,
                                                    {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kVarianceValue{151, {0x4000, 4}};
constexpr PropertyDescriptor kActiveCovSubscriptions{
    152, {0x2808, 0, nullptr, &datatype::kCOVSubscription}};
constexpr PropertyDescriptor kBackupFailureTimeout{153, {0x2000, 2}};
constexpr PropertyDescriptor kConfigurationFiles{154, {0x0CC0, 16}};
constexpr PropertyDescriptor kDatabaseRevision{155, {0x2000, 4}};
constexpr PropertyDescriptor kDirectReading{156, {0x4000, 4}};
constexpr PropertyDescriptor kLastRestoreTime{157, {0x1800, 0, nullptr, &datatype::kTimeStamp}};
constexpr PropertyDescriptor kMaintenanceRequiredInLifeSafetyPoint{158,
                                                                   {0x9000, 2, &kMaintenanceNames}};
constexpr PropertyDescriptor kMaintenanceRequiredInLifeSafetyZone{158, {0x1000, 0}};
constexpr PropertyDescriptor kMemberOf{159,
                                       {0x2808, 500, nullptr, &datatype::kDeviceObjectReference}};
constexpr PropertyDescriptor kMode{160, {0x9000, 2, &kLifeSafetyModeNames}};
constexpr PropertyDescriptor kOperationExpected{161, {0x9000, 2, &kLifeSafetyOperationNames}};
constexpr PropertyDescriptor kSetting{162, {0x2000, 1}};
constexpr PropertyDescriptor kSilenced{163, {0x9000, 2, &kSilencedStateNames}};
constexpr PropertyDescriptor kTrackingValue{164, {0x9000, 2, &kLifeSafetyStateNames}};
constexpr PropertyDescriptor kZoneMembers{
    165, {0x2808, 500, nullptr, &datatype::kDeviceObjectReference}};
constexpr PropertyDescriptor kLifeSafetyAlarmValues{166, {0x2890, 500, &kLifeSafetyStateNames}};
constexpr PropertyDescriptor kMaxSegmentsAccepted{167, {0x2000, 4}};
constexpr PropertyDescriptor kProfileName{168, {0x7000, 0}};
constexpr PropertyDescriptor kAutoSlaveDiscovery{169, {0x2810, 0}};
constexpr PropertyDescriptor kManualSlaveAddressBinding{170, {0x2808, 10}};
constexpr PropertyDescriptor kSlaveAddressBinding{171, {0x2808, 10}};
constexpr PropertyDescriptor kSlaveProxyEnable{172, {0x2810, 0}};
constexpr PropertyDescriptor kLastNotifyRecord{173, {0x2000, 4}};
constexpr PropertyDescriptor kScheduleDefault{174, {0x4000, 4}};
constexpr PropertyDescriptor kAdjustValue{176, {0x4000, 4}};
constexpr PropertyDescriptor kCount{177, {0x2000, 4}};
constexpr PropertyDescriptor kCountBeforeChange{178, {0x2000, 4}};
constexpr PropertyDescriptor kCountChangeTime{179, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kCovPeriod{180, {0x2000, 4}};
constexpr PropertyDescriptor kInputReference{
    181, {0x0800, 0, nullptr, &datatype::kObjectPropertyReference}};
constexpr PropertyDescriptor kLimitMonitoringInterval{182, {0x2000, 4}};
constexpr PropertyDescriptor kLoggingObject{183, {0xC001, 4}};
constexpr PropertyDescriptor kLoggingRecord{184,
                                            {0x0800, 0, nullptr, &datatype::kAccumulatorRecord}};
constexpr PropertyDescriptor kPrescale{185, {0x0800, 0, nullptr, &datatype::kPrescale}};
constexpr PropertyDescriptor kPulseRate{186, {0x2000, 4}};
constexpr PropertyDescriptor kScale{187, {0x1800, 0, nullptr, &datatype::kScale}};
constexpr PropertyDescriptor kScaleFactor{188, {0x4000, 4}};
constexpr PropertyDescriptor kUpdateTime{189, {0x0800, 0, nullptr, &datatype::kDateTime}};
constexpr PropertyDescriptor kValueBeforeChange{190, {0x2000, 4}};
constexpr PropertyDescriptor kValueSet{191, {0x2000, 4}};
constexpr PropertyDescriptor kValueChangeTime{192, {0x0800, 0, nullptr, &datatype::kDateTime}};

constexpr PropertyDescriptor kAnalogInputProperties[] = {kObjectIdentifier,
                                                         kObjectName,
                                                         kObjectType,
                                                         kPresentValueInAnalogInput,
                                                         kDescription,
                                                         kDeviceType,
                                                         kStatusFlags,
                                                         kEventState,
                                                         kReliability,
                                                         kOutOfService,
                                                         kUpdateInterval,
                                                         kUnits,
                                                         kMinPresValue,
                                                         kMaxPresValueInAnalogInput,
                                                         kResolution,
                                                         kCovIncrement,
                                                         kTimeDelay,
                                                         kNotificationClass,
                                                         kHighLimitInAnalogInput,
                                                         kLowLimitInAnalogInput,
                                                         kDeadband,
                                                         kLimitEnable,
                                                         kEventEnable,
                                                         kAckedTransitions,
                                                         kNotifyType,
                                                         kEventTimeStamps,
                                                         kProfileName};
constexpr PropertyDescriptor kAnalogOutputProperties[] = {kObjectIdentifier,
                                                          kObjectName,
                                                          kObjectType,
                                                          kPresentValueInAnalogInput,
                                                          kDescription,
                                                          kDeviceType,
                                                          kStatusFlags,
                                                          kEventState,
                                                          kReliability,
                                                          kOutOfService,
                                                          kUnits,
                                                          kMinPresValue,
                                                          kMaxPresValueInAnalogInput,
                                                          kResolution,
                                                          kPriorityArrayInAnalogOutput,
                                                          kRelinquishDefaultInAnalogOutput,
                                                          kCovIncrement,
                                                          kTimeDelay,
                                                          kNotificationClass,
                                                          kHighLimitInAnalogInput,
                                                          kLowLimitInAnalogInput,
                                                          kDeadband,
                                                          kLimitEnable,
                                                          kEventEnable,
                                                          kAckedTransitions,
                                                          kNotifyType,
                                                          kEventTimeStamps,
                                                          kProfileName};
constexpr PropertyDescriptor kAnalogValueProperties[] = {kObjectIdentifier,
                                                         kObjectName,
                                                         kObjectType,
                                                         kPresentValueInAnalogInput,
                                                         kDescription,
                                                         kStatusFlags,
                                                         kEventState,
                                                         kReliability,
                                                         kOutOfService,
                                                         kUnits,
                                                         kPriorityArrayInAnalogOutput,
                                                         kRelinquishDefaultInAnalogOutput,
                                                         kCovIncrement,
                                                         kTimeDelay,
                                                         kNotificationClass,
                                                         kHighLimitInAnalogInput,
                                                         kLowLimitInAnalogInput,
                                                         kDeadband,
                                                         kLimitEnable,
                                                         kEventEnable,
                                                         kAckedTransitions,
                                                         kNotifyType,
                                                         kEventTimeStamps,
                                                         kProfileName};
constexpr PropertyDescriptor kBinaryInputProperties[] = {
    kObjectIdentifier,   kObjectName,
    kObjectType,         kPresentValueInBinaryInput,
    kDescription,        kDeviceType,
    kStatusFlags,        kEventState,
    kReliability,        kOutOfService,
    kPolarity,           kInactiveText,
    kActiveText,         kChangeOfStateTime,
    kChangeOfStateCount, kTimeOfStateCountReset,
    kElapsedActiveTime,  kTimeOfActiveTimeReset,
    kTimeDelay,          kNotificationClass,
    kAlarmValue,         kEventEnable,
    kAckedTransitions,   kNotifyType,
    kEventTimeStamps,    kProfileName};
constexpr PropertyDescriptor kBinaryOutputProperties[] = {kObjectIdentifier,
                                                          kObjectName,
                                                          kObjectType,
                                                          kPresentValueInBinaryInput,
                                                          kDescription,
                                                          kDeviceType,
                                                          kStatusFlags,
                                                          kEventState,
                                                          kReliability,
                                                          kOutOfService,
                                                          kPolarity,
                                                          kInactiveText,
                                                          kActiveText,
                                                          kChangeOfStateTime,
                                                          kChangeOfStateCount,
                                                          kTimeOfStateCountReset,
                                                          kElapsedActiveTime,
                                                          kTimeOfActiveTimeReset,
                                                          kMinimumOffTime,
                                                          kMinimumOnTime,
                                                          kPriorityArrayInBinaryOutput,
                                                          kRelinquishDefaultInBinaryOutput,
                                                          kTimeDelay,
                                                          kNotificationClass,
                                                          kFeedbackValueInBinaryOutput,
                                                          kEventEnable,
                                                          kAckedTransitions,
                                                          kNotifyType,
                                                          kEventTimeStamps,
                                                          kProfileName};
constexpr PropertyDescriptor kBinaryValueProperties[] = {kObjectIdentifier,
                                                         kObjectName,
                                                         kObjectType,
                                                         kPresentValueInBinaryInput,
                                                         kDescription,
                                                         kStatusFlags,
                                                         kEventState,
                                                         kReliability,
                                                         kOutOfService,
                                                         kInactiveText,
                                                         kActiveText,
                                                         kChangeOfStateTime,
                                                         kChangeOfStateCount,
                                                         kTimeOfStateCountReset,
                                                         kElapsedActiveTime,
                                                         kTimeOfActiveTimeReset,
                                                         kMinimumOffTime,
                                                         kMinimumOnTime,
                                                         kPriorityArrayInBinaryOutput,
                                                         kRelinquishDefaultInBinaryOutput,
                                                         kTimeDelay,
                                                         kNotificationClass,
                                                         kAlarmValue,
                                                         kEventEnable,
                                                         kAckedTransitions,
                                                         kNotifyType,
                                                         kEventTimeStamps,
                                                         kProfileName};
constexpr PropertyDescriptor kCalendarProperties[] = {
    kObjectIdentifier,       kObjectName, kObjectType, kDescription,
    kPresentValueInCalendar, kDateList,   kProfileName};
constexpr PropertyDescriptor kCommandProperties[] = {
    kObjectIdentifier, kObjectName,          kObjectType,      kDescription, kPresentValueInCommand,
    kInProcess,        kAllWritesSuccessful, kActionInCommand, kActionText,  kProfileName};
constexpr PropertyDescriptor kDeviceProperties[] = {kObjectIdentifier,
                                                    kObjectName,
                                                    kObjectType,
                                                    kSystemStatus,
                                                    kVendorName,
                                                    kVendorIdentifier,
                                                    kModelName,
                                                    kFirmwareRevision,
                                                    kApplicationSoftwareVersion,
                                                    kLocation,
                                                    kDescription,
                                                    kProtocolVersion,
                                                    kProtocolRevision,
                                                    kProtocolConformanceClass,
                                                    kProtocolServicesSupported,
                                                    kProtocolObjectTypesSupported,
                                                    kObjectList,
                                                    kMaxApduLengthAccepted,
                                                    kSegmentationSupported,
                                                    kLocalTime,
                                                    kLocalDate,
                                                    kUtcOffset,
                                                    kDaylightSavingsStatus,
                                                    kApduSegmentTimeout,
                                                    kApduTimeout,
                                                    kNumberOfApduRetries,
                                                    kTimeSynchronizationRecipients,
                                                    kDeviceAddressBinding,
                                                    kActiveCovSubscriptions,
                                                    kBackupFailureTimeout,
                                                    kConfigurationFiles,
                                                    kDatabaseRevision,
                                                    kLastRestoreTime,
                                                    kMaxSegmentsAccepted,
                                                    kAutoSlaveDiscovery,
                                                    kSlaveProxyEnable,
                                                    kManualSlaveAddressBinding,
                                                    kSlaveAddressBinding,
                                                    kProfileName};
constexpr PropertyDescriptor kGroupProperties[] = {
    kObjectIdentifier,   kObjectName,          kObjectType, kDescription,
    kListOfGroupMembers, kPresentValueInGroup, kProfileName};
constexpr PropertyDescriptor kLoopProperties[] = {kObjectIdentifier,
                                                  kObjectName,
                                                  kObjectType,
                                                  kPresentValueInAnalogInput,
                                                  kDescription,
                                                  kStatusFlags,
                                                  kEventState,
                                                  kReliability,
                                                  kOutOfService,
                                                  kUpdateInterval,
                                                  kOutputUnits,
                                                  kManipulatedVariableReference,
                                                  kControlledVariableReference,
                                                  kControlledVariableValue,
                                                  kControlledVariableUnits,
                                                  kSetpointReference,
                                                  kSetpoint,
                                                  kActionInLoop,
                                                  kProportionalConstant,
                                                  kProportionalConstantUnits,
                                                  kIntegralConstant,
                                                  kIntegralConstantUnits,
                                                  kDerivativeConstant,
                                                  kDerivativeConstantUnits,
                                                  kBias,
                                                  kMaximumOutput,
                                                  kMinimumOutput,
                                                  kPriorityForWriting,
                                                  kCovIncrement,
                                                  kTimeDelay,
                                                  kNotificationClass,
                                                  kErrorLimit,
                                                  kEventEnable,
                                                  kAckedTransitions,
                                                  kNotifyType,
                                                  kEventTimeStamps,
                                                  kProfileName};
constexpr PropertyDescriptor kMultistateInputProperties[] = {kObjectIdentifier,
                                                             kObjectName,
                                                             kObjectType,
                                                             kPresentValueInCommand,
                                                             kDescription,
                                                             kDeviceType,
                                                             kStatusFlags,
                                                             kEventState,
                                                             kReliability,
                                                             kOutOfService,
                                                             kNumberOfStates,
                                                             kStateText,
                                                             kTimeDelay,
                                                             kNotificationClass,
                                                             kAlarmValuesInMultistateInput,
                                                             kFaultValuesInMultistateInput,
                                                             kEventEnable,
                                                             kAckedTransitions,
                                                             kNotifyType,
                                                             kEventTimeStamps,
                                                             kProfileName};
constexpr PropertyDescriptor kMultistateOutputProperties[] = {kObjectIdentifier,
                                                              kObjectName,
                                                              kObjectType,
                                                              kPresentValueInCommand,
                                                              kDescription,
                                                              kDeviceType,
                                                              kStatusFlags,
                                                              kEventState,
                                                              kReliability,
                                                              kOutOfService,
                                                              kNumberOfStates,
                                                              kStateText,
                                                              kPriorityArrayInMultistateOutput,
                                                              kRelinquishDefaultInMultistateOutput,
                                                              kTimeDelay,
                                                              kNotificationClass,
                                                              kFeedbackValueInMultistateOutput,
                                                              kEventEnable,
                                                              kAckedTransitions,
                                                              kNotifyType,
                                                              kEventTimeStamps,
                                                              kProfileName};
constexpr PropertyDescriptor kMultistateValueProperties[] = {kObjectIdentifier,
                                                             kObjectName,
                                                             kObjectType,
                                                             kPresentValueInCommand,
                                                             kDescription,
                                                             kStatusFlags,
                                                             kEventState,
                                                             kReliability,
                                                             kOutOfService,
                                                             kNumberOfStates,
                                                             kStateText,
                                                             kPriorityArrayInMultistateOutput,
                                                             kRelinquishDefaultInMultistateOutput,
                                                             kTimeDelay,
                                                             kNotificationClass,
                                                             kAlarmValuesInMultistateInput,
                                                             kFaultValuesInMultistateInput,
                                                             kEventEnable,
                                                             kAckedTransitions,
                                                             kNotifyType,
                                                             kEventTimeStamps,
                                                             kProfileName};
constexpr PropertyDescriptor kNotificationClassProperties[] = {
    kObjectIdentifier, kObjectName,        kObjectType,
    kDescription,      kNotificationClass, kPriorityInNotificationClass,
    kAckRequired,      kRecipientList,     kProfileName};
constexpr PropertyDescriptor kProgramProperties[] = {
    kObjectIdentifier, kObjectName,        kObjectType,      kProgramState, kProgramChange,
    kReasonForHalt,    kDescriptionOfHalt, kProgramLocation, kDescription,  kInstanceOf,
    kStatusFlags,      kReliability,       kOutOfService,    kProfileName};
constexpr PropertyDescriptor kScheduleProperties[] = {kObjectIdentifier,
                                                      kObjectName,
                                                      kObjectType,
                                                      kPresentValueInAnalogInput,
                                                      kDescription,
                                                      kEffectivePeriod,
                                                      kWeeklySchedule,
                                                      kExceptionSchedule,
                                                      kListOfObjectPropertyReferences,
                                                      kPriorityForWriting,
                                                      kScheduleDefault,
                                                      kStatusFlags,
                                                      kReliability,
                                                      kOutOfService,
                                                      kProfileName};
constexpr PropertyDescriptor kEventEnrollmentProperties[] = {kObjectIdentifier,
                                                             kObjectName,
                                                             kObjectType,
                                                             kDescription,
                                                             kEventType,
                                                             kNotifyType,
                                                             kEventParameters,
                                                             kObjectPropertyReference,
                                                             kEventState,
                                                             kEventEnable,
                                                             kAckedTransitions,
                                                             kNotificationClass,
                                                             kRecipient,
                                                             kProcessIdentifier,
                                                             kPriorityInEventEnrollment,
                                                             kIssueConfirmedNotifications,
                                                             kEventTimeStamps,
                                                             kProfileName};
constexpr PropertyDescriptor kFileProperties[] = {
    kObjectIdentifier, kObjectName, kObjectType, kDescription,      kFileType,    kFileSize,
    kModificationDate, kArchive,    kReadOnly,   kFileAccessMethod, kRecordCount, kProfileName};
constexpr PropertyDescriptor kTrendLogProperties[] = {kObjectIdentifier,
                                                      kObjectName,
                                                      kObjectType,
                                                      kDescription,
                                                      kLogEnable,
                                                      kStartTime,
                                                      kStopTime,
                                                      kLogDeviceObjectProperty,
                                                      kLogInterval,
                                                      kCovResubscriptionInterval,
                                                      kClientCovIncrement,
                                                      kStopWhenFull,
                                                      kBufferSize,
                                                      kLogBuffer,
                                                      kRecordCount,
                                                      kTotalRecordCount,
                                                      kNotificationThreshold,
                                                      kRecordsSinceNotification,
                                                      kPreviousNotifyTime,
                                                      kCurrentNotifyTime,
                                                      kLastNotifyRecord,
                                                      kEventState,
                                                      kNotificationClass,
                                                      kEventEnable,
                                                      kAckedTransitions,
                                                      kNotifyType,
                                                      kEventTimeStamps,
                                                      kProfileName};
constexpr PropertyDescriptor kAveragingProperties[] = {
    kObjectIdentifier,        kObjectName,     kObjectType,       kMinimumValue,
    kMinimumValueTimestamp,   kAverageValue,   kVarianceValue,    kMaximumValue,
    kMaximumValueTimestamp,   kDescription,    kAttemptedSamples, kValidSamples,
    kObjectPropertyReference, kWindowInterval, kWindowSamples,    kProfileName};
constexpr PropertyDescriptor kLifeSafetyPointProperties[] = {kObjectIdentifier,
                                                             kObjectName,
                                                             kObjectType,
                                                             kPresentValueInLifeSafetyPoint,
                                                             kTrackingValue,
                                                             kDescription,
                                                             kDeviceType,
                                                             kStatusFlags,
                                                             kEventState,
                                                             kReliability,
                                                             kOutOfService,
                                                             kMode,
                                                             kTimeDelay,
                                                             kNotificationClass,
                                                             kLifeSafetyAlarmValues,
                                                             kAlarmValuesInLifeSafetyPoint,
                                                             kFaultValuesInLifeSafetyPoint,
                                                             kEventEnable,
                                                             kAckedTransitions,
                                                             kNotifyType,
                                                             kEventTimeStamps,
                                                             kSilenced,
                                                             kOperationExpected,
                                                             kMaintenanceRequiredInLifeSafetyPoint,
                                                             kSetting,
                                                             kDirectReading,
                                                             kUnits,
                                                             kMemberOf,
                                                             kProfileName};
constexpr PropertyDescriptor kLifeSafetyZoneProperties[] = {kObjectIdentifier,
                                                            kObjectName,
                                                            kObjectType,
                                                            kPresentValueInLifeSafetyPoint,
                                                            kTrackingValue,
                                                            kDescription,
                                                            kDeviceType,
                                                            kStatusFlags,
                                                            kEventState,
                                                            kReliability,
                                                            kOutOfService,
                                                            kMode,
                                                            kTimeDelay,
                                                            kNotificationClass,
                                                            kLifeSafetyAlarmValues,
                                                            kAlarmValuesInLifeSafetyPoint,
                                                            kFaultValuesInLifeSafetyPoint,
                                                            kEventEnable,
                                                            kAckedTransitions,
                                                            kNotifyType,
                                                            kEventTimeStamps,
                                                            kSilenced,
                                                            kOperationExpected,
                                                            kMaintenanceRequiredInLifeSafetyZone,
                                                            kZoneMembers,
                                                            kMemberOf,
                                                            kProfileName};
constexpr PropertyDescriptor kAccumulatorProperties[] = {kObjectIdentifier,
                                                         kObjectName,
                                                         kObjectType,
                                                         kPresentValueInCommand,
                                                         kDescription,
                                                         kDeviceType,
                                                         kStatusFlags,
                                                         kEventState,
                                                         kReliability,
                                                         kOutOfService,
                                                         kScale,
                                                         kUnits,
                                                         kPrescale,
                                                         kMaxPresValueInAccumulator,
                                                         kValueChangeTime,
                                                         kValueBeforeChange,
                                                         kValueSet,
                                                         kLoggingRecord,
                                                         kLoggingObject,
                                                         kPulseRate,
                                                         kHighLimitInAccumulator,
                                                         kLowLimitInAccumulator,
                                                         kLimitMonitoringInterval,
                                                         kEventType,
                                                         kNotificationClass,
                                                         kTimeDelay,
                                                         kLimitEnable,
                                                         kEventEnable,
                                                         kAckedTransitions,
                                                         kNotifyType,
                                                         kEventTimeStamps,
                                                         kProfileName};
constexpr PropertyDescriptor kPulseConverterProperties[] = {kObjectIdentifier,
                                                            kObjectName,
                                                            kObjectType,
                                                            kDescription,
                                                            kPresentValueInAnalogInput,
                                                            kInputReference,
                                                            kStatusFlags,
                                                            kEventState,
                                                            kReliability,
                                                            kOutOfService,
                                                            kUnits,
                                                            kScaleFactor,
                                                            kAdjustValue,
                                                            kCount,
                                                            kUpdateTime,
                                                            kCountChangeTime,
                                                            kCountBeforeChange,
                                                            kCovIncrement,
                                                            kCovPeriod,
                                                            kNotificationClass,
                                                            kTimeDelay,
                                                            kHighLimitInAnalogInput,
                                                            kLowLimitInAnalogInput,
                                                            kDeadband,
                                                            kLimitEnable,
                                                            kEventEnable,
                                                            kAckedTransitions,
                                                            kNotifyType,
                                                            kEventTimeStamps,
                                                            kProfileName};
// The object types in the order the compiler searches them.
constexpr ObjectTypeEntry kObjectTypes[] = {
    {0, kAnalogInputProperties},        // analog-input
    {1, kAnalogOutputProperties},       // analog-output
    {2, kAnalogValueProperties},        // analog-value
    {3, kBinaryInputProperties},        // binary-input
    {4, kBinaryOutputProperties},       // binary-output
    {5, kBinaryValueProperties},        // binary-value
    {6, kCalendarProperties},           // calendar
    {7, kCommandProperties},            // command
    {8, kDeviceProperties},             // device
    {11, kGroupProperties},             // group
    {12, kLoopProperties},              // loop
    {13, kMultistateInputProperties},   // multistate-input
    {14, kMultistateOutputProperties},  // multistate-output
    {19, kMultistateValueProperties},   // multistate-value
    {15, kNotificationClassProperties}, // notification-class
    {16, kProgramProperties},           // program
    {17, kScheduleProperties},          // schedule
    {9, kEventEnrollmentProperties},    // event-enrollment
    {10, kFileProperties},              // file
    {20, kTrendLogProperties},          // trend-log
    {18, kAveragingProperties},         // averaging
    {21, kLifeSafetyPointProperties},   // life-safety-point
    {22, kLifeSafetyZoneProperties},    // life-safety-zone
    {23, kAccumulatorProperties},       // accumulator
    {24, kPulseConverterProperties},    // pulse-converter
};

} // namespace

std::span<const ObjectTypeEntry> ObjectTypes() {
    return kObjectTypes;
}

const PropertyDescriptor* FindPropertyDescriptor(uint32_t objectType, uint32_t propertyId) {
    const auto* entry =
        std::find_if(std::begin(kObjectTypes), std::end(kObjectTypes),
                     [&](const ObjectTypeEntry& e) { return e.type == objectType; });
    if (entry == std::end(kObjectTypes))
        return nullptr;
    const auto found =
        std::find_if(entry->properties.begin(), entry->properties.end(),
                     [&](const PropertyDescriptor& p) { return p.id == propertyId; });
    return found == entry->properties.end() ? nullptr : &*found;
}

const Member* FindChoiceMember(const Composite& table, uint32_t tag) {
    const auto found = std::find_if(table.members.begin(), table.members.end(),
                                    [&](const Member& m) { return m.tag == tag; });
    return found == table.members.end() ? nullptr : &*found;
}

} // namespace devtplc
