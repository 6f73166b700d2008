// Start and stop of the client library: the start record and its checks,
// the copy of the Device object's property list for learnt devices, the
// image table and the link.
#include <cstring>

#include "apil_rv.h"
#include "client_state.h"
#include "core_state.h"
#include "image_table.h"
#include "library_frame.h"
#include "osa.h"
#include "property_lists.h"
#include "property_storage.h"
#include "settings.h"

namespace {

// Builds the client library's own state on start and takes it down on close. A caller fills a
// start record through the small setters, which store what they are given, and PelorixClientInit
// then judges the record as a whole. The start goes through a fixed order of list copy, data
// mutex, image table and link, and a step that fails undoes those before it. The property list
// copy and the object capacity live in the one ApilClient() state, which outlasts each start and
// close.
constexpr uint32_t kDefaultMaxDevices = 32;
constexpr uint16_t kDefaultMaxObjects = 32;

APIL_RV check_start_record(const CliInit* init, DWORD reserved) {
    // Null is tested first, so the record is read only when there is one.
    if (init == nullptr || !ApilCheckVersion(init->versionMajor, init->versionMinor))
        return APIL_RV_INVALID_ARGUMENT;
    if (init->maxDevices == 0 || init->maxObjects == 0 || reserved != 0)
        return APIL_RV_INVALID_ARGUMENT;
    // List and count go together: both empty selects the built-in list in copy_device_list, both
    // set selects the caller's, and a pointer with count 0 or a count without a pointer is
    // refused.
    if ((init->deviceProps == nullptr) != (init->devicePropCount == 0))
        return APIL_RV_INVALID_ARGUMENT;
    return APIL_RV_OK;
}

// Every property of the list has storage in a Device object, the first
// being object-identifier.
bool device_list_ok(const PELORIX_PROP_LIST_ITEM* list, uint32_t count, uint16_t capacity) {
    // Reads the first item before the loop looks at count, so the list must hold at least one
    // item.
    if (list[0].PropID != PLX_PROP_OBJECT_IDENTIFIER)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (ApilPropertyStorageSize(PLX_OBJ_DEVICE, list[i].PropID, capacity) == 0)
            return false;
    return true;
}

// Pointer and count are cleared along with the free, so nothing finds the old list between a close
// and the next start.
void drop_device_list() {
    ApilClientState& client = ApilClient();
    OSAFree(client.device_props);
    client.device_props = nullptr;
    client.device_prop_count = 0;
}

APIL_RV copy_device_list(const CliInit* init) {
    const bool built_in = init->devicePropCount == 0;
    const auto own = ApilCliBuiltInDeviceList();
    const PELORIX_PROP_LIST_ITEM* from = built_in ? own.data() : init->deviceProps;
    const uint32_t count = built_in ? static_cast<uint32_t>(own.size()) : init->devicePropCount;
    // The product is formed in 64 bits: a count of 0xFFFFFFFF with items larger than one octet
    // would wrap in 32 bits and give a block too short for the copy. A size above UINT32_MAX takes
    // the same way out as a failed allocation.
    const uint64_t octets = uint64_t{count} * sizeof(PELORIX_PROP_LIST_ITEM);
    auto* copy = static_cast<PELORIX_PROP_LIST_ITEM*>(
        octets <= UINT32_MAX ? OSAAlloc(static_cast<uint32_t>(octets)) : nullptr);
    if (copy == nullptr)
        return APIL_RV_NO_MEMORY;
    std::memcpy(copy, from, octets);
    ApilClientState& client = ApilClient();
    client.device_props = copy;
    client.device_prop_count = count;
    // The copy is checked, not the source, so the built-in list has to suit maxObjects too. The
    // state already owns the copy here, which is why a refusal goes through drop_device_list.
    if (!device_list_ok(copy, count, init->maxObjects)) {
        drop_device_list();
        return APIL_RV_INVALID_ARGUMENT;
    }
    return APIL_RV_OK;
}

// The image table is made with the data mutex held; the start returns with
// it free, since the link's threads may create images from then on.
APIL_RV start(const CliInit* init, DWORD reserved) {
    // The tests of this form rely on APIL_RV_OK being zero: any other result leaves at once, here
    // with nothing to undo.
    if (APIL_RV rv = check_start_record(init, reserved))
        return rv;
    ApilClient().max_objects = init->maxObjects;
    if (APIL_RV rv = copy_device_list(init))
        return rv;
    APIL_RV rv = ApilCreateDataMutex();
    if (rv == APIL_RV_OK) {
        rv = ApilCliCreateImageTable(init->maxDevices);
        if (rv != APIL_RV_OK)
            ApilDropDataMutex();
    }
    if (rv == APIL_RV_OK) {
        OSAReleaseMutex(ApilCore().data_mutex);
        rv = ApilTransportStart(0);
        if (rv != APIL_RV_OK) {
            // The mutex was released for the link, so it is taken again before the images are
            // freed. ApilDropDataMutex is thus reached with the mutex held on both failure paths.
            OSAWaitForMutex(ApilCore().data_mutex, OSA_INFINITE);
            ApilCliFreeImages();
            ApilDropDataMutex();
        }
    }
    if (rv != APIL_RV_OK)
        drop_device_list();
    return rv;
}

} // namespace

// The state is built at the first call and every caller gets the same object, so a reference to it
// stays good across close and restart.
ApilClientState& ApilClient() {
    static ApilClientState state;
    return state;
}

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixClientInit(const CliInit* init, DWORD reserved) {
    return ApilRunStart([&] { return start(init, reserved); });
}

PLX_EXPORT int PelorixClose(void) {
    return ApilRunClose([] {
        ApilCliFreeImages();
        drop_device_list();
    });
}

PLX_EXPORT BOOLEAN PelorixGetLocalAddress(PELORIX_ADDRESS* out) {
    APIL_HOLD_LIBRARY(FALSE);
    NADDRESS local{};
    // The caller's record is written only after the link has given its address; on FALSE it keeps
    // its contents.
    if (out == nullptr || TlGetLocalAddress(&local) != APIL_RV_OK)
        return FALSE;
    ApilDecodeAddress(local, *out);
    return TRUE;
}

// Sets every field, so it belongs before the setters, whose values it would overwrite. The version
// is stored as given and judged only by PelorixClientInit.
PLX_EXPORT BOOLEAN PelorixInitCliInit(CliInit* init, BYTE major, BYTE minor) {
    if (init == nullptr)
        return FALSE;
    *init = CliInit{major, minor, kDefaultMaxDevices, kDefaultMaxObjects, nullptr, 0};
    return TRUE;
}

// Zero is accepted here but makes PelorixClientInit refuse the record.
PLX_EXPORT BOOLEAN PelorixSetCliInitMaxDevices(CliInit* init, DWORD max_devices) {
    if (init == nullptr)
        return FALSE;
    init->maxDevices = max_devices;
    return TRUE;
}

PLX_EXPORT DWORD PelorixGetCliInitMaxDevices(const CliInit* init) {
    return init != nullptr ? init->maxDevices : 0;
}

PLX_EXPORT BOOLEAN PelorixSetCliInitMaxObjects(CliInit* init, WORD max_objects) {
    if (init == nullptr)
        return FALSE;
    init->maxObjects = max_objects;
    return TRUE;
}

PLX_EXPORT WORD PelorixGetCliInitMaxObjects(const CliInit* init) {
    return init != nullptr ? init->maxObjects : 0;
}

// Only the pointer is kept. The list must stay in place until PelorixClientInit has made its copy.
PLX_EXPORT BOOLEAN PelorixSetCliInitDeviceProps(CliInit* init, PELORIX_PROP_LIST_ITEM* list,
                                                DWORD count) {
    if (init == nullptr)
        return FALSE;
    init->deviceProps = list;
    init->devicePropCount = count;
    return TRUE;
}

// With a null record *count is left as it was; count itself may be null when only the list is
// wanted.
PLX_EXPORT PELORIX_PROP_LIST_ITEM* PelorixGetCliInitDeviceProps(const CliInit* init, DWORD* count) {
    if (init == nullptr)
        return nullptr;
    if (count != nullptr)
        *count = init->devicePropCount;
    return init->deviceProps;
}

} // extern "C"
