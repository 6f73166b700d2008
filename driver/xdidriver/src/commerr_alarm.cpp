/*
 * Builds the host alarm for one BACnet device from text settings read anew on each call. A setting
 * passes through a fetch, a strict parse and a fallback to its built-in default, so an absent or
 * malformed one does not stop the alarm. Yes/no settings are folded into two bit masks, one for
 * targets and one for attributes. The host's result goes back to the caller unchanged.
 */
#include "commerr_alarm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

#include "brx_host.h"

namespace xdi {

namespace {

// Room for YES and its terminator.
constexpr uint32_t kYesNoBuffer = 4;
// Room for the ten digits of 4294967295 and a terminator.
constexpr uint32_t kNumberBuffer = 11;
constexpr uint32_t kTextBuffer = 261;
constexpr size_t kAlarmTextSize = 128;
// Added to the target mask whatever the environment says, so the mask is not 0 even with every
// target switched off.
constexpr uint32_t kTargetAlways = 1u << 27;
constexpr uint16_t kValue38 = 32;
constexpr uint16_t kValue40 = 0xFFFF;
constexpr uint32_t kAccessList = 1;

struct Flag {
    const char* key;
    unsigned bit;
    bool byDefault;
};

constexpr Flag kTargetFlags[] = {
    {"ALARM_COMMERRXDI_PRINTER", 31, true},
    {"ALARM_COMMERRXDI_ANN", 30, true},
    {"ALARM_COMMERRXDI_POPUP", 29, true},
    {"ALARM_COMMERRXDI_POPUPBUZZ", 16, false},
};
constexpr Flag kAttributeFlags[] = {
    {"ALARM_COMMERRXDI_DISCARD", 0, true},     {"ALARM_COMMERRXDI_AUTOACK", 1, false},
    {"ALARM_COMMERRXDI_AUTOEND", 2, false},    {"ALARM_COMMERRXDI_HISTORY", 4, true},
    {"ALARM_COMMERRXDI_SYSTEMWIDE", 5, false}, {"ALARM_COMMERRXDI_INHIBIT", 15, false},
};

class Environment {
public:
    explicit Environment(uint8_t host) : host_(host) {}

    std::optional<std::string> Read(const char* key, uint32_t size) const {
        std::string buffer(size, '\0');
        if (BrxGetEnv(host_, key, buffer.data(), size) != BRX_OK)
            return std::nullopt;
        // Cuts the zero padding off; otherwise an empty setting would be a string of zero bytes
        // and the empty() test in ParseNumber would miss it.
        buffer.resize(::strnlen(buffer.data(), size));
        return buffer;
    }
    bool YesNo(const char* key, bool byDefault) const {
        const auto text = Read(key, kYesNoBuffer);
        const auto value = text ? ParseYesNo(*text) : std::nullopt;
        return value.value_or(byDefault);
    }
    template <typename T> T Number(const char* key, T byDefault) const {
        const auto text = Read(key, kNumberBuffer);
        const auto value = text ? ParseNumber(*text) : std::nullopt;
        // A number too large for T gives the default instead of being cut: a severity of 70000
        // becomes 99, not 4464.
        if (!value || *value > std::numeric_limits<T>::max())
            return byDefault;
        return static_cast<T>(*value);
    }
    std::string Text(const char* key, const char* byDefault) const {
        return Read(key, kTextBuffer).value_or(byDefault);
    }
    // With none of the keys set, the target flags give bits 31, 30 and 29, which is 0xE0000000,
    // and the attribute flags give bits 0 and 4, which is 0x11.
    template <size_t N> uint32_t Bits(const Flag (&flags)[N]) const {
        uint32_t bits = 0;
        for (const Flag& f : flags)
            if (YesNo(f.key, f.byDefault))
                bits |= 1u << f.bit;
        return bits;
    }

private:
    uint8_t host_;
};

void CopyText(char* into, size_t size, const std::string& text) {
    // Longer text is cut to leave room for the terminator. The size must be at least 1, because
    // size - 1 would wrap around at 0.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(into, text.data(), n);
    into[n] = '\0';
}

} // namespace

std::optional<bool> ParseYesNo(const std::string& text) {
    if (::strcasecmp(text.c_str(), "Y") == 0 || ::strcasecmp(text.c_str(), "YES") == 0)
        return true;
    if (::strcasecmp(text.c_str(), "N") == 0 || ::strcasecmp(text.c_str(), "NO") == 0)
        return false;
    return std::nullopt;
}

std::optional<uint64_t> ParseNumber(const std::string& text) {
    // strtoull itself skips a leading space and accepts a sign, turning "-1" into the largest
    // 64-bit value, so these are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return std::nullopt;
    // strtoull sets errno on overflow but does not reset it, so an older error would otherwise
    // look like a failed parse.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // The end pointer must have reached the terminator: "12a" stops at the a and is refused, as is
    // text without a digit.
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

uint16_t RaiseCommErrAlarm(uint8_t hostClient, uint32_t device, uint32_t* alertId) {
    const Environment env(hostClient);
    const std::string family = env.Text("ALARM_COMMERRXDI_FAMILY", "COMMERR");
    const uint16_t severity = env.Number<uint16_t>("ALARM_COMMERRXDI_SEVERITY", 99);
    const uint16_t zone = env.Number<uint16_t>("ALARM_COMMERRXDI_ZONE", 99);
    const uint32_t targets = env.Bits(kTargetFlags) | kTargetAlways;
    // The highest attribute bit is 15, so the cast to 16 bits loses nothing; a flag at bit 16 or
    // above would vanish here.
    const auto attributes = static_cast<uint16_t>(env.Bits(kAttributeFlags));
    BRX_ALARM_MESSAGING messaging{};
    messaging.recipientsGroup = env.Number<uint32_t>("ALARM_COMMERRXDI_AAM_GROUPS", 0);
    CopyText(messaging.printerFile, sizeof messaging.printerFile,
             env.Text("ALARM_COMMERRXDI_AAM_FILE", ""));
    CopyText(messaging.voiceFile, sizeof messaging.voiceFile,
             env.Text("ALARM_COMMERRXDI_AAM_VOICEFILE", ""));
    messaging.synthesized = env.YesNo("ALARM_COMMERRXDI_AAM_SYNTHESIZED", false) ? 1 : 0;
    BRX_ALARM_ACTIONS actions{};
    actions.size = sizeof actions;
    char text[kAlarmTextSize];
    std::snprintf(text, sizeof text,
                  "Communication error on BACnet device %d, all alarms are uncertain",
                  static_cast<int>(device));
    return BrxStartAlarm(hostClient, family.c_str(), text, severity, targets, zone, "", attributes,
                         0, 0, kValue38, kValue40, &actions, kAccessList, 0, &messaging, "", "", 0,
                         nullptr, alertId);
}

} // namespace xdi
