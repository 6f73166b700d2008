// The driver log: BACnet.log in the current directory, one session per
// CBacGeneral lifetime, each line also on standard error. When the log would
// pass its size limit, and at every start, its content goes to the history
// log BACnetHis.log and the log starts empty.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "plxtypes.h"

// A line is written when its level is not above the set level.
typedef int LEVEL;
// 0 "INF", 1 "WAR", 2 "ERR"; any other value is written "ERR".
typedef int MSG_TYPE;

class PLX_EXPORT CBrxBAC_ErrLog {
public:
    static constexpr MSG_TYPE kInfo = 0;
    static constexpr MSG_TYPE kWarning = 1;
    static constexpr MSG_TYPE kError = 2;
    // The longest message text of a line, and the longest line with its end.
    static constexpr int kMessageChars = 982;
    static constexpr int kLineChars = 1023;

    CBrxBAC_ErrLog();
    ~CBrxBAC_ErrLog();
    CBrxBAC_ErrLog(const CBrxBAC_ErrLog&) = delete;
    CBrxBAC_ErrLog& operator=(const CBrxBAC_ErrLog&) = delete;

    int Init();
    int Shut();

    void EnableLog(bool on);
    void SetLogSizeLimit(bool on, int megabytes);
    void EnableHisLog(bool on);
    void SetHisLogSizeLimit(bool on, int megabytes);
    void SetHisLogSessionLimit(bool on, int count);
    void SetLevel(LEVEL level);
    void SetFilter(uint16_t filter);
    void GetLevel(LEVEL& level) const;
    void GetFilter(uint16_t& filter) const;

    // filter and code are accepted and not used.
    int Log(LEVEL level, uint16_t filter, MSG_TYPE type, uint32_t code, const char* text);
    // The line of text with the current local time; line holds at least
    // kLineChars + 1 characters. Returns the line's length.
    int PrepareString(const char* text, char* line, MSG_TYPE type);
    // Appends the log to the history (when enabled) and empties the log.
    void MoveLogToHis();

private:
    char path_[1024];
    FILE* file_ = nullptr;
    std::atomic<bool> enabled_{true};
    bool sizeLimitOn_ = false;
    int sizeLimit_ = 1;
    bool hisEnabled_ = true;
    bool hisSizeLimitOn_ = false;
    int hisSizeLimit_ = 10;
    bool sessionLimitOn_ = false;
    int sessionLimit_ = 1000;
    std::atomic<LEVEL> level_{1};
    uint16_t filter_ = 0xFFFF;
    std::recursive_mutex lock_;
};
