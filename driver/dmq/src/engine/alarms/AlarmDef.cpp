/*
 * Converts an alarm definition between the CAlarmDef members and the host's flat byte record. Get
 * writes each member at its fixed offset and Set reads the same offsets back, so a field added to
 * one needs its twin in the other. Texts go through PutText and TakeText, which handle cutting and
 * termination, and numbers through PutWord and TakeWord, whose width comes from the member's type.
 * Neither direction reports errors: a text that is too long is cut silently.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "AlarmRules.h"

namespace {

// The longest texts the host takes; the family and text fields hold spare
// bytes beyond them.
constexpr size_t kFamilyChars = 64;
constexpr size_t kTextChars = 253;

// Fills a field of size bytes with text cut to at most maxChars characters
// (size - 1 by default) and zeros behind it.
void PutText(BRX_ALERT_DEF_EXP& record, size_t offset, size_t size, const std::string& text,
             size_t maxChars = SIZE_MAX) {
    // One byte is kept back for the terminator, so size must be at least 1; at 0 the subtraction
    // would wrap. A family of 70 characters is cut to 64 by maxChars. The count is in bytes, so a
    // cut can fall inside a multibyte character.
    size_t n = std::min({text.size(), size - 1, maxChars});
    std::memset(record.bytes + offset, 0, size);
    std::memcpy(record.bytes + offset, text.data(), n);
}

std::string TakeText(const BRX_ALERT_DEF_EXP& record, size_t offset, size_t size) {
    const char* field = reinterpret_cast<const char*>(record.bytes + offset);
    // strnlen stops at the end of the field, so a text that fills it without a terminator is still
    // read within bounds.
    return std::string(field, strnlen(field, size));
}

// The host record's words are unaligned, so they are copied byte-wise.
template <typename T> void PutWord(BRX_ALERT_DEF_EXP& record, size_t offset, T value) {
    // sizeof value decides how many bytes are written, so changing a member's type in CAlarmDef
    // changes the record's layout.
    std::memcpy(record.bytes + offset, &value, sizeof value);
}

template <typename T> void TakeWord(const BRX_ALERT_DEF_EXP& record, size_t offset, T& value) {
    std::memcpy(&value, record.bytes + offset, sizeof value);
}

} // namespace

// Bytes of the record that belong to no field written here keep what the caller left in them.
void CAlarmDef::Get(BRX_ALERT_DEF_EXP& record) const {
    PutText(record, BRX_ADE_FAMILY, BRX_ADE_FAMILY_SIZE, family, kFamilyChars);
    PutWord(record, BRX_ADE_SEVERITY, severity);
    PutWord(record, BRX_ADE_TARGETS, targets);
    PutWord(record, BRX_ADE_ZONE, zone);
    PutWord(record, BRX_ADE_ATTRIBUTES, attributes);
    PutText(record, BRX_ADE_HELP, BRX_ADE_HELP_SIZE, helpFile);
    PutText(record, BRX_ADE_TEXT, BRX_ADE_TEXT_SIZE, text, kTextChars);
    PutWord(record, BRX_ADE_ACTION_FLAGS, actionFlags);
    PutText(record, BRX_ADE_START_MACRO, BRX_ADE_MACRO_SIZE, startMacro);
    PutText(record, BRX_ADE_ACK_MACRO, BRX_ADE_MACRO_SIZE, ackMacro);
    PutText(record, BRX_ADE_END_MACRO, BRX_ADE_MACRO_SIZE, endMacro);
    PutWord(record, BRX_ADE_ACCESS_LIST, accessList);
    PutText(record, BRX_ADE_IMAGE, BRX_ADE_NAME_SIZE, image);
    PutText(record, BRX_ADE_ZONE_NAME, BRX_ADE_NAME_SIZE, zoneName);
    PutWord(record, BRX_ADE_RECIPIENTS, recipientsGroup);
    PutText(record, BRX_ADE_PRINTER_FILE, BRX_ADE_FILE_SIZE, printerFile);
    PutText(record, BRX_ADE_VOICE_FILE, BRX_ADE_FILE_SIZE, voiceFile);
    // The cast keeps this to one byte; the bare conditional is an int and would overwrite the
    // bytes behind the flag.
    PutWord(record, BRX_ADE_SYNTHESIZED, static_cast<uint8_t>(synthesizedText ? 1 : 0));
    for (size_t i = 0; i < BRX_ADE_USER_FIELD_COUNT; ++i) {
        PutText(record, BRX_ADE_USER_FIELDS + i * BRX_ADE_USER_FIELD_SIZE, BRX_ADE_USER_FIELD_SIZE,
                userFields[i]);
    }
    PutText(record, BRX_ADE_WINDOW, BRX_ADE_NAME_SIZE, window);
    PutText(record, BRX_ADE_CONTEXT, BRX_ADE_NAME_SIZE, context);
}

// Host texts are taken at full field width: the limits of 64 and 253 characters apply only when
// Get writes them back.
void CAlarmDef::Set(const BRX_ALERT_DEF_EXP& record) {
    family = TakeText(record, BRX_ADE_FAMILY, BRX_ADE_FAMILY_SIZE);
    TakeWord(record, BRX_ADE_SEVERITY, severity);
    TakeWord(record, BRX_ADE_TARGETS, targets);
    TakeWord(record, BRX_ADE_ZONE, zone);
    TakeWord(record, BRX_ADE_ATTRIBUTES, attributes);
    helpFile = TakeText(record, BRX_ADE_HELP, BRX_ADE_HELP_SIZE);
    text = TakeText(record, BRX_ADE_TEXT, BRX_ADE_TEXT_SIZE);
    TakeWord(record, BRX_ADE_ACTION_FLAGS, actionFlags);
    startMacro = TakeText(record, BRX_ADE_START_MACRO, BRX_ADE_MACRO_SIZE);
    ackMacro = TakeText(record, BRX_ADE_ACK_MACRO, BRX_ADE_MACRO_SIZE);
    endMacro = TakeText(record, BRX_ADE_END_MACRO, BRX_ADE_MACRO_SIZE);
    TakeWord(record, BRX_ADE_ACCESS_LIST, accessList);
    image = TakeText(record, BRX_ADE_IMAGE, BRX_ADE_NAME_SIZE);
    zoneName = TakeText(record, BRX_ADE_ZONE_NAME, BRX_ADE_NAME_SIZE);
    TakeWord(record, BRX_ADE_RECIPIENTS, recipientsGroup);
    printerFile = TakeText(record, BRX_ADE_PRINTER_FILE, BRX_ADE_FILE_SIZE);
    voiceFile = TakeText(record, BRX_ADE_VOICE_FILE, BRX_ADE_FILE_SIZE);
    // Any nonzero byte counts as true, and Get then writes it back as 1.
    synthesizedText = record.bytes[BRX_ADE_SYNTHESIZED] != 0;
    for (size_t i = 0; i < BRX_ADE_USER_FIELD_COUNT; ++i) {
        userFields[i] = TakeText(record, BRX_ADE_USER_FIELDS + i * BRX_ADE_USER_FIELD_SIZE,
                                 BRX_ADE_USER_FIELD_SIZE);
    }
    window = TakeText(record, BRX_ADE_WINDOW, BRX_ADE_NAME_SIZE);
    context = TakeText(record, BRX_ADE_CONTEXT, BRX_ADE_NAME_SIZE);
}
