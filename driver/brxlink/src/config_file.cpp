// The configuration keys of the driver's INT file and its reader.
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BacGeneral.h"

namespace {

// This sentinel lies below the minimum of each row that uses it, so no line of the file can store
// it: "APDU_TIMEOUT -1" fails the range check.
constexpr int32_t kNotConfigured = -1;
constexpr int32_t kLargest = 2147483647;
constexpr size_t kLineRead = 256; // 255 characters and the terminator
// The longest key in the table, APDU_MAX_SEGMENTS_TO_SEND, has 25 characters, so a new key fits as
// long as it stays within 39.
constexpr size_t kLongestWord = 39;

// The first word of a line (leading white space skipped) and the decimal
// integer after it; false when the line has no such pair or the word is
// longer than a key can be.
bool SplitLine(const char* line, char (&word)[kLongestWord + 1], long long& value) {
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 can be.
    while (std::isspace(static_cast<unsigned char>(*line)))
        ++line;
    const char* end = line;
    while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    const auto length = static_cast<size_t>(end - line);
    // This must come before the copy: at 39 characters the terminator lands on index 39, the last
    // one of word.
    if (length == 0 || length > kLongestWord)
        return false;
    std::memcpy(word, line, length);
    word[length] = '\0';
    char* after = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good line.
    errno = 0;
    value = std::strtoll(end, &after, 10);
    // "PROCESSID 7" gives 7, and text after the digits is ignored. "PROCESSID=7" is one single
    // word with no number behind it, so it gives false.
    return after != end && errno == 0;
}

} // namespace

// Row order is the key's id; the value members are in storage order.
const CBacGeneral::CParamDesc CBacGeneral::ConfigParamDesc[kConfigParamCount] = {
    {"NETWORK_NUMBER", &CBacGeneral::NetworkNumber, 0, 0, 65535},
    {"PROCESSID", &CBacGeneral::ProcessId, 2, 0, kLargest},
    {"DEFAULTPRIORITY", &CBacGeneral::DefaultPriority, kNotConfigured, 1, 16},
    {"COVRESUBSCRIBE", &CBacGeneral::CovResubscribe, 0, 0, 3600},
    {"BROADCASTTIMEOUT", &CBacGeneral::BroadcastTimeout, 120, 20, 3600},
    {"COMERRRETRYCOUNT", &CBacGeneral::ComErrRetryCount, 3, 1, 10},
    {"DEVICEMONITORPERIOD", &CBacGeneral::DeviceMonitorPeriod, 60, 1, 3600},
    {"HISTORYBUFFERSIZE", &CBacGeneral::HistoryBufferSize, 10, 1, 10000},
    {"WHOISTIMEOUT", &CBacGeneral::WhoIsTimeout, 4, 1, 30},
    {"COV_LIFETIME", &CBacGeneral::CovLifetime, 0, 0, kLargest},
    {"DEVICE_INST_NUM", &CBacGeneral::DeviceInstNum, 4194303, 0, 4194303},
    {"APDU_MAX_LENGTH", &CBacGeneral::ApduMaxLength, kNotConfigured, 0, kLargest},
    {"APDU_SEGMENTATION", &CBacGeneral::ApduSegmentation, kNotConfigured, 0, 3},
    {"APDU_MAX_SEGMENTS", &CBacGeneral::ApduMaxSegments, kNotConfigured, 0, kLargest},
    {"APDU_WINDOW_SIZE", &CBacGeneral::ApduWindowSize, kNotConfigured, 0, kLargest},
    {"APDU_SEGMENT_TIMEOUT", &CBacGeneral::ApduSegmentTimeout, kNotConfigured, 0, kLargest},
    {"APDU_TIMEOUT", &CBacGeneral::ApduTimeout, kNotConfigured, 0, kLargest},
    {"APDU_NUM_RETRIES", &CBacGeneral::ApduNumRetries, kNotConfigured, 0, kLargest},
    {"APDU_MAX_SEGMENTS_TO_SEND", &CBacGeneral::ApduMaxSegmentsToSend, kNotConfigured, 0, kLargest},
};

// A null path or a file that cannot be opened leaves the current values as they are. When a key
// occurs twice, the last line within range wins.
void CBacGeneral::LoadConfigFile(const char* path) {
    FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (file == nullptr)
        return;
    char line[kLineRead];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char word[kLongestWord + 1];
        long long value = 0;
        int id = 0;
        if (!SplitLine(line, word, value) || !GetConfigParamId(word, &id))
            continue;
        const CParamDesc& row = ConfigParamDesc[id];
        // The comparison is made in long long, before the narrowing, and the bounds fit 32 bits,
        // so the cast below loses nothing. "BROADCASTTIMEOUT 10" is below 20 and leaves the
        // earlier value in place.
        if (value < row.minimum || value > row.maximum)
            continue;
        this->*row.value = static_cast<int32_t>(value);
        LogDebugInfo("BACnet: Info, BRXLINK, Read configuration, found parameter %s, value = %d",
                     word, static_cast<int>(value));
    }
    std::fclose(file);
}

// Keys match without regard to case. A caller that only wants to know whether a key exists may
// pass a null id, and an unknown key leaves *id untouched.
bool CBacGeneral::GetConfigParamId(const char* key, int* id) {
    if (key == nullptr)
        return false;
    for (int row = 0; row < kConfigParamCount; ++row)
        if (strcasecmp(key, ConfigParamDesc[row].name) == 0) {
            if (id != nullptr)
                *id = row;
            return true;
        }
    return false;
}

// Takes the row number that GetConfigParamId gives. The bounds check keeps a stray id from
// indexing outside the table, and *value is written only on success.
bool CBacGeneral::GetConfigParamValue(int id, int* value) const {
    if (id < 0 || id >= kConfigParamCount || value == nullptr)
        return false;
    *value = this->*ConfigParamDesc[id].value;
    return true;
}
