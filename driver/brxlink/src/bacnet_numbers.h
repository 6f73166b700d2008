// The BACnet numbers that the rules of the text module name: property
// identifiers and object types. The big tables hold the standard's numbers as
// data; code that decides on a number uses these names.
#pragma once

#include <cstdint>

namespace brxlink::bacnet {

// Property identifiers.
inline constexpr uint32_t kAckedTransitions = 0;
inline constexpr uint32_t kAckRequired = 1;
inline constexpr uint32_t kAction = 2;
inline constexpr uint32_t kAlarmValue = 6;
inline constexpr uint32_t kAlarmValues = 7;
inline constexpr uint32_t kControlledVariableUnits = 20;
inline constexpr uint32_t kDerivativeConstantUnits = 27;
inline constexpr uint32_t kEffectivePeriod = 32;
inline constexpr uint32_t kEventEnable = 35;
inline constexpr uint32_t kEventState = 36;
inline constexpr uint32_t kEventType = 37;
inline constexpr uint32_t kFaultValues = 39;
inline constexpr uint32_t kFeedbackValue = 40;
inline constexpr uint32_t kHighLimit = 45;
inline constexpr uint32_t kIntegralConstantUnits = 50;
inline constexpr uint32_t kListOfObjectPropertyReferences = 54;
inline constexpr uint32_t kLocalDate = 56;
inline constexpr uint32_t kLowLimit = 59;
inline constexpr uint32_t kMaxPresValue = 65;
inline constexpr uint32_t kObjectList = 76;
inline constexpr uint32_t kObjectPropertyReference = 78;
inline constexpr uint32_t kObjectType = 79;
inline constexpr uint32_t kOutputUnits = 82;
inline constexpr uint32_t kPolarity = 84;
inline constexpr uint32_t kPresentValue = 85;
inline constexpr uint32_t kPriority = 86;
inline constexpr uint32_t kPriorityArray = 87;
inline constexpr uint32_t kProgramChange = 90;
inline constexpr uint32_t kProgramState = 92;
inline constexpr uint32_t kProportionalConstantUnits = 94;
inline constexpr uint32_t kProtocolObjectTypesSupported = 96;
inline constexpr uint32_t kReasonForHalt = 100;
inline constexpr uint32_t kRecipientList = 102;
inline constexpr uint32_t kReliability = 103;
inline constexpr uint32_t kRelinquishDefault = 104;
inline constexpr uint32_t kStateText = 110;
inline constexpr uint32_t kSystemStatus = 112;
inline constexpr uint32_t kTimeSynchronizationRecipients = 116;
inline constexpr uint32_t kUnits = 117;
inline constexpr uint32_t kConfigurationFiles = 154;
inline constexpr uint32_t kMaintenanceRequired = 158;
inline constexpr uint32_t kMode = 160;
inline constexpr uint32_t kOperationExpected = 161;
inline constexpr uint32_t kSilenced = 163;
inline constexpr uint32_t kTrackingValue = 164;
inline constexpr uint32_t kLifeSafetyAlarmValues = 166;
inline constexpr uint32_t kSlaveProxyEnable = 172;
inline constexpr uint32_t kLoggingRecord = 184;

// Object types.
inline constexpr uint32_t kAnalogInput = 0;
inline constexpr uint32_t kAnalogOutput = 1;
inline constexpr uint32_t kAnalogValue = 2;
inline constexpr uint32_t kBinaryInput = 3;
inline constexpr uint32_t kBinaryOutput = 4;
inline constexpr uint32_t kBinaryValue = 5;
inline constexpr uint32_t kCalendar = 6;
inline constexpr uint32_t kCommand = 7;
inline constexpr uint32_t kEventEnrollment = 9;
inline constexpr uint32_t kGroup = 11;
inline constexpr uint32_t kLoop = 12;
inline constexpr uint32_t kMultistateInput = 13;
inline constexpr uint32_t kMultistateOutput = 14;
inline constexpr uint32_t kNotificationClass = 15;
inline constexpr uint32_t kSchedule = 17;
inline constexpr uint32_t kMultistateValue = 19;
inline constexpr uint32_t kLifeSafetyPoint = 21;
inline constexpr uint32_t kLifeSafetyZone = 22;
inline constexpr uint32_t kAccumulator = 23;
inline constexpr uint32_t kPulseConverter = 24;

// The enumerations that a few printers name by a fixed key property: the day
// of week and the month of a date, and the days of a destination's bit string.
inline constexpr uint32_t kKeyDayOfWeek = kEffectivePeriod;
inline constexpr uint32_t kKeyMonth = kLocalDate;
inline constexpr uint32_t kKeyWeekdayBits = kRecipientList;
inline constexpr uint32_t kKeyBinaryPV = kPresentValue;
inline constexpr uint32_t kKeyPropertyId = kObjectPropertyReference;
inline constexpr uint32_t kKeyObjectType = kObjectType;

} // namespace brxlink::bacnet
