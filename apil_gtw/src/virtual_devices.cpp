// Virtual devices of the gateway: the table, the creation rules and the
// exports that create, delete and list devices.
#include "virtual_devices.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "apil_rv.h"
#include "core_state.h"
#include "plxgateway.h"
#include "template_builder.h"

namespace {

// Keeps the virtual devices in one array of fixed size and finds clashes, free records and devices
// in use by scanning it. ApilIsDeviceValid alone decides whether a record is free, so there is no
// separate free list. The handles given to callers are pointers to the records themselves. This
// list is scratch space that ApilGtwListDevices refills on each call, so its contents hold only
// until the next one. The exports take the data lock before they touch the table or the list.
PELORIX_HDEVICE* g_handles = nullptr;

bool same_mac(const NADDRESS& a, const NADDRESS& b) {
    // The lengths are compared first, so memcmp sees equally long MACs. The network is left out
    // because the devices all live on the library's own network.
    return a.mac_len == b.mac_len && std::memcmp(a.mac, b.mac, a.mac_len) == 0;
}

// The first used record from record 1 on that has the address or the
// identifier.
ApilDeviceRecord* find_clash(const NADDRESS& address, const uint8_t id[4]) {
    ApilCoreState& core = ApilCore();
    for (uint32_t i = 1; i < core.device_count; ++i) {
        ApilDeviceRecord& d = core.devices[i];
        // Validity is tested first so that whatever a free record holds cannot count as a clash.
        if (ApilIsDeviceValid(&d) &&
            (same_mac(d.address, address) || std::memcmp(d.id, id, 4) == 0))
            return &d;
    }
    return nullptr;
}

ApilDeviceRecord* first_free() {
    ApilCoreState& core = ApilCore();
    for (uint32_t i = 1; i < core.device_count; ++i)
        if (!ApilIsDeviceValid(&core.devices[i]))
            return &core.devices[i];
    return nullptr;
}

// The arguments of a creation: 16 for any that cannot name a device, or a
// template of another version than the library was started with.
bool creation_ok(const TEMPLATE_DEVICE* tpl, const PELORIX_ADDRESS* address, uint32_t instance,
                 const PELORIX_HDEVICE* out, NADDRESS* local) {
    const ApilCoreState& core = ApilCore();
    // The order matters: the pointers are tested before EncodeNetworkAddress uses them, and
    // mac_len is read only after the encoding has filled it.
    if (tpl == nullptr || address == nullptr || out == nullptr || instance > PELORIX_MAX_INSTANCE ||
        !EncodeNetworkAddress(address, local) || local->mac_len == 0)
        return false;
    return tpl->pelorixVersionMajor == core.version_major &&
           tpl->pelorixVersionMinor == core.version_minor;
}

} // namespace

APIL_RV ApilGtwCreateTable(uint32_t max_devices) {
    ApilCoreState& core = ApilCore();
    if (core.devices != nullptr)
        return -61;
    // Keeps the added record and the byte count within 32 bits. If a record took 100 bytes, kMost
    // would be 42949671, giving at most 42949672 records and 4294967200 bytes.
    constexpr uint32_t kMost = std::numeric_limits<uint32_t>::max() / sizeof(ApilDeviceRecord) - 1;
    if (max_devices > kMost)
        return APIL_RV_NO_MEMORY;
    const uint32_t records = max_devices + 1;
    auto* table = static_cast<ApilDeviceRecord*>(OSAAlloc(records * sizeof(ApilDeviceRecord)));
    auto* handles = static_cast<PELORIX_HDEVICE*>(OSAAlloc(records * sizeof(PELORIX_HDEVICE)));
    if (table == nullptr || handles == nullptr) {
        OSAFree(table);
        OSAFree(handles);
        return APIL_RV_NO_MEMORY;
    }
    // The scans ask ApilIsDeviceValid about records that were never built, so these must not start
    // with leftover heap contents. The handle list needs no clearing, since entries are written
    // before they are counted.
    std::memset(table, 0, records * sizeof(ApilDeviceRecord));
    core.devices = table;
    core.device_count = records;
    g_handles = handles;
    return APIL_RV_OK;
}

void ApilGtwFreeTable() {
    ApilCoreState& core = ApilCore();
    uint32_t count = 0;
    // The list is complete before the first device is freed, so freeing does not disturb the scan.
    PELORIX_HDEVICE* used = ApilGtwListDevices(&count);
    for (uint32_t i = 0; i < count; ++i)
        ApilFreeDevice(static_cast<ApilDeviceRecord*>(used[i]));
    OSAFree(core.devices);
    OSAFree(g_handles);
    // A null table lets ApilGtwCreateTable run again, and a count of 0 ends the scans at once.
    core.devices = nullptr;
    core.device_count = 0;
    g_handles = nullptr;
}

PELORIX_HDEVICE* ApilGtwListDevices(uint32_t* count) {
    ApilCoreState& core = ApilCore();
    *count = 0;
    // The list has as many places as the table has records, and record 0 is skipped, so it cannot
    // overflow.
    for (uint32_t i = 1; i < core.device_count; ++i)
        if (ApilIsDeviceValid(&core.devices[i]))
            g_handles[(*count)++] = &core.devices[i];
    return g_handles;
}

APIL_RV ApilGtwBuildDevice(const TEMPLATE_DEVICE* tpl, const NADDRESS* address, uint32_t instance,
                           uint16_t max_objects, ApilDeviceRecord** out) {
    NADDRESS local = *address;
    local.remote = 0;
    local.net = 0;
    uint8_t id[4];
    ApilPackObjectId(PLX_OBJ_DEVICE, instance, id);
    if (ApilDeviceRecord* clash = find_clash(local, id)) {
        // The clash shares the MAC, the identifier or both. With device 0A/100 in the table,
        // 0A/101 and 0B/100 are refused here, while 0A/100 returns the existing record.
        if (!same_mac(clash->address, local) || std::memcmp(clash->id, id, 4) != 0)
            return APIL_RV_INVALID_ARGUMENT;
        *out = clash;
        return APIL_RV_DEVICE_EXISTS;
    }
    ApilDeviceRecord* record = first_free();
    if (record == nullptr)
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv =
        ApilBuildTemplateDevice(record, tpl, instance, max_objects, APIL_DEVICE_VIRTUAL, &local);
    if (rv == APIL_RV_OK)
        *out = record;
    return rv;
}

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixCreateDeviceFromTemplate(const TEMPLATE_DEVICE* device,
                                                          const PELORIX_ADDRESS* address,
                                                          DWORD instance, WORD maxObjects,
                                                          PELORIX_HDEVICE* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS local{};
    if (!creation_ok(device, address, instance, out, &local))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // Held over the search and the build, so two creations cannot pick the same free record or
    // both miss a clash.
    ApilDataLock lock;
    ApilDeviceRecord* built = nullptr;
    const APIL_RV rv = ApilGtwBuildDevice(device, &local, instance, maxObjects, &built);
    // Also set when the device exists already, so the caller gets its handle along with the error
    // status. After other failures *out stays untouched.
    if (built != nullptr)
        *out = built;
    return RVRecode(rv);
}

PLX_EXPORT BOOLEAN PelorixDeleteDevice(PELORIX_HDEVICE device) {
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr)
        return FALSE;
    ApilDataLock lock;
    // A handle is a record's address, so once a freed record is taken again, an old handle names
    // the new device.
    ApilDeviceRecord* d = ApilDeviceOfHandle(device, "PelorixDeleteDevice");
    if (d == nullptr)
        return FALSE;
    ApilFreeDevice(d);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixGetDeviceList(PELORIX_HDEVICE* handles, DWORD capacity, DWORD* count) {
    APIL_HOLD_LIBRARY(FALSE);
    // A null array is allowed only with capacity 0, which asks for the number alone.
    if ((handles == nullptr) != (capacity == 0) || count == nullptr)
        return FALSE;
    ApilDataLock lock;
    uint32_t used = 0;
    PELORIX_HDEVICE* list = ApilGtwListDevices(&used);
    *count = used;
    // *count is the number in use even when the array is shorter: with capacity 2 and three
    // devices, two handles are copied and *count is 3.
    std::copy_n(list, std::min(capacity, used), handles);
    return TRUE;
}

} // extern "C"
