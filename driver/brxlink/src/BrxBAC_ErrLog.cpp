/*
 * Each message becomes one time-stamped line that goes to standard error and then to the log file,
 * flushed at once. Log checks the size limit before writing and, when the line would pass it, has
 * MoveLogToHis append the log to the history and reopen it empty. Init takes the same path, so a
 * session starts with an empty file. One recursive lock covers the file and the limits, because
 * Init and Log call other locking methods while they hold it.
 */
#include "BrxBAC_ErrLog.h"

#include <cstring>

#include "local_time_stamp.h"

namespace {

constexpr char kLogName[] = "BACnet.log";
constexpr char kHistoryName[] = "BACnetHis.log";
constexpr uint64_t kMegabyte = uint64_t{1} << 20;

const char* TypeText(MSG_TYPE type) {
    switch (type) {
    case CBrxBAC_ErrLog::kInfo:
        return "INF";
    case CBrxBAC_ErrLog::kWarning:
        return "WAR";
    default:
        return "ERR";
    }
}

// Leaves the position at the end of the file, so a reader must rewind first. A failed seek or tell
// counts as size 0.
uint64_t FileSize(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

// A limit of zero or fewer megabytes is no limit, and a size equal to the limit still passes: with
// 1, 1048576 bytes fit and 1048577 do not.
bool Exceeds(bool limitOn, int megabytes, uint64_t size) {
    return limitOn && megabytes > 0 && size > static_cast<uint64_t>(megabytes) * kMegabyte;
}

} // namespace

CBrxBAC_ErrLog::CBrxBAC_ErrLog() {
    Init();
}

CBrxBAC_ErrLog::~CBrxBAC_ErrLog() {
    Shut();
}

int CBrxBAC_ErrLog::Init() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::snprintf(path_, sizeof path_, "%s", kLogName);
    enabled_ = true;
    sizeLimitOn_ = false;
    sizeLimit_ = 1;
    hisEnabled_ = true;
    hisSizeLimitOn_ = false;
    hisSizeLimit_ = 10;
    sessionLimitOn_ = false;
    sessionLimit_ = 1000;
    level_ = 1;
    filter_ = 0xFFFF;
    // Append mode keeps the last session's lines readable until the next call has copied them;
    // "w+" here would erase them.
    file_ = std::fopen(path_, "a+");
    MoveLogToHis();
    Log(0, filter_, kInfo, 0, "=== Start session ===");
    return 0;
}

int CBrxBAC_ErrLog::Shut() {
    // Must come before the close, or the line would reach standard error only.
    Log(0, filter_, kInfo, 0, "=== End session =====");
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    return 0;
}

void CBrxBAC_ErrLog::EnableLog(bool on) {
    enabled_ = on;
}

void CBrxBAC_ErrLog::SetLogSizeLimit(bool on, int megabytes) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    sizeLimitOn_ = on;
    sizeLimit_ = megabytes;
}

void CBrxBAC_ErrLog::EnableHisLog(bool on) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    hisEnabled_ = on;
}

void CBrxBAC_ErrLog::SetHisLogSizeLimit(bool on, int megabytes) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    hisSizeLimitOn_ = on;
    hisSizeLimit_ = megabytes;
}

void CBrxBAC_ErrLog::SetHisLogSessionLimit(bool on, int count) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    sessionLimitOn_ = on;
    sessionLimit_ = count;
}

void CBrxBAC_ErrLog::SetLevel(LEVEL level) {
    level_ = level;
}

void CBrxBAC_ErrLog::SetFilter(uint16_t filter) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    filter_ = filter;
}

void CBrxBAC_ErrLog::GetLevel(LEVEL& level) const {
    level = level_;
}

void CBrxBAC_ErrLog::GetFilter(uint16_t& filter) const {
    filter = filter_;
}

int CBrxBAC_ErrLog::PrepareString(const char* text, char* line, MSG_TYPE type) {
    const LocalTimeStamp t = NowStamp();
    const int n = std::snprintf(line, kLineChars + 1,
                                "%02u/%02u/%04u %02u:%02u:%02u.%03u\t[%04u:%04u]\t%s\t%.*s\n",
                                t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond,
                                t.process, t.thread, TypeText(type), kMessageChars, text);
    if (n < 0) {
        line[0] = '\0';
        return 0;
    }
    // The stamp, four-digit ids and type take 40 characters, so 982 of text and the line feed make
    // exactly 1023. Longer ids push the result past that, and snprintf then returns the uncut
    // length.
    if (n <= kLineChars)
        return n;
    // Cut at the end, but keep the line feed so that the next line stays
    // a line of its own.
    line[kLineChars - 1] = '\n';
    return kLineChars;
}

int CBrxBAC_ErrLog::Log(LEVEL level, uint16_t, MSG_TYPE type, uint32_t, const char* text) {
    // Both members are atomic, so a dropped message costs no lock. The type plays no part: at the
    // initial level 1, an error logged with level 2 is dropped.
    if (!enabled_ || level > level_)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(lock_);
    char line[kLineChars + 1];
    const int length = PrepareString(text != nullptr ? text : "", line, type);
    std::fwrite(line, 1, static_cast<size_t>(length), stderr);
    if (file_ == nullptr)
        return 0;
    if (Exceeds(sizeLimitOn_, sizeLimit_, FileSize(file_) + static_cast<uint64_t>(length)))
        MoveLogToHis();
    // Tested again because MoveLogToHis leaves a null file when reopening fails.
    if (file_ != nullptr) {
        std::fwrite(line, 1, static_cast<size_t>(length), file_);
        std::fflush(file_);
    }
    return 0;
}

void CBrxBAC_ErrLog::MoveLogToHis() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (hisEnabled_ && file_ != nullptr) {
        const uint64_t logSize = FileSize(file_);
        FILE* history = std::fopen(kHistoryName, "a+");
        if (history != nullptr) {
            // A history that would grow too large is emptied first, then receives the current log.
            if (Exceeds(hisSizeLimitOn_, hisSizeLimit_, FileSize(history) + logSize))
                history = std::freopen(kHistoryName, "w+", history);
            if (history != nullptr) {
                char piece[1024];
                std::rewind(file_);
                while (std::fgets(piece, sizeof piece, file_) != nullptr)
                    std::fputs(piece, history);
                std::fclose(history);
            }
        }
    }
    if (file_ != nullptr)
        std::fclose(file_);
    // "w+" truncates the log, also when the history is disabled.
    file_ = std::fopen(path_, "w+");
}
