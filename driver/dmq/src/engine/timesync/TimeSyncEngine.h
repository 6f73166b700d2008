// Time synchronisation of BACnet devices: with this computer or one device
// as the time master, in UTC or local time, on demand and every N hours. The
// time of the last synchronisation survives restarts in TimeSync.bin (u32
// little-endian seconds since 1970, exactly 4 bytes).
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include "AllPropPages.h"
#include "DmqProtocol.h"

// Bits of TimeSyncSettings::flags.
inline constexpr uint32_t kTimeSyncCyclic = 1;
inline constexpr uint32_t kTimeSyncDeviceMaster = 2;
inline constexpr uint32_t kTimeSyncUtc = 4;

// The computer's clock. Tests give a clock of their own: none may set the
// real one.
class PLX_EXPORT IDmqClock {
public:
    virtual ~IDmqClock() = default;
    // Seconds since 1970, UTC.
    virtual std::time_t Now() = 0;
    // False, with the reason, when the clock was not set.
    virtual bool Set(std::time_t time, std::string& reason) = 0;
};

// The system's real-time clock; setting it needs CAP_SYS_TIME.
class PLX_EXPORT CSystemClock : public IDmqClock {
public:
    std::time_t Now() override;
    bool Set(std::time_t time, std::string& reason) override;
};

// Blocking calls, from any thread; a synchronisation asked for while one
// runs is skipped. The settings are a copy the caller takes under the
// manager lock (CDmqManager::CopyTimeSyncSettings).
class PLX_EXPORT CTimeSyncEngine {
public:
    // Reads the last synchronisation time from the file at path; a missing
    // file, or one not of 4 bytes, means never.
    CTimeSyncEngine(IDmqProtocol& protocol, IDmqClock& clock, std::string path = kDefaultFile);

    // The one-second timer: synchronises when cyclic synchronisation is on
    // and due. True when it synchronised.
    bool Tick(const TimeSyncSettings& settings);
    // Whole hours since the last synchronisation (negative when it lies in
    // the future) compared unsigned with the period: a last time an hour or
    // more ahead of the clock (which was set back) is due at once.
    bool IsDue(uint32_t period);
    // Sends the master's time to the devices of the settings and records
    // the time; false when skipped or when the master gave no usable time.
    bool Synchronise(const TimeSyncSettings& settings);
    // Seconds since 1970; 0 for never.
    std::time_t LastSynchronisation() const { return last_; }

    static constexpr const char* kDefaultFile = "TimeSync.bin";

private:
    // The master device's time, turned into the form to send, and the
    // computer's clock set to it; false when it cannot be used.
    bool DeviceMasterTime(const TimeSyncSettings& settings, PELORIX_DATE_TIME& time);
    void SetComputerClock(std::time_t time);
    void Record(std::time_t time);

    IDmqProtocol& protocol_;
    IDmqClock& clock_;
    std::string path_;
    std::atomic<std::time_t> last_{0};
    std::mutex lock_; // one synchronisation at a time
};
