// The exported queries of device and object handles and the data lock. Each
// takes the data mutex without limit around its look at the tables.
#include <cstring>

#include "core_state.h"
#include "device_table.h"
#include "object_names.h"
#include "plxapicore.h"

namespace {

// The device of a handle with the mutex held, or NULL (logged).
template <typename F> auto with_device(const char* name, PELORIX_HDEVICE handle, F f) {
    // The lock lasts until f has returned, so the record cannot change under it. An invalid handle
    // still reaches f, as null, and each f must allow for that.
    ApilDataLock lock;
    return f(ApilDeviceOfHandle(handle, name));
}

template <typename F> auto with_object(const char* name, PELORIX_HOBJECT handle, F f) {
    ApilDataLock lock;
    return f(ApilObjectOfHandle(handle, name));
}

// Type or instance of an object identifier slot into *out.
BOOLEAN object_id_field(const char* name, PELORIX_HOBJECT object, DWORD* out,
                        uint32_t (*field)(const uint8_t*)) {
    APIL_HOLD_LIBRARY(FALSE);
    // Null arguments are refused before the lock and without a log line; only a handle that is not
    // null but invalid gets one.
    if (object == nullptr || out == nullptr)
        return FALSE;
    // The field function picks type or instance, so both exports share the same checks. *out is
    // written only when TRUE is returned.
    return with_object(name, object, [&](ApilObjectRecord* o) -> BOOLEAN {
        const uint8_t* id = o != nullptr ? ApilGetObjectId(o) : nullptr;
        // Covers an invalid object as well as an object whose first slot holds no usable
        // identifier.
        if (id == nullptr)
            return FALSE;
        *out = field(id);
        return TRUE;
    });
}

} // namespace

extern "C" {

PLX_EXPORT void PelorixLockData(void) {
    APIL_HOLD_LIBRARY();
    // The mutex stays held after the return, which is why no scoped lock is used here. The
    // application has to call PelorixUnlockData for each call of this, or other users of the
    // tables wait without end.
    OSAWaitForMutex(ApilCore().data_mutex, OSA_INFINITE);
    // Noted only once the mutex is held; PelorixUnlockData asks for this note through
    // ApilDropApplicationLock.
    ApilNoteApplicationLock();
}

PLX_EXPORT void PelorixUnlockData(void) {
    // The note is dropped while the mutex is still held. When there was one, the mutex is released
    // without going through APIL_HOLD_LIBRARY first.
    if (ApilDropApplicationLock()) {
        OSAReleaseMutex(ApilCore().data_mutex);
        return;
    }
    APIL_HOLD_LIBRARY();
    OSAReleaseMutex(ApilCore().data_mutex);
}

PLX_EXPORT BOOLEAN PelorixIsDeviceHandleValid(PELORIX_HDEVICE device) {
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr)
        return FALSE;
    ApilDataLock lock;
    // Calls the validation directly instead of with_device, so asking about a bad handle writes no
    // log line. The answer holds for the moment of the call, as the lock ends with it.
    return ApilValidDevice(device) != nullptr;
}

PLX_EXPORT BOOLEAN PelorixIsObjectHandleValid(PELORIX_HOBJECT object) {
    APIL_HOLD_LIBRARY(FALSE);
    if (object == nullptr)
        return FALSE;
    ApilDataLock lock;
    return ApilValidObject(object) != nullptr;
}

PLX_EXPORT BOOLEAN PelorixIsDeviceLocal(PELORIX_HDEVICE device) {
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr)
        return FALSE;
    return with_device(__func__, device, [](ApilDeviceRecord* d) -> BOOLEAN {
        // An invalid handle arrives as null and yields kind -1, which matches neither kind and so
        // gives FALSE, as a client image does.
        int32_t kind = ApilDeviceKind(d);
        return kind == APIL_DEVICE_LOCAL || kind == APIL_DEVICE_VIRTUAL;
    });
}

// A stored global broadcast with a MAC address is no address of a device.
PLX_EXPORT BOOLEAN PelorixGetDeviceAddress(PELORIX_HDEVICE device, PELORIX_ADDRESS* out) {
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr || out == nullptr)
        return FALSE;
    return with_device(__func__, device, [out](ApilDeviceRecord* d) -> BOOLEAN {
        if (d == nullptr)
            return FALSE;
        const NADDRESS& a = d->address;
        // A global broadcast without MAC octets passes this test, and so does any address with
        // remote 0. Those go on to the decoding, whose result is returned.
        if (a.remote != 0 && a.net == NADDRESS_GLOBAL_NET && a.mac_len != 0)
            return FALSE;
        return DecodeNetworkAddress(&a, out);
    });
}

PLX_EXPORT PELORIX_HOBJECT PelorixGetDeviceObjectHandle(PELORIX_HDEVICE device) {
    APIL_HOLD_LIBRARY(nullptr);
    if (device == nullptr)
        return nullptr;
    return with_device(__func__, device, [](ApilDeviceRecord* d) -> PELORIX_HOBJECT {
        // Null also when the device is valid but holds no object with its own identifier.
        return d != nullptr ? ApilGetDeviceObject(d) : nullptr;
    });
}

PLX_EXPORT PELORIX_HDEVICE PelorixDeviceInstNumToHandle(DWORD instance) {
    APIL_HOLD_LIBRARY(nullptr);
    // The packed form has 22 bits for the instance, so a larger number could spill into the type.
    if (instance > PELORIX_MAX_INSTANCE)
        return nullptr;
    uint8_t id[4];
    // Packing needs no table and is done before the lock. The search then compares four octets for
    // each device.
    ApilPackObjectId(PLX_OBJ_DEVICE, instance, id);
    ApilDataLock lock;
    return ApilFindDeviceById(id);
}

PLX_EXPORT PELORIX_HDEVICE PelorixDeviceAddressToHandle(const PELORIX_ADDRESS* address) {
    NADDRESS a{};
    APIL_HOLD_LIBRARY(nullptr);
    // The order matters: mac_len is filled in by the encoding and means nothing before it. An
    // address without MAC octets is refused, as it cannot name one device.
    if (address == nullptr || !EncodeNetworkAddress(address, &a) || a.mac_len == 0)
        return nullptr;
    ApilDataLock lock;
    return ApilFindDeviceByAddress(&a);
}

PLX_EXPORT BOOLEAN PelorixGetDeviceInstNum(PELORIX_HDEVICE device, DWORD* out) {
    APIL_HOLD_LIBRARY(FALSE);
    if (device == nullptr || out == nullptr)
        return FALSE;
    // The number comes from the identifier in the device record, so it is available even if the
    // Device object is not.
    return with_device(__func__, device, [out](ApilDeviceRecord* d) -> BOOLEAN {
        if (d == nullptr)
            return FALSE;
        *out = ApilObjectInstanceOfId(d->id);
        return TRUE;
    });
}

PLX_EXPORT PELORIX_HDEVICE PelorixGetObjectDeviceHandle(PELORIX_HOBJECT object) {
    APIL_HOLD_LIBRARY(nullptr);
    if (object == nullptr)
        return nullptr;
    return with_object(__func__, object, [](ApilObjectRecord* o) -> PELORIX_HDEVICE {
        // The device is read under the lock, but the handle returned is not protected after it;
        // later calls validate it again.
        return o != nullptr ? o->device : nullptr;
    });
}

PLX_EXPORT PELORIX_HOBJECT PelorixObjectIDToHandle(PELORIX_HDEVICE device,
                                                   const PELORIX_OBJECT_ID* id) {
    APIL_HOLD_LIBRARY(nullptr);
    if (device == nullptr || !ApilIsObjectIdValid(id))
        return nullptr;
    uint8_t packed[4];
    ApilPackObjectId(id->Type, id->InstNum, packed);
    // The search stays within the given device, because objects of different devices may carry the
    // same identifier.
    return with_device(__func__, device, [&packed](ApilDeviceRecord* d) -> PELORIX_HOBJECT {
        return d != nullptr ? ApilFindObjectById(d, packed) : nullptr;
    });
}

// The name is compared as a character string of character set 0.
PLX_EXPORT PELORIX_HOBJECT PelorixObjectNameToHandle(PELORIX_HDEVICE device, const char* name) {
    ApilEncodedName encoded;
    APIL_HOLD_LIBRARY(nullptr);
    // The name is encoded once before the lock, so that the search compares octets only. The
    // lambda may refer to it because with_device runs the lambda before returning.
    if (device == nullptr || name == nullptr || !encoded.encode(PELORIX_CHARSET_ANSI, name))
        return nullptr;
    return with_device(__func__, device, [&encoded](ApilDeviceRecord* d) -> PELORIX_HOBJECT {
        return d != nullptr ? ApilFindObjectByName(d, encoded.octets, encoded.length) : nullptr;
    });
}

// Every object of every device, or the first of each device with the
// filter's identifier or name; *count tells all, the array keeps what fits.
PLX_EXPORT BOOLEAN PelorixGetObjectList(PELORIX_HOBJECT* handles, WORD capacity,
                                        const PELORIX_WHO_HAS_PARAM* filter, WORD* count) {
    APIL_HOLD_LIBRARY(FALSE);
    // Either an array with room or neither: a null array with capacity 0 only counts, while a null
    // array with capacity 5 or an array with capacity 0 is refused.
    if ((handles == nullptr) != (capacity == 0) || count == nullptr)
        return FALSE;
    uint8_t packed[4];
    // At most one of id and by_name gets set, and both null means no filter. They point to packed
    // and name, which are declared out here so that they outlast the branches.
    const uint8_t* id = nullptr;
    ApilEncodedName name;
    const ApilEncodedName* by_name = nullptr;
    if (filter != nullptr && filter->Type == PELORIX_WHO_HAS_BY_NAME) {
        if (!name.encode(filter->NameType, filter->Name))
            return FALSE;
        by_name = &name;
    } else if (filter != nullptr) {
        // Any filter type other than by name is taken as an identifier. 0x3FF is the largest type
        // that fits the 10 bits of the packed form.
        if (filter->ID.Type > 0x3FF || filter->ID.InstNum > PELORIX_MAX_INSTANCE)
            return FALSE;
        ApilPackObjectId(filter->ID.Type, filter->ID.InstNum, packed);
        id = packed;
    }
    ApilDataLock lock;
    // The result may exceed the capacity, so a caller can compare the two and call again with a
    // larger array. It is capped to fit a WORD: 70000 objects are reported as 65535.
    const uint32_t all = ApilListObjects(handles, capacity, id, by_name);
    *count = static_cast<WORD>(all < 0xFFFF ? all : 0xFFFF);
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixGetObjectInstNum(PELORIX_HOBJECT object, DWORD* out) {
    return object_id_field(__func__, object, out, ApilObjectInstanceOfId);
}

PLX_EXPORT BOOLEAN PelorixGetObjectType(PELORIX_HOBJECT object, DWORD* out) {
    return object_id_field(__func__, object, out, ApilObjectTypeOfId);
}

} // extern "C"
