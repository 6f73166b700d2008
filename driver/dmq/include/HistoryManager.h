// The history transfer: reads the records of the devices' trend logs with
// ReadRange and writes them into the host's history files, one transfer at
// a time on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AllPropPages.h"
#include "DmqProtocol.h"
#include "HistoryRecords.h"
#include "TagList.h"
#include "plxtypes.h"

// A device of a transfer, one per handle the protocol layer knows.
class PLX_EXPORT CHistoryDevice {
public:
    // How the device is asked for its trend logs' records.
    enum ProtocolState : uint32_t {
        kUndecided = 0, // or a device of the 2001 forms
        kForced2001 = 1,
        kNewerRange = 2, // the newer by-time form is supported
    };
    static constexpr uint32_t kNoInstance = 0xFFFFFFFF;

    uint32_t protocolState = kUndecided;
    PELORIX_HDEVICE handle = nullptr;
    uint32_t instance = kNoInstance;
    std::string name; // the instance in decimal; empty without one
};

// An object of the device in hand.
class PLX_EXPORT CHistoryObject {
public:
    CHistoryObject(CHistoryDevice* owner, const PELORIX_OBJECT_ID& id, std::string objectName)
        : device(owner), objectId(id), name(std::move(objectName)) {}
    virtual ~CHistoryObject() = default;

    CHistoryDevice* device;
    PELORIX_OBJECT_ID objectId;
    std::string name; // its object-name; empty when unknown
};

// A trend log of the device in hand, with the property it logs.
class PLX_EXPORT CHistoryTrend : public CHistoryObject {
public:
    using CHistoryObject::CHistoryObject;

    bool IsValid() const { return logged.DevPresent != 0; }

    PELORIX_DEV_OBJ_PROP_REFERENCE logged{};
};

// What the History page shows while a transfer runs.
struct PLX_EXPORT HistoryProgress {
    uint32_t totalObjects = 0;
    uint32_t objectsDone = 0;
    std::string currentDevice;
    std::string currentObject;
    uint32_t errorCount = 0;
    std::string lastError;
};

class PLX_EXPORT CHistoryManager {
public:
    static constexpr const char* kIniPath = "./BAC_Hist.ini";

    // settings: the page's record, copied under the driver manager's lock at
    // each start; protocol and tags (none allowed) outlive the manager;
    // bufferSize: the records asked for at once (1 to 10000).
    CHistoryManager(const HistorySettings& settings, IDmqProtocol& protocol, const CTagList* tags,
                    int32_t bufferSize);
    // Cancels a running transfer and returns once its thread has ended.
    virtual ~CHistoryManager();
    CHistoryManager(const CHistoryManager&) = delete;
    CHistoryManager& operator=(const CHistoryManager&) = delete;

    // Starts a manual or an automatic transfer, the latter restricted to one
    // trend log when reference is given. False (logged as an error) while a
    // transfer runs.
    bool Start(bool manual, std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference);
    bool IsRunning() const { return running_; }
    void Cancel() { cancel_ = true; }
    // Cancels a running transfer and returns once its thread has ended; safe
    // beside a Start on another thread.
    void Stop();

    // "History: " and the text to the driver log; an error is counted and
    // becomes the last error.
    void LogInfo(const std::string& text);
    void LogError(const std::string& text);

    HistoryProgress GetProgress() const;
    HistorySystemTime GetLastTransferTime() const;

private:
    friend class CHistoryTransfer;

    void Run(bool manual, std::unique_ptr<PELORIX_DEV_OBJ_REFERENCE> reference);
    void ObjectTaken(const std::string& device, const std::string& object);
    void SetLastTransferTime(const HistorySystemTime& time);

    const HistorySettings& source_;
    HistorySettings settings_; // the running transfer's copy
    IDmqProtocol& protocol_;
    const CTagList* tags_;
    uint32_t bufferSize_;

    mutable std::mutex lock_; // the progress and the last transfer time
    HistoryProgress progress_;
    HistorySystemTime lastTransfer_;

    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::mutex threadLock_; // the thread object, between Start and Stop
    std::thread thread_;
};
