// The browser's client object: the start and stop of the client library,
// the requests without a device, and the list of devices found, in the
// order they were found. Used on the window thread only.
#pragma once

#include <memory>
#include <vector>

#include "BrowserDevice.h"

namespace objscout {

class CBrowserClient {
public:
    // The most devices the list takes: a flood of I-Am answers (or forged
    // ones) cannot grow the window's list without end.
    static constexpr size_t kMaxDevices = 10000;

    explicit CBrowserClient(BrowserStack& stack) : stack_(stack) {}
    // Closes the client library when it was started.
    ~CBrowserClient();
    CBrowserClient(const CBrowserClient&) = delete;
    CBrowserClient& operator=(const CBrowserClient&) = delete;

    // PelorixClientInit with {4, 2, MaxDevices 1, MaxObjects 1, no list}.
    PELORIX_STATUS ClientInit();
    int Close();
    bool GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) {
        return stack_.GetDefaultAPDUProperties(props);
    }
    bool SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) {
        return stack_.SetDefaultAPDUProperties(props);
    }
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) {
        return stack_.SetHook(kind, hook);
    }
    PELORIX_STATUS WhoIs(const PELORIX_ADDRESS& destination, int32_t low, int32_t high) {
        return stack_.WhoIs(destination, low, high);
    }
    PELORIX_STATUS WhoHas(const PELORIX_ADDRESS& destination, const PELORIX_WHO_HAS_PARAM& param,
                          int32_t low, int32_t high) {
        return stack_.WhoHas(destination, low, high, param);
    }

    // Takes the device and gives it the stack; false (the device dropped)
    // when the list is full.
    bool AddDevice(std::unique_ptr<CBrowserDevice> device);
    CBrowserDevice* DeviceByInstance(uint32_t instance) const;
    CBrowserDevice* DeviceAt(size_t position) const {
        return position < devices_.size() ? devices_[position].get() : nullptr;
    }
    size_t DeviceCount() const { return devices_.size(); }
    void DropAllObjects();
    BrowserStack& Stack() { return stack_; }

private:
    BrowserStack& stack_;
    std::vector<std::unique_ptr<CBrowserDevice>> devices_;
    bool started_ = false;
};

} // namespace objscout
