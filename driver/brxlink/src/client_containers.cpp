/*
 * Holds the client layer's shared state in function-local statics, each built on the first call,
 * thread-safely and whatever the order of static initialisation. The NetworkMap methods take the
 * map's lock themselves, and it is not recursive, so a caller must not already hold it.
 */
#include "client_containers.h"

namespace brxlink {

std::mutex& DeviceListLock() {
    static std::mutex lock;
    return lock;
}

bool NetworkMap::Enabled(uint16_t network) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = entries.find(network);
    return it == entries.end() || it->second.enabled != 0;
}

void NetworkMap::Set(uint16_t network, bool enabled) {
    std::lock_guard<std::mutex> hold(lock);
    entries[network] = NetworkInfo{network, enabled ? 1u : 0u};
}

void NetworkMap::Note(uint16_t network) {
    std::lock_guard<std::mutex> hold(lock);
    // try_emplace leaves an existing entry alone, so a network disabled through Set stays
    // disabled.
    entries.try_emplace(network, NetworkInfo{network, 1u});
}

NetworkMap& Networks() {
    static NetworkMap map;
    return map;
}

CovSubscriptions& CovList() {
    static CovSubscriptions list;
    return list;
}

ClientLayer& ClientLayerState() {
    static ClientLayer layer;
    return layer;
}

} // namespace brxlink
