// The communication-control table.
#include "tsml_dcc.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "tsml_naddress.h"
#include "tsml_user.h"

namespace {

// An exclusive bound: the accepted values are 0, 1 and 2.
constexpr uint32_t kDccValues = 3;
constexpr size_t kFirstDeviceRoom = 16;

// Only the first mac_len octets of mac are compared, and no entry is stored with value 0, since 0
// is expressed by having no entry.
struct DccDevice {
    uint8_t mac_len;
    uint8_t mac[NADDRESS_MAX_MAC];
    uint32_t value;
};

// The port's value governs only while devices is empty. With one or more devices listed, each
// device's own value counts and unlisted devices read as 0.
struct DccPort {
    const NL_PORT* port;
    uint32_t value;
    std::vector<DccDevice> devices;
};

// TsmlDccCreate reserves g_max_ports entries and find_or_add_port never goes beyond them, so
// adding a port does not move the others. Removing one does, which makes earlier DccPort pointers
// unusable.
std::vector<DccPort> g_ports;
uint32_t g_max_ports = 0;

DccPort* find_port(const NL_PORT* port) {
    for (DccPort& p : g_ports)
        if (p.port == port)
            return &p;
    return nullptr;
}

// A port already listed is found even when the table is full; null means a new port had no room.
DccPort* find_or_add_port(const NL_PORT* port) {
    if (DccPort* p = find_port(port))
        return p;
    if (g_ports.size() >= g_max_ports)
        return nullptr;
    g_ports.push_back(DccPort{port, 0, {}});
    return &g_ports.back();
}

void remove_port(const NL_PORT* port) {
    std::erase_if(g_ports, [port](const DccPort& p) { return p.port == port; });
}

// The lengths are compared first, so memcmp reads no more octets than both addresses have.
DccDevice* find_device(DccPort& p, uint8_t mac_len, const uint8_t* mac) {
    for (DccDevice& d : p.devices)
        if (d.mac_len == mac_len && std::memcmp(d.mac, mac, mac_len) == 0)
            return &d;
    return nullptr;
}

// A device list starts with room for 16 entries and grows by half its size.
void add_device(DccPort& p, const NADDRESS* device, uint32_t value) {
    // Starting from nothing the requested room is 16, then 24, then 36 entries.
    if (p.devices.size() == p.devices.capacity())
        p.devices.reserve(std::max(kFirstDeviceRoom, p.devices.size() + p.devices.size() / 2));
    DccDevice d{device->mac_len, {}, value};
    // Nothing here bounds mac_len, so the address must have passed device_address_ok before.
    std::memcpy(d.mac, device->mac, device->mac_len);
    p.devices.push_back(d);
}

bool device_address_ok(const TSML_USER* user, const NADDRESS* device) {
    return NAddressIsValid(device, UserFollowsStrictLink(user)) && !NAddressIsBroadcast(device);
}

// Value 0 deletes the device's entry and never creates a port entry; with nothing to delete the
// result is still OK. Other values update the entry or add it.
uint16_t set_device(const TSML_USER* user, const NADDRESS* device, uint32_t value) {
    DccPort* p = value != 0 ? find_or_add_port(user->port) : find_port(user->port);
    if (p == nullptr)
        return value != 0 ? TSML_STATUS_NO_RESOURCES : TSML_STATUS_OK;
    DccDevice* d = find_device(*p, device->mac_len, device->mac);
    if (value != 0 && d != nullptr) {
        d->value = value;
    } else if (value != 0) {
        add_device(*p, device, value);
    } else if (d != nullptr) {
        // The pointer difference is the entry's index, which turns d into the iterator erase
        // needs.
        p->devices.erase(p->devices.begin() + (d - p->devices.data()));
        // The port entry goes with its last device, and its own value with it. A port set to 1
        // whose single device is set to 2 and then to 0 therefore reads as enabled. p is no longer
        // valid after this.
        if (p->devices.empty())
            remove_port(user->port);
    }
    return TSML_STATUS_OK;
}

} // namespace

bool TsmlDccCreate(uint32_t max_ports) {
    g_ports.clear();
    g_max_ports = max_ports;
    try {
        g_ports.reserve(max_ports);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TsmlDccFree(void) {
    // Swapping with an empty vector releases the memory, which clear would keep.
    std::vector<DccPort>().swap(g_ports);
    g_max_ports = 0;
}

uint32_t TsmlDccValue(const NL_PORT* port, uint8_t mac_len, const uint8_t* mac) {
    DccPort* p = find_port(port);
    if (p == nullptr)
        return 0;
    if (p->devices.empty())
        return p->value;
    // A MAC longer than an entry can hold matches none, so it reads as 0.
    const DccDevice* d = mac_len <= NADDRESS_MAX_MAC ? find_device(*p, mac_len, mac) : nullptr;
    return d != nullptr ? d->value : 0;
}

void TsmlDccRemovePort(const NL_PORT* port) {
    remove_port(port);
}

// A library older than 4.1 knows only enabled and disabled: its 2 means 1.
uint16_t TsmlDccSetPortValue(const TSML_USER* user, uint16_t value) {
    if (value >= kDccValues)
        return TSML_STATUS_INVALID;
    uint32_t stored = value == PLX_DCC_DISABLE_INITIATION && !UserFollowsStrictLink(user)
                          ? uint32_t{PLX_DCC_DISABLE}
                          : value;
    // Enabling the port drops its whole entry, so the values of its devices are cleared too.
    if (stored == 0) {
        remove_port(user->port);
        return TSML_STATUS_OK;
    }
    DccPort* p = find_or_add_port(user->port);
    if (p == nullptr)
        return TSML_STATUS_NO_RESOURCES;
    // With a device list present the value is stored but does not govern until the port has no
    // devices listed.
    p->value = stored;
    return TSML_STATUS_OK;
}

// Returns the port's own value even where a device list overrides it in TsmlDccValue.
uint16_t TsmlDccGetPortValue(const TSML_USER* user, uint16_t* value) {
    const DccPort* p = find_port(user->port);
    *value = static_cast<uint16_t>(p != nullptr ? p->value : 0);
    return TSML_STATUS_OK;
}

uint16_t TsmlDccSetDeviceValue(const TSML_USER* user, const NADDRESS* device, uint16_t value) {
    if (!device_address_ok(user, device) || value >= kDccValues)
        return TSML_STATUS_INVALID;
    // Adding an entry can allocate; running out of memory becomes a status for the application
    // instead of leaving as an exception.
    try {
        return set_device(user, device, value);
    } catch (const std::bad_alloc&) {
        return TSML_STATUS_NO_RESOURCES;
    }
}

// The value is 0 for a refused address, an unlisted device and an enabled one alike; the status
// tells only the first apart.
uint16_t TsmlDccGetDeviceValue(const TSML_USER* user, const NADDRESS* device, uint16_t* value) {
    *value = 0;
    if (!device_address_ok(user, device))
        return TSML_STATUS_INVALID;
    DccPort* p = find_port(user->port);
    const DccDevice* d = p != nullptr ? find_device(*p, device->mac_len, device->mac) : nullptr;
    *value = static_cast<uint16_t>(d != nullptr ? d->value : 0);
    return TSML_STATUS_OK;
}
