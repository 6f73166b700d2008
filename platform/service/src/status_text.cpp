// The status file's text form and its strict reader.
#include <array>
#include <climits>
#include <cstdio>

#include "plx_service.h"

namespace plxsvc {

namespace {

// Turns a status into four key=value lines and reads such text back. The reader takes one line at
// a time off the front, finds its key in the field table, checks digits and range, and stores the
// value under the table's index. The caller's status is assigned only after all fields were seen,
// so a refused text leaves it as it was.
constexpr size_t kMaxDigits = 10;

bool parse_decimal(std::string_view text, uint64_t max, uint64_t& value) {
    // Ten digits are enough for 4294967295, and no ten-digit number overflows 64 bits, so the sum
    // can be compared with max at the end.
    if (text.empty() || text.size() > kMaxDigits)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= max;
}

struct Field {
    std::string_view key;
    uint64_t min;
    uint64_t max;
};

// ParseStatus picks values by position here, so a new order must be matched there.
constexpr std::array<Field, 4> kFields = {{
    {"state", static_cast<uint64_t>(State::Stopped), static_cast<uint64_t>(State::Paused)},
    {"exit_code", 0, UINT32_MAX},
    {"wait_hint", 0, UINT32_MAX},
    {"pid", 1, INT32_MAX},
}};

// Finds the field of one "key=value" line and reads its value.
bool parse_line(std::string_view line, size_t& index, uint64_t& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    for (index = 0; index < kFields.size(); ++index) {
        const Field& f = kFields[index];
        if (line.substr(0, eq) == f.key)
            return parse_decimal(line.substr(eq + 1), f.max, value) && value >= f.min;
    }
    return false;
}

} // namespace

std::string FormatStatus(const Status& status) {
    char text[kStatusFileLimit];
    std::snprintf(text, sizeof text, "state=%u\nexit_code=%u\nwait_hint=%u\npid=%d\n",
                  static_cast<unsigned>(status.state), status.exit_code, status.wait_hint,
                  static_cast<int>(status.pid));
    return text;
}

bool ParseStatus(std::string_view text, Status& status) {
    if (text.size() > kStatusFileLimit)
        return false;
    std::array<uint64_t, kFields.size()> values{};
    std::array<bool, kFields.size()> seen{};
    while (!text.empty()) {
        size_t end = text.find('\n');
        // An unterminated line is refused, or "pid=77" cut to "pid=7" would pass.
        if (end == std::string_view::npos)
            return false;
        size_t index;
        uint64_t value;
        // A failed parse_line may leave index past the table; the short circuit keeps it from
        // being used.
        if (!parse_line(text.substr(0, end), index, value) || seen[index])
            return false;
        seen[index] = true;
        values[index] = value;
        text.remove_prefix(end + 1);
    }
    for (bool s : seen)
        if (!s)
            return false;
    status.state = static_cast<State>(values[0]);
    status.exit_code = static_cast<uint32_t>(values[1]);
    status.wait_hint = static_cast<uint32_t>(values[2]);
    status.pid = static_cast<pid_t>(values[3]);
    return true;
}

} // namespace plxsvc
