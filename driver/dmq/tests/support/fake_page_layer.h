// A protocol layer for the console's pages that knows the networks and
// devices a test gives it and records every call, and a clock the test sets.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ConsolePages.h"

class CFakePageLayer : public IDmqPageLayer {
public:
    std::vector<uint16_t> networks;
    std::map<uint32_t, std::string> devices; // instance order is the layer's order

    std::vector<uint16_t> NetworkNumbers() override { return networks; }
    bool EnableNetwork(unsigned network) override {
        Record("EnableNetwork " + std::to_string(network));
        std::unique_lock<std::mutex> hold(lock_);
        released_.wait_for(hold, std::chrono::seconds(20), [this] { return !holdDiscovery_; });
        return true;
    }
    bool DisableNetwork(unsigned network) override {
        Record("DisableNetwork " + std::to_string(network));
        return true;
    }
    std::vector<uint32_t> Devices() override {
        std::vector<uint32_t> out;
        for (const auto& [instance, name] : devices)
            out.push_back(instance);
        return out;
    }
    std::string DeviceName(uint32_t instance) override { return devices[instance]; }
    void EnableLog(bool on) override { Record("EnableLog " + std::to_string(on)); }
    void SetLogSizeLimit(bool on, int megabytes) override {
        Record("SetLogSizeLimit " + std::to_string(on) + " " + std::to_string(megabytes));
    }
    void EnableHisLog(bool on) override { Record("EnableHisLog " + std::to_string(on)); }
    void SetHisLogSizeLimit(bool on, int megabytes) override {
        Record("SetHisLogSizeLimit " + std::to_string(on) + " " + std::to_string(megabytes));
    }
    void SetHisLogSessionLimit(bool on, int count) override {
        Record("SetHisLogSessionLimit " + std::to_string(on) + " " + std::to_string(count));
    }
    void SetLevel(int level) override { Record("SetLevel " + std::to_string(level)); }
    void SetFilter(uint16_t filter) override { Record("SetFilter " + std::to_string(filter)); }

    // While held, a discovery waits (at most 20 s) until released.
    void HoldDiscovery(bool on) {
        std::lock_guard<std::mutex> hold(lock_);
        holdDiscovery_ = on;
        released_.notify_all();
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> hold(lock_);
        return calls_;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> hold(lock_);
        calls_.clear();
    }

private:
    void Record(std::string call) {
        std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back(std::move(call));
    }

    std::mutex lock_;
    std::condition_variable released_;
    bool holdDiscovery_ = false;
    std::vector<std::string> calls_;
};

class CFakeClock : public IDmqClock {
public:
    explicit CFakeClock(std::time_t now) : now_(now) {}
    std::time_t Now() override { return now_; }
    bool Set(std::time_t time, std::string&) override {
        now_ = time;
        ++sets;
        return true;
    }
    std::atomic<std::time_t> now_;
    std::atomic<int> sets{0};
};
