/*
 * Keeps the monitoring state in two function-local statics, built on first use: the discovery lock
 * and the device map. Each map method locks for its own step only and hands out copies, so a Get
 * followed by a Set is not one atomic change.
 */
#include "monitor_state.h"

namespace xdi {

// Recursive, so a thread that already holds it can take it again without blocking itself.
std::recursive_mutex& DiscoveryLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool MonitoringMap::Insert(uint32_t device) {
    std::lock_guard hold(lock_);
    return devices_.try_emplace(device).second;
}

MonitoredDevice MonitoringMap::Get(uint32_t device) const {
    std::lock_guard hold(lock_);
    const auto it = devices_.find(device);
    return it != devices_.end() ? it->second : MonitoredDevice{};
}

void MonitoringMap::Set(uint32_t device, const MonitoredDevice& entry) {
    std::lock_guard hold(lock_);
    devices_[device] = entry;
}

bool MonitoringMap::Online(uint32_t device) const {
    std::lock_guard hold(lock_);
    const auto it = devices_.find(device);
    return it != devices_.end() && it->second.disconnected == 0;
}

bool MonitoringMap::Disconnected(uint32_t device) const {
    std::lock_guard hold(lock_);
    const auto it = devices_.find(device);
    return it != devices_.end() && it->second.disconnected != 0;
}

void MonitoringMap::Clear() {
    std::lock_guard hold(lock_);
    devices_.clear();
}

MonitoringMap& Monitored() {
    static MonitoringMap map;
    return map;
}

} // namespace xdi
