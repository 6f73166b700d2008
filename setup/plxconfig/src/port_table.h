// The port table in memory: the ports in the order of their entries, loaded
// from the store and saved back to it.
#pragma once

#include <memory>
#include <vector>

#include "host_resources.h"
#include "plxregistry.h"
#include "port.h"

namespace plxcfg {

// Below HKEY_LOCAL_MACHINE.
inline constexpr const char* kPortTablePath =
    "SYSTEM\\CurrentControlSet\\Services\\Pelorix\\Parameters\\Nl\\Port_Table";
inline constexpr uint32_t kMaxPorts = 255;

enum PortState : uint32_t {
    kPortAttached = 0,
    kPortDetached = 1,
    kPortDuplicate = 2,
    kPortInvalid = 3,
};

class PortTable {
public:
    explicit PortTable(const HostResources& host) : host_(&host) {}

    // Empties the table and reads the store's (a missing table is empty);
    // false when Num_Entries is negative or the store cannot be read.
    bool Load(plxreg::Store& store);
    // Replaces the store's table with this one in one update of the store,
    // so that a reader sees the old table or the new one whole. Values and
    // keys of an entry that this library does not know are kept as the store
    // holds them now, and follow their port to its new place; the entries
    // of removed ports go with all their values. False, with the store
    // unchanged, when a write fails.
    bool Save(plxreg::Store& store);
    void Free() { ports_.clear(); }

    // 0 attached, 1 not attached, 2 duplicate of an earlier port, 3 invalid.
    PortState GetPortState(size_t index) const;

    std::vector<std::unique_ptr<Port>>& ports() { return ports_; }
    const std::vector<std::unique_ptr<Port>>& ports() const { return ports_; }
    const HostResources& host() const { return *host_; }
    // Empties the table, whose ports are then judged against host.
    void SetHost(const HostResources& host) {
        ports_.clear();
        host_ = &host;
    }

private:
    const HostResources* host_;
    std::vector<std::unique_ptr<Port>> ports_;
};

// "Entry3".
std::string EntryName(size_t index);

} // namespace plxcfg
