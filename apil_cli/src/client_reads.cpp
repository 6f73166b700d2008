// ReadProperty by image handle. A property whose image holds a value in read
// mode 0 is answered from the image; every answer from the device refreshes
// the images before it is decoded.
#include <vector>

#include "apil_codec.h"
#include "apil_rv.h"
#include "core_state.h"
#include "image_refresh.h"
#include "image_table.h"
#include "image_targets.h"
#include "osa.h"
#include "property_read_acks.h"
#include "property_storage.h"
#include "request_frame.h"

namespace {

// Answers a property read by object handle from the image or from the device. PelorixReadProperty
// first turns the handle into an address and object identifier, then tries answer_from_image, and
// only when that declines sends a request. The device's answer comes back through
// decode_read_property, which updates the image before it fills the caller's value. Image data is
// copied out under the data mutex and decoded after its release.
constexpr uint8_t kEnumeratedTag = 0x91;

APIL_RV decode_read_property(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // A refresh that fails ends the call before decoding, so the caller gets no value when, for
    // instance, the object's image was deleted while the request was under way.
    if (APIL_RV rv =
            ApilCliRefreshFromReadProperty(static_cast<const NADDRESS*>(call.extra), data, length))
        return rv;
    return ApilDecodeReadPropertyAck(data, length,
                                     static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(call.request),
                                     static_cast<PELORIX_PROPERTY_CONTENTS*>(call.result));
}

const ApilServiceOps kReadPropertyOps = {PLX_CONF_READ_PROPERTY, 0,       true,
                                         decode_read_property,   nullptr, nullptr};

// True when the image answers, with the outcome in *status; false when the
// device has to be asked.
bool answer_from_image(PELORIX_HOBJECT handle, uint32_t property, int32_t index,
                       PELORIX_PROPERTY_CONTENTS* value, PELORIX_ERROR* error,
                       PELORIX_STATUS* status) {
    std::vector<uint8_t> octets;
    uint32_t length = 0, type = 0;
    // Two pairs of tag and value octet, laid out as an encoded error class and code.
    // ApilRetrievePropertyValue is given the area, and it is read back below when the result is an
    // error.
    uint8_t area[4] = {kEnumeratedTag, 0, kEnumeratedTag, 0};
    APIL_RV rv = APIL_RV_OK;
    {
        ApilDataLock lock;
        auto* o = static_cast<ApilObjectRecord*>(handle);
        // The handle is checked under the lock before the record is used, as the image may have
        // gone since the caller resolved it. Leaving here releases the lock and sends the read to
        // the device.
        if (ApilValidObject(handle) == nullptr || !ApilCliIsImageProperty(o, property) ||
            !ApilCliIsValueCached(o, property))
            return false;
        octets.resize(TlGetBlockMax());
        type = ApilObjectTypeOfId(ApilGetObjectId(o));
        rv = ApilRetrievePropertyValue(o, property, index, octets.data(),
                                       static_cast<uint32_t>(octets.size()), &length, area);
    }
    // The buffer that was too small is the local one, not the caller's, so the result is renamed
    // before it becomes a status. The caller's own buffer comes into play only in ApilDecodeValue.
    if (rv == APIL_RV_CALLER_TOO_SMALL)
        rv = APIL_RV_RESPONSE_TOO_LONG;
    if (rv != APIL_RV_OK)
        *status = ApilConfirmResultToError(rv, area, sizeof area, error);
    else
        *status = RVRecode(ApilDecodeValue(type, property, index, octets.data(), length, value));
    // An error found in the image is an answer as well; the device is not asked a second time.
    return true;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadProperty(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                              PELORIX_PROPERTY_CONTENTS* value,
                                              PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // Index -1 stands for the whole property and is the lowest value let through.
    if (object == nullptr || index < -1 || value == nullptr ||
        !ApilBufferConsistent(value->Buffer, value->BufferSize))
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilObjectTarget t;
    if (PELORIX_STATUS s = ApilCliObjectTarget(__func__, object, &t); s != PELORIX_STATUS_OK)
        return s;
    PELORIX_STATUS status = PELORIX_STATUS_OK;
    if (answer_from_image(object, property, index, value, error, &status))
        return status;
    const PELORIX_OBJ_PROP_REFERENCE request{t.object, property, index};
    // The call record points to request and t in this frame, so both must stay alive until the
    // request has been answered.
    const ApilAsyncRequest call{nullptr, &kReadPropertyOps, error, &request, value, &t.address, 0};
    return ApilIssueRequestFrom(nullptr, &t.address, &request, nullptr, nullptr, call);
}

} // extern "C"
