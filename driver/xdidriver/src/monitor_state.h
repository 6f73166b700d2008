// What discovery and the communication monitor share: the discovery lock,
// held around every discovery and each monitoring pass, and the monitoring
// map of every device the monitor has seen.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace xdi {

std::recursive_mutex& DiscoveryLock();

struct MonitoredDevice {
    static constexpr uint32_t kNoAlert = 0xFFFFFFFF;
    uint32_t alertId = kNoAlert; // the communication-error alert
    uint32_t disconnected = 1;
};

class MonitoringMap {
public:
    // The device's entry, made {no alert, disconnected} at its first look;
    // true when it was made now.
    bool Insert(uint32_t device);
    MonitoredDevice Get(uint32_t device) const;
    void Set(uint32_t device, const MonitoredDevice& entry);
    // In the map and not disconnected: what the device's online tag reads.
    bool Online(uint32_t device) const;
    // In the map and marked disconnected.
    bool Disconnected(uint32_t device) const;
    // Forgets every device: a new start sees each one anew.
    void Clear();

private:
    mutable std::mutex lock_;
    std::map<uint32_t, MonitoredDevice> devices_;
};

MonitoringMap& Monitored();

} // namespace xdi
