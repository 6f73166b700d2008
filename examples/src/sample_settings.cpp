// The sample server's settings.
#include "sample_settings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "osa.h"

namespace sample {

namespace {

constexpr char kGroup[] = "Sample\\";
constexpr uint32_t kMaxInstance = 4194302; // 4194303 is the wildcard instance
constexpr size_t kDigestDigits = 64;
// One subscriber's default share: an eighth of the table, but at least four
// (or the whole of a smaller table).
constexpr uint32_t kRequesterShare = 8, kRequesterFloor = 4;

// A DWORD value of the group, or its default when missing or outside
// [low, high].
uint32_t read_number(const char* name, uint32_t def, uint32_t low, uint32_t high) {
    const std::string path = std::string(kGroup) + name;
    int32_t value = static_cast<int32_t>(def);
    if (!OSAReadLong(path.c_str(), &value, static_cast<int32_t>(def)))
        return def;
    const auto v = static_cast<uint32_t>(value);
    if (v < low || v > high) {
        OSALogMessage(OSA_LOG_WARNING, "Sample: %s %u is outside %u to %u; %u is used",
                      path.c_str(), v, low, high, def);
        return def;
    }
    return v;
}

bool is_digest(const std::string& text) {
    if (text.size() != kDigestDigits)
        return false;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    return true;
}

// The password digest in lower case; empty when missing or malformed.
std::string read_digest() {
    char text[kDigestDigits + 2] = {};
    uint32_t size = sizeof text;
    const std::string path = std::string(kGroup) + "Reinit_Password_Sha256";
    if (!OSAReadString(path.c_str(), text, &size, "") || text[0] == '\0')
        return {};
    std::string digest(text);
    if (!is_digest(digest)) {
        OSALogMessage(OSA_LOG_WARNING,
                      "Sample: %s is not 64 hexadecimal digits; ReinitializeDevice is refused",
                      path.c_str());
        return {};
    }
    for (char& c : digest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digest;
}

} // namespace

Settings ReadSettings() {
    Settings s;
    s.device_instance = read_number("Device_Instance", s.device_instance, 0, kMaxInstance);
    s.simulation_period = read_number("Simulation_Period", s.simulation_period, 0, 3600);
    s.simulated_inputs = read_number("Simulated_Inputs", s.simulated_inputs, 0, 100);
    s.max_subscriptions = read_number("Max_Subscriptions", s.max_subscriptions, 1, 1024);
    s.max_subscriptions_per_requester =
        read_number("Requester_Subscriptions",
                    std::max(s.max_subscriptions / kRequesterShare,
                             std::min(s.max_subscriptions, kRequesterFloor)),
                    1, s.max_subscriptions);
    s.reinit_password_digest = read_digest();
    return s;
}

} // namespace sample
