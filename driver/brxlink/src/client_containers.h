// The process-wide state of the client layer: it lives from the library's
// load to its unload, so it keeps its content across a close of the layer,
// the deletion of the CBacGeneral object and a later start.
//
// Locks: the device-list lock may be held while the network-map lock is
// taken (discovery), never the other way round.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "BacClientTypes.h"

namespace brxlink {

// Guards the device-handle table of CBacGeneral.
std::mutex& DeviceListLock();

// The network map: network number to its entry, ascending.
struct NetworkMap {
    std::mutex lock;
    std::map<uint16_t, NetworkInfo> entries;

    // False only for a network in the map that is disabled.
    bool Enabled(uint16_t network);
    // Sets the flag, adding the entry when it is missing.
    void Set(uint16_t network, bool enabled);
    // Adds the network as enabled unless it is known.
    void Note(uint16_t network);
};
NetworkMap& Networks();

// The recorded COV subscriptions.
struct CovSubscriptions {
    std::recursive_mutex lock;
    std::vector<COVsubscriptionInfo> entries;
};
CovSubscriptions& CovList();

// The references to the started client layer, over every CBacGeneral object.
struct ClientLayer {
    std::mutex lock;
    int references = 0;
};
ClientLayer& ClientLayerState();

} // namespace brxlink
