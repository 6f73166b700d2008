/*
 * Decides which device commands and new objects the browser offers, checks what the user typed for
 * them and words the log lines. The supported-services bits switch the menu entries, while
 * IsCreationAllowed and OfferedProperties work on the same four object types and have to be
 * changed together. ParseNewInstance and DccDuration prepare values for a request, and
 * RefusedValueIndex leads from a failed creation back to a row. The functions share no state and
 * need no order of calls.
 */
#include "DeviceCommandRules.h"

#include <charconv>
#include <cstdio>

#include "BacGeneral.h"
#include "plxenums.h"

namespace dmq::browser {

namespace {

// Services 0 to 39 fit the five bytes of the services the cache keeps.
constexpr uint32_t kServiceCount = 40;
constexpr uint32_t kBitsPerByte = 8;
// Bit strings count from the top bit of each byte, so bit 0 is 0x80 and bit 7 is 0x01.
constexpr BYTE kFirstBit = 0x80;
// One below 4194303, the largest 22-bit number, which BACnet keeps from being a real instance.
constexpr uint32_t kLastInstance = 4194302;

std::string FormatLine(const char* format, auto... args) {
    // snprintf cuts a longer line at 255 characters and still ends it with a zero.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

bool IsServiceSupported(const PELORIX_BIT_STRING& services, uint32_t service) {
    // Checked before the array is touched: service 40 would lie in byte 5, past the five bytes
    // kept.
    if (service >= kServiceCount) {
        std::fputs("ServiceId Out-Of-range\n", stderr);
        return false;
    }
    // Service 17, for example, is in byte 17 / 8 = 2 at bit 17 % 8 = 1, so the mask is 0x40.
    const BYTE mask = static_cast<BYTE>(kFirstBit >> (service % kBitsPerByte));
    return (services.Bits[service / kBitsPerByte] & mask) != 0;
}

DeviceMenuState GetDeviceMenuState(const std::optional<PELORIX_BIT_STRING>& services) {
    // With the services unknown, both commands stay off.
    if (!services)
        return {false, false};
    return {IsServiceSupported(*services, PLX_CONF_DEVICE_COMMUNICATION_CONTROL),
            IsServiceSupported(*services, PLX_CONF_REINITIALIZE_DEVICE)};
}

// A type added here also needs a case in OfferedProperties, or it is offered with name and
// description only.
bool IsCreationAllowed(uint32_t objectType) {
    switch (objectType) {
    case PLX_OBJ_EVENT_ENROLLMENT:
    case PLX_OBJ_FILE:
    case PLX_OBJ_NOTIFICATION_CLASS:
    case PLX_OBJ_TREND_LOG:
        return true;
    default:
        return false;
    }
}

std::vector<PELORIX_PROPERTY_ID> OfferedProperties(uint32_t objectType) {
    // Name and description come first for every type; the type's own properties follow in the
    // order listed.
    std::vector<PELORIX_PROPERTY_ID> rows{PLX_PROP_OBJECT_NAME, PLX_PROP_DESCRIPTION};
    std::vector<PELORIX_PROPERTY_ID> more;
    switch (objectType) {
    case PLX_OBJ_EVENT_ENROLLMENT:
        more = {PLX_PROP_EVENT_TYPE,       PLX_PROP_NOTIFY_TYPE,
                PLX_PROP_EVENT_PARAMETERS, PLX_PROP_OBJECT_PROPERTY_REFERENCE,
                PLX_PROP_EVENT_ENABLE,     PLX_PROP_NOTIFICATION_CLASS,
                PLX_PROP_PROFILE_NAME};
        break;
    case PLX_OBJ_FILE:
        more = {PLX_PROP_FILE_TYPE, PLX_PROP_READ_ONLY, PLX_PROP_FILE_ACCESS_METHOD,
                PLX_PROP_PROFILE_NAME};
        break;
    case PLX_OBJ_NOTIFICATION_CLASS:
        more = {PLX_PROP_NOTIFICATION_CLASS, PLX_PROP_PRIORITY, PLX_PROP_ACK_REQUIRED,
                PLX_PROP_PROFILE_NAME};
        break;
    case PLX_OBJ_TREND_LOG:
        more = {PLX_PROP_LOG_ENABLE,
                PLX_PROP_START_TIME,
                PLX_PROP_STOP_TIME,
                PLX_PROP_LOG_DEVICE_OBJECT_PROPERTY,
                PLX_PROP_LOG_INTERVAL,
                PLX_PROP_COV_RESUBSCRIPTION_INTERVAL,
                PLX_PROP_CLIENT_COV_INCREMENT,
                PLX_PROP_STOP_WHEN_FULL,
                PLX_PROP_BUFFER_SIZE,
                PLX_PROP_NOTIFICATION_THRESHOLD,
                PLX_PROP_NOTIFICATION_CLASS,
                PLX_PROP_EVENT_ENABLE,
                PLX_PROP_NOTIFY_TYPE,
                PLX_PROP_PROFILE_NAME};
        break;
    default:
        break;
    }
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

std::optional<NewInstance> ParseNewInstance(const std::string& text) {
    // Empty text is a valid answer meaning that no number was given, which the false flag tells
    // apart from a typed one. Malformed text gives nullopt.
    if (text.empty())
        return NewInstance{false, 0};
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign, and reports a number too big for 32 bits
    // as an error instead of wrapping it.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The end test refuses "12a", of which only "12" was read. 0 is refused as well, so accepted
    // numbers run from 1 to 4194302.
    if (error != std::errc() || at != end || value < 1 || value > kLastInstance)
        return std::nullopt;
    return NewInstance{true, value};
}

int RefusedValueIndex(uint32_t firstFailed, size_t valueCount) {
    // firstFailed counts from 1, and 0 names no value. With three values, 2 gives index 1, while 0
    // and 4 both fall back to the first row.
    if (firstFailed == 0 || firstFailed > valueCount)
        return 0;
    return static_cast<int>(firstFailed - 1);
}

uint32_t DccDuration(bool indefinite, uint32_t minutes) {
    // 0 stands for no time limit, so a limited duration has to be at least 1 minute.
    return indefinite ? 0 : minutes;
}

std::string RebootLogText(uint32_t device, bool cold) {
    return FormatLine("Rebooting device %d: %s", static_cast<int>(device),
                      cold ? "ColdRestart" : "WarmRestart");
}

std::string DisableLogText(uint32_t device, uint32_t mode) {
    return FormatLine("Disabling device %d: Mode %d", static_cast<int>(device),
                      static_cast<int>(mode));
}

std::string EnableLogText(uint32_t device) {
    return FormatLine("Enabling Device %d", static_cast<int>(device));
}

std::string CommandFailedText(const char* kind, uint32_t device, PELORIX_STATUS status) {
    return FormatLine("%s device %d failed: %s", kind, static_cast<int>(device),
                      CBacGeneral::GetStatusString(status));
}

std::string InvalidHandleText(uint32_t device) {
    return FormatLine("Can not access device %d: Invalid Handle", static_cast<int>(device));
}

} // namespace dmq::browser
