// Handles turned into the addresses and identifiers requests carry.
#include "image_targets.h"

#include "core_state.h"

PELORIX_STATUS ApilCliDeviceTarget(const char* name, PELORIX_HDEVICE handle, NADDRESS* address) {
    ApilDataLock lock;
    ApilDeviceRecord* d = ApilDeviceOfHandle(handle, name);
    if (d == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    *address = d->address;
    // The address has been copied by now even when it has no MAC part, so callers must go by the
    // status and not by the contents of *address.
    return address->mac_len != 0 ? PELORIX_STATUS_OK : PELORIX_STATUS_INVALID_PARAMETER;
}

PELORIX_STATUS ApilCliObjectTarget(const char* name, PELORIX_HOBJECT handle, ApilObjectTarget* t) {
    ApilDataLock lock;
    ApilObjectRecord* o = ApilObjectOfHandle(handle, name);
    if (o == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const uint8_t* id = ApilGetObjectId(o);
    // An object is no use as a target without a valid device that has an address. The target is
    // filled in only after all checks, so on failure it keeps what the caller had in it.
    if (id == nullptr || !ApilIsDeviceValid(o->device) || o->device->address.mac_len == 0)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilUnpackObjectId(id, &t->object);
    t->address = o->device->address;
    return PELORIX_STATUS_OK;
}

PELORIX_STATUS ApilCliDeviceAddress(const char* name, PELORIX_HDEVICE handle,
                                    PELORIX_ADDRESS* address) {
    NADDRESS a{};
    const PELORIX_STATUS s = ApilCliDeviceTarget(name, handle, &a);
    // The decoding works on the local copy, after ApilCliDeviceTarget has released the data mutex.
    // On failure the caller's address is not written.
    if (s == PELORIX_STATUS_OK)
        ApilDecodeAddress(a, *address);
    return s;
}

PELORIX_STATUS ApilCliObjectAddress(const char* name, PELORIX_HOBJECT handle,
                                    PELORIX_ADDRESS* address, PELORIX_OBJECT_ID* object) {
    ApilObjectTarget t;
    const PELORIX_STATUS s = ApilCliObjectTarget(name, handle, &t);
    if (s == PELORIX_STATUS_OK) {
        ApilDecodeAddress(t.address, *address);
        *object = t.object;
    }
    return s;
}
