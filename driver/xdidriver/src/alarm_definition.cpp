/*
 * Finds the definition for a device alarm and turns it into the record that starts a host alarm.
 * RouteAlarm asks the alarm rules first and falls back to the console's priority ranges, where
 * family, text and severity are filled in from the alarm itself. BuildAlarmStart then copies the
 * definition's texts into an AlarmStartTexts and points the record at them, so that object must
 * stay alive and unchanged while the record is in use. A definition is a plain byte block, which
 * the Def functions read and write by offset and size.
 */
#include "alarm_definition.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AlarmRules.h"
#include "DmqManager.h"
#include "alarm_texts.h"

namespace xdi {

namespace {

// The family holds 64 characters of the range's family and the object name.
constexpr size_t kFamilyChars = 64;
// The routed text holds at most 253 characters.
constexpr size_t kRoutedTextChars = 253;
// These two values are the same for every alarm; no field of the definition feeds them.
constexpr uint16_t kStartValue38 = 1;
constexpr uint16_t kStartValue40 = 0xFFFF;

// Stops at the first zero or at size, so a field filled to its last byte without a terminator is
// not read past its end.
std::string Bounded(const char* text, size_t size) {
    return std::string(text, ::strnlen(text, size));
}

std::optional<BRX_ALERT_DEF_EXP> FromRule(const BACnetMessage_alarm& alarm) {
    CAlarmDef rule;
    const CDevObjRef ref(alarm.device, static_cast<int32_t>(alarm.object.Type),
                         alarm.object.InstNum);
    if (!AlarmRules.Search(ref, rule))
        return std::nullopt;
    BRX_ALERT_DEF_EXP def{};
    SetDefU32(def, BRX_ADE_SIZE, BRX_ALERT_DEF_EXP_SIZE);
    rule.Get(def);
    return def;
}

// Searches from the back, so the last matching range wins. With ranges 0-100 and 50-80 in that
// order and matching masks, priority 60 takes the second and priority 90 the first.
std::optional<BRX_ALERT_DEF_EXP> FromRanges(const BACnetMessage_alarm& alarm) {
    const std::string name = Bounded(alarm.name, sizeof alarm.name);
    std::optional<BRX_ALERT_DEF_EXP> found;
    // The lock covers the walk over the shared entries. The match is copied out before the unlock,
    // so the changes below work on a private copy and leave the console's definition as it was.
    DmqManager.Lock();
    const auto& entries = allPropPages.otherAlarms.entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->removed != 0 || alarm.priority < it->priorityFrom ||
            alarm.priority > it->priorityTo || match(it->nameMask.c_str(), name.c_str()) == 0)
            continue;
        found = it->definition;
        break;
    }
    DmqManager.Unlock();
    if (!found)
        return std::nullopt;
    BRX_ALERT_DEF_EXP& def = *found;
    // The object name is appended to the family and the result cut to 64 characters; a long family
    // therefore leaves less room for the name.
    std::string family = DefText(def, BRX_ADE_FAMILY, BRX_ADE_FAMILY_SIZE) + name;
    family.resize(std::min(family.size(), kFamilyChars));
    SetDefText(def, BRX_ADE_FAMILY, BRX_ADE_FAMILY_SIZE, family);
    char text[kRoutedTextChars + 1];
    // Gives for example "HIGH_LIMIT on (12,0,3): Room too warm" for state 3. The size argument
    // cuts a long description and keeps the terminator.
    std::snprintf(text, sizeof text, "%s on (%" PRIu32 ",%" PRIu32 ",%" PRIu32 "): %s",
                  EventStateName(alarm.toState), alarm.device, alarm.object.Type,
                  alarm.object.InstNum,
                  Bounded(alarm.description, sizeof alarm.description).c_str());
    SetDefText(def, BRX_ADE_TEXT, BRX_ADE_TEXT_SIZE, text);
    SetDefU16(def, BRX_ADE_SEVERITY, static_cast<uint16_t>(alarm.priority));
    return found;
}

} // namespace

std::string DefText(const BRX_ALERT_DEF_EXP& def, size_t offset, size_t size) {
    return Bounded(reinterpret_cast<const char*>(def.bytes + offset), size);
}

// Clears the whole field first, so no rest of a longer old text stays behind, then copies at most
// size - 1 characters, which leaves a zero at the end. The size must be at least 1, or the
// subtraction wraps around.
void SetDefText(BRX_ALERT_DEF_EXP& def, size_t offset, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memset(def.bytes + offset, 0, size);
    std::memcpy(def.bytes + offset, text.data(), n);
}

// Copying the bytes avoids a misaligned access, as the offset need not be a multiple of the
// value's size.
uint32_t DefU32(const BRX_ALERT_DEF_EXP& def, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, def.bytes + offset, sizeof v);
    return v;
}

uint16_t DefU16(const BRX_ALERT_DEF_EXP& def, size_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, def.bytes + offset, sizeof v);
    return v;
}

void SetDefU16(BRX_ALERT_DEF_EXP& def, size_t offset, uint16_t value) {
    std::memcpy(def.bytes + offset, &value, sizeof value);
}

void SetDefU32(BRX_ALERT_DEF_EXP& def, size_t offset, uint32_t value) {
    std::memcpy(def.bytes + offset, &value, sizeof value);
}

// A rule's definition is returned as the rule gives it; the alarm's name, priority and description
// are worked in only on the range path.
std::optional<BRX_ALERT_DEF_EXP> RouteAlarm(const BACnetMessage_alarm& alarm) {
    if (auto def = FromRule(alarm))
        return def;
    return FromRanges(alarm);
}

void BuildAlarmStart(const BRX_ALERT_DEF_EXP& def, const std::string& text, int64_t startTime,
                     uint16_t milliseconds, AlarmStartTexts& texts, BRX_ALARM_START& start) {
    // All texts are assigned before the record takes their pointers, because assigning a string
    // later could move its buffer and leave the record pointing at freed memory.
    texts.family = DefText(def, BRX_ADE_FAMILY, BRX_ADE_FAMILY_SIZE);
    texts.text = text.substr(0, BRX_ADE_TEXT_SIZE - 1);
    texts.helpFile = DefText(def, BRX_ADE_HELP, BRX_ADE_HELP_SIZE);
    texts.image = DefText(def, BRX_ADE_IMAGE, BRX_ADE_NAME_SIZE);
    texts.zoneName = DefText(def, BRX_ADE_ZONE_NAME, BRX_ADE_NAME_SIZE);
    texts.window = DefText(def, BRX_ADE_WINDOW, BRX_ADE_NAME_SIZE);
    texts.context = DefText(def, BRX_ADE_CONTEXT, BRX_ADE_NAME_SIZE);
    for (size_t i = 0; i < BRX_ADE_USER_FIELD_COUNT; ++i) {
        const std::string field = DefText(def, BRX_ADE_USER_FIELDS + i * BRX_ADE_USER_FIELD_SIZE,
                                          BRX_ADE_USER_FIELD_SIZE);
        // Clearing first matters when texts is used again: a shorter field would otherwise keep
        // the end of the previous one.
        std::memset(texts.userFields[i], 0, BRX_ADE_USER_FIELD_SIZE);
        std::memcpy(texts.userFields[i], field.data(), field.size());
    }

    // Resetting the record zeroes what is not set below, including the macro buffers, into which
    // only the characters are copied.
    start = BRX_ALARM_START{};
    start.size = sizeof start;
    start.family = texts.family.c_str();
    start.text = texts.text.c_str();
    start.severity = DefU16(def, BRX_ADE_SEVERITY);
    start.targets = DefU32(def, BRX_ADE_TARGETS);
    start.zone = DefU16(def, BRX_ADE_ZONE);
    start.helpFile = texts.helpFile.c_str();
    start.attributes = DefU16(def, BRX_ADE_ATTRIBUTES);
    start.startTime = static_cast<uint32_t>(startTime);
    start.milliseconds = milliseconds;
    start.value38 = kStartValue38;
    start.value40 = kStartValue40;
    start.actions.size = sizeof start.actions;
    start.actions.actionFlags = DefU32(def, BRX_ADE_ACTION_FLAGS);
    const auto macro = [&](size_t offset, char* into) {
        const std::string m = DefText(def, offset, BRX_ADE_MACRO_SIZE);
        std::memcpy(into, m.data(), m.size());
    };
    macro(BRX_ADE_START_MACRO, start.actions.startMacro);
    macro(BRX_ADE_ACK_MACRO, start.actions.ackMacro);
    macro(BRX_ADE_END_MACRO, start.actions.endMacro);
    start.accessList = DefU32(def, BRX_ADE_ACCESS_LIST);
    start.value88 = DefU32(def, BRX_ADE_VALUE_392);
    // The recipients are copied as raw bytes, so the two file names get a forced terminator in
    // case their fields are full.
    std::memcpy(&start.messaging, def.bytes + BRX_ADE_RECIPIENTS, sizeof start.messaging);
    start.messaging.printerFile[sizeof start.messaging.printerFile - 1] = '\0';
    start.messaging.voiceFile[sizeof start.messaging.voiceFile - 1] = '\0';
    start.image = texts.image.c_str();
    start.zoneName = texts.zoneName.c_str();
    start.userFieldCount = BRX_ADE_USER_FIELD_COUNT;
    start.userFields = texts.userFields;
    start.window = texts.window.c_str();
    start.context = texts.context.c_str();
}

} // namespace xdi
