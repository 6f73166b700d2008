// The exports that ask about properties and set their access rights and
// callbacks.
#include "apil_rv.h"
#include "core_state.h"
#include "object_database.h"
#include "property_storage.h"

namespace {

// Any kind but read gives the write bit, so callers must have checked the range of kind first.
uint32_t callback_bit(uint32_t kind) {
    return kind == PELORIX_CALLBACK_READ ? APIL_SLOT_READ_CALLBACK : APIL_SLOT_WRITE_CALLBACK;
}

// The error class and code of a property that an address, object and
// property identifier name: 0 it exists, 4 it does not.
int check_existence(const uint8_t id[4], uint32_t object_type, ApilDeviceRecord* device,
                    uint32_t property, DWORD* error_class, DWORD* error_code) {
    // The answer starts as unknown object and is narrowed below: an unsupported type changes the
    // code only, a found object without the property changes class and code.
    uint32_t cls = PLX_ERR_CLASS_OBJECT, code = PLX_ERR_UNKNOWN_OBJECT;
    // The type is tested before the search, so an unsupported type is reported as such and not as
    // an unknown object.
    if (!ApilIsObjectTypeSupported(object_type)) {
        code = PLX_ERR_UNSUPPORTED_OBJECT_TYPE;
    } else if (ApilObjectRecord* object = ApilFindObjectById(device, id)) {
        if (ApilFindPropertySlot(object, property) != nullptr)
            return 0;
        cls = PLX_ERR_CLASS_PROPERTY;
        code = PLX_ERR_UNKNOWN_PROPERTY;
    }
    // Reached only when something is missing; for an existing property the caller's class and code
    // stay as they were.
    if (error_class != nullptr)
        *error_class = cls;
    if (error_code != nullptr)
        *error_code = code;
    return 4;
}

} // namespace

extern "C" {

// False covers a missing property, a bad handle and a library that is not running alike.
PLX_EXPORT BOOLEAN PelorixDoesPropertyExist(PELORIX_HOBJECT handle, DWORD property) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixDoesPropertyExist");
    return object != nullptr && ApilFindPropertySlot(object, property) != nullptr;
}

// The results are steps: 1 for bad arguments or a library not running, 2 for no local device at
// the address, then 0 or 4 from check_existence. Class and code are written with 4 only.
PLX_EXPORT int PelorixCheckPropertyExistence(const PELORIX_ADDRESS* address,
                                             const PELORIX_OBJECT_ID* id, DWORD property,
                                             DWORD* error_class, DWORD* error_code) {
    NADDRESS local{};
    APIL_HOLD_LIBRARY(1);
    // The address is converted before the lock is taken, as this touches no device data.
    if (address == nullptr || id == nullptr || !EncodeNetworkAddress(address, &local))
        return 1;
    ApilDataLock lock;
    ApilDeviceRecord* device = ApilFindDeviceByAddress(&local);
    if (device == nullptr)
        return 2;
    uint8_t packed[4];
    // Type and instance are packed into the four octets by which the records are searched; the
    // type goes along unpacked for the support test.
    ApilPackObjectId(id->Type, id->InstNum, packed);
    return check_existence(packed, id->Type, device, property, error_class, error_code);
}

PLX_EXPORT BOOLEAN PelorixIsPropertyWritable(PELORIX_HOBJECT handle, DWORD property) {
    // Only the presence of the mutex is tested here, which the lock depends on.
    if (handle == nullptr || ApilCore().data_mutex == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixIsPropertyWritable");
    return object != nullptr && ApilIsPropertyWritable(object, property);
}

PLX_EXPORT BOOLEAN PelorixIsArrayIndexValid(PELORIX_HOBJECT handle, DWORD property, int32_t index) {
    if (handle == nullptr || ApilCore().data_mutex == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixIsArrayIndexValid");
    // The check gives 0 for a good index; null tells it that no further detail is wanted.
    return object != nullptr && ApilCheckArrayIndex(object, property, index, nullptr) == 0;
}

// Access 1 makes the property writable for the slot, 0 takes that away.
PLX_EXPORT BOOLEAN PelorixSetPropertyAccess(PELORIX_HOBJECT handle, DWORD property, DWORD access) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr || access > 1)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixSetPropertyAccess");
    ApilPropertySlot* slot = object ? ApilFindPropertySlot(object, property) : nullptr;
    if (slot == nullptr)
        return FALSE;
    // Only the writable bit changes. A slot that is in use, required and writable is left in use
    // and required by access 0, with its callback bits as they were.
    slot->flags = access ? slot->flags | APIL_SLOT_WRITABLE : slot->flags & ~APIL_SLOT_WRITABLE;
    return TRUE;
}

// Gives back the same 0 or 1 that PelorixSetPropertyAccess takes; on failure the caller's value is
// not written.
PLX_EXPORT BOOLEAN PelorixGetPropertyAccess(PELORIX_HOBJECT handle, DWORD property, DWORD* access) {
    APIL_HOLD_LIBRARY(FALSE);
    if (handle == nullptr || access == nullptr)
        return FALSE;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixGetPropertyAccess");
    ApilPropertySlot* slot = object ? ApilFindPropertySlot(object, property) : nullptr;
    if (slot == nullptr)
        return FALSE;
    *access = (slot->flags & APIL_SLOT_WRITABLE) ? 1 : 0;
    return TRUE;
}

// There is one callback for each kind, shared by all objects. Which properties are marked for it
// is a matter of the slot bits, which this call does not change.
PLX_EXPORT PELORIX_STATUS PelorixSetCallback(DWORD kind, PelorixPropertyProc callback) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // The bound has to come first, since kind selects the place the callback is stored in.
    if (kind > PELORIX_CALLBACK_WRITE)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilDataLock lock;
    // Null is accepted and takes the place of the earlier callback.
    ApilPropertyCallback(kind) = callback;
    return PELORIX_STATUS_OK;
}

PLX_EXPORT PELORIX_STATUS PelorixGetCallback(DWORD kind, PelorixPropertyProc* out) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (kind > PELORIX_CALLBACK_WRITE || out == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    // Taken under the same lock as the change, so a reader does not meet a callback half
    // exchanged.
    ApilDataLock lock;
    *out = ApilPropertyCallback(kind);
    return PELORIX_STATUS_OK;
}

// Marks one property of one object for the callback of a kind. The callback itself may be set
// before or after, as neither call looks at the other's state.
PLX_EXPORT PELORIX_STATUS PelorixSetCallbackAttachment(DWORD kind, PELORIX_HOBJECT handle,
                                                       DWORD property, BOOLEAN attach) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // Status flags can be given no callback this way, neither for reading nor for writing.
    if (handle == nullptr || kind > PELORIX_CALLBACK_WRITE || property == PLX_PROP_STATUS_FLAGS)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixSetCallbackAttachment");
    ApilPropertySlot* slot = object ? ApilFindPropertySlot(object, property) : nullptr;
    if (slot == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const uint32_t bit = callback_bit(kind);
    // Read and write have separate bits, so attaching one leaves the other as it is.
    slot->flags = attach ? slot->flags | bit : slot->flags & ~bit;
    return PELORIX_STATUS_OK;
}

// Reports the slot's bit only; it does not say whether a callback of that kind is set. Status
// flags may be asked about, though they cannot be attached.
PLX_EXPORT PELORIX_STATUS PelorixGetCallbackAttachment(DWORD kind, PELORIX_HOBJECT handle,
                                                       DWORD property, BOOLEAN* attached) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (handle == nullptr || attached == nullptr || kind > PELORIX_CALLBACK_WRITE)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilDataLock lock;
    ApilObjectRecord* object = ApilObjectOfHandle(handle, "PelorixGetCallbackAttachment");
    ApilPropertySlot* slot = object ? ApilFindPropertySlot(object, property) : nullptr;
    if (slot == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    *attached = (slot->flags & callback_bit(kind)) ? TRUE : FALSE;
    return PELORIX_STATUS_OK;
}

} // extern "C"
