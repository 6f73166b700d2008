// ReadProperty and WriteProperty addressed by object handle, and the
// object-list of a device read from the device itself. The handle names the
// object and, through its device record, the address the request goes to.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "osa.h"
#include "property_read_acks.h"
#include "property_storage.h"
#include "request_encoders.h"
#include "request_frame.h"
#include "write_value.h"

namespace {

constexpr uint32_t kObjectIdOctets = 5;

// What a request by handle needs of the tables, read under the data mutex:
// the route goes to the object's device and, in a library whose requests
// leave from their own device, from it as well.
struct HandleTarget {
    PELORIX_OBJECT_ID id{};
    ApilRoute route;
    int32_t kind = -1;
};

PELORIX_STATUS target_of(const char* name, PELORIX_HOBJECT handle, HandleTarget* t) {
    ApilDataLock lock;
    ApilObjectRecord* o = ApilObjectOfHandle(handle, name);
    if (o == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const uint8_t* id = ApilGetObjectId(o);
    if (id == nullptr || !ApilIsDeviceValid(o->device))
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilUnpackObjectId(id, &t->id);
    t->route.destination = o->device->address;
    t->route.source = o->device->address;
    t->route.from_source = ApilLibrary.sends_from_source;
    t->kind = ApilDeviceKind(o->device);
    return PELORIX_STATUS_OK;
}

// The answer is placed while the tables stand still, waiting for them no
// longer than incoming requests do.
APIL_RV decode_under_lock(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    if (!lock.held())
        return APIL_RV_DATA_BUSY;
    return ApilDecodeReadPropertyAck(data, length,
                                     static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(call.request),
                                     static_cast<PELORIX_PROPERTY_CONTENTS*>(call.result));
}

const ApilServiceOps kReadByHandle = {PLX_CONF_READ_PROPERTY, 0,       true,
                                      decode_under_lock,      nullptr, nullptr};
const ApilServiceOps kWriteByHandle = {
    PLX_CONF_WRITE_PROPERTY, kApilPlainAnswer, false, nullptr, nullptr, nullptr};

// Properties the local device's objects keep to themselves: identifier,
// type, priority-array and status-flags.
bool refused_locally(uint32_t property) {
    return property == PLX_PROP_OBJECT_IDENTIFIER || property == PLX_PROP_OBJECT_TYPE ||
           property == PLX_PROP_PRIORITY_ARRAY || property == PLX_PROP_STATUS_FLAGS;
}

} // namespace

extern "C" {

APIL_REPLACEABLE PLX_EXPORT PELORIX_STATUS PelorixReadProperty(PELORIX_HOBJECT object,
                                                               DWORD property, int32_t index,
                                                               PELORIX_PROPERTY_CONTENTS* value,
                                                               PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (object == nullptr || index < -1 || value == nullptr ||
        (value->Buffer == nullptr) != (value->BufferSize == 0))
        return PELORIX_STATUS_INVALID_PARAMETER;
    HandleTarget t;
    if (PELORIX_STATUS s = target_of(__func__, object, &t); s != PELORIX_STATUS_OK)
        return s;
    const PELORIX_OBJ_PROP_REFERENCE request{t.id, property, index};
    const ApilAsyncRequest call{nullptr, &kReadByHandle, error, &request, value, nullptr, 0};
    return ApilIssueRequest(t.route, &request, nullptr, nullptr, call);
}

PLX_EXPORT PELORIX_STATUS PelorixWriteProperty(PELORIX_HOBJECT object, DWORD property,
                                               int32_t index, int32_t priority,
                                               PELORIX_PROPERTY_CONTENTS* value,
                                               PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (object == nullptr || index < -1 || priority < -1 || priority > 16 || value == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    HandleTarget t;
    if (PELORIX_STATUS s = target_of(__func__, object, &t); s != PELORIX_STATUS_OK)
        return s;
    if (t.kind == APIL_DEVICE_LOCAL && refused_locally(property))
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilEncodedValue encoded;
    if (PELORIX_STATUS s = ApilEncodeWriteValue(value, encoded); s != PELORIX_STATUS_OK)
        return s;
    const ApilWriteRequest write{t.id, property, index, encoded.octets, encoded.length, priority};
    const ApilAsyncRequest call{nullptr, &kWriteByHandle, error, nullptr, nullptr, nullptr, 0};
    return ApilIssueRequest(t.route, &write, nullptr, nullptr, call);
}

// The device's own object-list, read while the tables are held; *count is
// the length of the list, the array keeps what fits.
PLX_EXPORT PELORIX_STATUS PelorixReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* array,
                                                WORD capacity, WORD* count, PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (device == nullptr || (array == nullptr) != (capacity == 0) || count == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilDataLock lock;
    ApilDeviceRecord* d = ApilDeviceOfHandle(device, __func__);
    if (d == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilObjectRecord* device_object = ApilGetDeviceObject(d);
    if (device_object == nullptr)
        return PELORIX_STATUS_INVALID_PARAMETER;
    const uint32_t room = TlGetBlockMax() / kObjectIdOctets * sizeof(PELORIX_OBJECT_ID);
    auto* ids = static_cast<PELORIX_OBJECT_ID*>(room != 0 ? OSAAlloc(room) : nullptr);
    if (ids == nullptr)
        return PELORIX_STATUS_OUT_OF_MEMORY;
    PELORIX_PROPERTY_CONTENTS list{0, ids, room, 0};
    const PELORIX_STATUS status =
        PelorixReadProperty(device_object, PLX_PROP_OBJECT_LIST, -1, &list, error);
    if (status == PELORIX_STATUS_OK) {
        *count = list.ElementsNum;
        const WORD kept = list.ElementsNum < capacity ? list.ElementsNum : capacity;
        if (kept != 0)
            std::memcpy(array, ids, kept * sizeof(PELORIX_OBJECT_ID));
    }
    OSAFree(ids);
    return status;
}

} // extern "C"
