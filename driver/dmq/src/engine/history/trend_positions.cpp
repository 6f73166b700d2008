// Trend positions and the last transfer time in BAC_Hist.ini.
#include "trend_positions.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kManagerSection = "HistoryManager";
constexpr const char* kLastTransferKey = "LastTransferTime";
constexpr const char* kPositionSection = "Trend position";
constexpr uint16_t kFirstPositionYear = 2000;

// Blanks matter only at the edge, where trimming would lose them. '%' is escaped too, so two names
// can't share a key: "A=" gives "A%3D", while a literal "A%3D" gives "A%253D". Bytes from 0x80 up
// pass unchanged.
bool NeedsEscape(unsigned char c, bool atEdge) {
    return c < 0x20 || c == 0x7F || std::strchr("%=[];", c) != nullptr ||
           (atEdge && (c == ' ' || c == '\t'));
}

// Braces zero the whole value, so only the date needs setting and the time stays 00:00:00.00.
PELORIX_DATE_TIME FirstPosition() {
    PELORIX_DATE_TIME start{};
    start.Date.Year = kFirstPositionYear;
    start.Date.Month = 1;
    start.Date.DayOfMonth = 1;
    return start;
}

// A missing and an empty entry both give nullopt, leaving the fallback to the caller.
std::optional<PELORIX_DATE_TIME> StoredPosition(const CProfileFile& file, const std::string& key) {
    const std::optional<std::string> value = file.Get(kPositionSection, key);
    if (!value || value->empty())
        return std::nullopt;
    return ParseHistoryTime(*value);
}

} // namespace

// Device 12 with the name "Temp=1 " gives "12:Temp%3D1%20".
std::string TrendPositionKey(uint32_t deviceInstance, const std::string& objectName) {
    std::string key = std::to_string(deviceInstance) + ":";
    for (size_t i = 0; i < objectName.size(); ++i) {
        const auto c = static_cast<unsigned char>(objectName[i]);
        // The key follows the device's colon, so only the name's last
        // character can sit at the edge of the trimmed key.
        if (NeedsEscape(c, i + 1 == objectName.size())) {
            // Holds '%', two hex digits and the terminator; c must stay unsigned, as a negative
            // char would print as eight digits.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            key += code;
        } else {
            key += static_cast<char>(c);
        }
    }
    return key;
}

// Loads its own copy of the file, so changes a CTrendPositions has not saved yet are not seen
// here.
HistorySystemTime ReadLastTransferTime(const std::string& path) {
    CProfileFile file;
    file.Load(path);
    const std::optional<std::string> value = file.Get(kManagerSection, kLastTransferKey);
    HistorySystemTime none;
    if (!value)
        return none;
    return ParseHistorySystemTime(*value).value_or(none);
}

CTrendPositions::CTrendPositions(std::string path) : path_(std::move(path)) {
    file_.Load(path_);
}

PELORIX_DATE_TIME CTrendPositions::Read(uint32_t deviceInstance,
                                        const std::string& objectName) const {
    const std::string key = TrendPositionKey(deviceInstance, objectName);
    // The presence of the trend's own key decides, not its content: an emptied position restarts
    // at the first position instead of falling back to the older key.
    if (file_.Get(kPositionSection, key))
        return StoredPosition(file_, key).value_or(FirstPosition());
    // The older key is the raw object-name, neither escaped nor tied to a device, so equal names
    // on two devices read the same entry.
    return StoredPosition(file_, objectName).value_or(FirstPosition());
}

// An older key stays in the file, but Read no longer looks at it once this one exists.
void CTrendPositions::Write(uint32_t deviceInstance, const std::string& objectName,
                            const PELORIX_DATE_TIME& position) {
    file_.Set(kPositionSection, TrendPositionKey(deviceInstance, objectName),
              FormatHistoryTime(position));
}

void CTrendPositions::WriteLastTransferTime(const HistorySystemTime& time) {
    file_.Set(kManagerSection, kLastTransferKey, FormatHistoryTime(time));
}

bool CTrendPositions::Save() const {
    return file_.Save(path_);
}
