// The host alarm a device event raises: the definition from the alarm
// rules, or from the console's other-alarm ranges for objects without a
// rule, and the alarm-start record built from it.
#pragma once

#include <optional>
#include <string>

#include "BacClientTypes.h"
#include "brx_host.h"

namespace xdi {

// The definition of the alarm's rule, else of the last range (not removed)
// that holds the priority and whose mask matches the object name, with the
// object's name appended to its family, its text "STATE on (d,t,i): desc"
// and its severity the priority. None: the alarm is not routed.
std::optional<BRX_ALERT_DEF_EXP> RouteAlarm(const BACnetMessage_alarm& alarm);

// The texts of a definition, each cut to its field and terminated; the
// alarm-start record points into them.
struct AlarmStartTexts {
    std::string family, text, helpFile, image, zoneName, window, context;
    char userFields[BRX_ADE_USER_FIELD_COUNT][BRX_ADE_USER_FIELD_SIZE] = {};
};

// Fills start from the definition; text is the alarm text already replaced.
void BuildAlarmStart(const BRX_ALERT_DEF_EXP& def, const std::string& text, int64_t startTime,
                     uint16_t milliseconds, AlarmStartTexts& texts, BRX_ALARM_START& start);

// Bounded readers and writers of the definition's fields.
std::string DefText(const BRX_ALERT_DEF_EXP& def, size_t offset, size_t size);
void SetDefText(BRX_ALERT_DEF_EXP& def, size_t offset, size_t size, const std::string& text);
uint32_t DefU32(const BRX_ALERT_DEF_EXP& def, size_t offset);
uint16_t DefU16(const BRX_ALERT_DEF_EXP& def, size_t offset);
void SetDefU16(BRX_ALERT_DEF_EXP& def, size_t offset, uint16_t value);
void SetDefU32(BRX_ALERT_DEF_EXP& def, size_t offset, uint32_t value);

} // namespace xdi
