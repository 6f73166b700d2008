// Refresh of images from answers and announcements. Only properties an
// image was created with are stored, each as a whole value; a value with an
// array index is left alone.
#include "image_refresh.h"

#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "core_state.h"
#include "discovery_hooks.h"
#include "image_table.h"
#include "property_lists.h"

namespace {

// Keeps images in step with what devices send. Read answers are parsed here and stored through
// with_image, which finds the image by the peer's address and waits for the data mutex only for a
// limited time. I-Am and I-Have go first to the application's hook and may then create images
// before their values are stored. All paths end in store_if_held, which drops a property the image
// does not have and needs the data mutex held by its caller.
void store_if_held(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                   uint32_t length) {
    if (ApilCliIsImageProperty(object, property))
        ApilCliStoreImageValue(object, property, value, length);
}

// Runs f on the object image the answer of peer names, under the data
// mutex waited for no longer than incoming requests wait; -50 when the
// device or the object has no image.
template <typename F> APIL_RV with_image(const NADDRESS* peer, const uint8_t id[4], F f) {
    // A timed wait may end without the mutex, so held() has to be tested before any record is
    // touched.
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    if (!lock.held())
        return APIL_RV_DATA_BUSY;
    ApilDeviceRecord* d = ApilFindDeviceByAddress(peer);
    ApilObjectRecord* o = d != nullptr ? ApilFindObjectById(d, id) : nullptr;
    if (o == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // f runs with the mutex held and its outcome is not reported: the result is success once the
    // object was found.
    f(o);
    return APIL_RV_OK;
}

// A context-tagged identifier's four octets, which the reader passes.
bool read_id(IO_READER& r, uint32_t n, uint8_t id[4]) {
    PELORIX_OBJECT_ID unpacked{};
    const uint8_t* at = r.next;
    // Five octets are one tag octet and the four of the identifier. Any other length is refused,
    // as the copy from at + 1 would then not start on the identifier.
    if (!ApilReadContextObjectId(r, n, &unpacked) || r.next - at != 5)
        return false;
    std::memcpy(id, at + 1, 4);
    return true;
}

APIL_RV store_answered(const NADDRESS* peer, const uint8_t id[4], uint32_t property, int32_t index,
                       const uint8_t* value, uint32_t length) {
    return with_image(peer, id, [&](ApilObjectRecord* o) {
        // The test sits inside the callback, so a value with an index is not stored but still
        // fails when the object has no image.
        if (index == -1)
            store_if_held(o, property, value, length);
    });
}

// One ReadAccessResult: each value stored under the lock of its own.
APIL_RV refresh_access_result(const NADDRESS* peer, IO_READER& r) {
    uint8_t id[4];
    if (!read_id(r, 0, id) || !ApilReadOpening(r, 1))
        return APIL_RV_MALFORMED;
    // The empty callback only asks whether the image exists. This way a result that holds nothing
    // but errors, or nothing at all, is refused for an unknown object too.
    if (APIL_RV rv = with_image(peer, id, [](ApilObjectRecord*) {}))
        return rv;
    while (!ApilNextIs(r, 1, 7)) {
        uint32_t property = 0;
        // Set anew for each element, so that an absent index reads as -1, the whole property, and
        // not as the index of the element before.
        int32_t index = -1;
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        if (!ApilReadContextUnsigned(r, 2, &property) || !ApilReadOptionalIndex(r, 3, &index))
            return APIL_RV_MALFORMED;
        // Context tag 5 encloses an error for this property: there is nothing to store, and the
        // next element follows. Otherwise tag 4 must enclose a value.
        if (ApilReadEnclosed(r, 5, &value, &length))
            continue;
        if (!ApilReadEnclosed(r, 4, &value, &length))
            return APIL_RV_MALFORMED;
        // The lock is free between values, so the image can disappear half way through. Values
        // stored before that are not taken back.
        if (APIL_RV rv = store_answered(peer, id, property, index, value, length))
            return rv;
    }
    return ApilReadClosing(r, 1) ? APIL_RV_OK : APIL_RV_MALFORMED;
}

// An I-Am is learnt from only with all its elements, the segmentation of one
// octet.
void i_am(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    ApilIAm a;
    // The length counts the tag octet, so 2 means a tag and one octet of value.
    if (!ApilReadIAm(*request, &a) || a.segmentation_length != 2 || a.vendor == nullptr)
        return;
    const uint8_t* id = a.device_id + 1;
    // The hook is called before the data mutex is taken and for every complete I-Am, even one
    // whose identifier is not a device. A return of 0 keeps the library from learning.
    if (ApilCallIAmHook(*info, a.device_id, a.max_apdu, a.segmentation, a.vendor) == 0 ||
        ApilObjectTypeOfId(id) != PLX_OBJ_DEVICE)
        return;
    ApilDataLock lock;
    ApilDeviceRecord* d = nullptr;
    const APIL_RV rv = ApilCliLearnDevice(&d, &info->peer_addr, id);
    // A device that is already known is no failure here; its three values are refreshed like those
    // of a new one.
    if (rv != APIL_RV_OK && rv != APIL_RV_DEVICE_EXISTS)
        return;
    ApilObjectRecord* device_object = ApilGetDeviceObject(d);
    if (device_object == nullptr)
        return;
    store_if_held(device_object, PLX_PROP_VENDOR_IDENTIFIER, a.vendor, a.vendor_length);
    store_if_held(device_object, PLX_PROP_SEGMENTATION_SUPPORTED, a.segmentation,
                  a.segmentation_length);
    store_if_held(device_object, PLX_PROP_MAX_APDU_LENGTH_ACCEPTED, a.max_apdu, a.max_apdu_length);
}

// Runs under the caller's data mutex. If the object image cannot be made, the device image is
// deleted only when this same I-Have created it, so a device known before keeps its images.
void learn_object(ApilDeviceRecord* d, bool new_device, const uint8_t* object_id,
                  const uint8_t* name, uint32_t name_length) {
    if (!ApilIsObjectTypeSupported(ApilObjectTypeOfId(object_id)))
        return;
    const auto list = ApilCliIHaveList();
    ApilObjectRecord* o = nullptr;
    const APIL_RV rv =
        ApilCliCreateObjectImage(&o, d, object_id, static_cast<uint32_t>(list.size()), list.data());
    if (rv == APIL_RV_OK || rv == APIL_RV_OBJECT_EXISTS)
        store_if_held(o, PLX_PROP_OBJECT_NAME, name, name_length);
    else if (new_device)
        ApilCliDeleteDeviceImage(d);
}

void i_have(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    if (!ApilIsIHave(*request))
        return;
    const uint8_t* device_id = request->data + 1;
    const uint8_t* object_id = request->data + 6;
    const uint8_t* name = request->data + 10;
    // Octet 0 is a tag, 1 to 4 the device identifier, 5 a tag, 6 to 9 the object identifier, and
    // the name with its own tag starts at 10. A request of 24 octets leaves 14 for the name.
    const uint32_t name_length = request->length - 10;
    if (ApilCallIHaveHook(*info, device_id, object_id, name, name_length) == 0 ||
        ApilObjectTypeOfId(device_id) != PLX_OBJ_DEVICE)
        return;
    ApilDataLock lock;
    ApilDeviceRecord* d = nullptr;
    const APIL_RV rv = ApilCliLearnDevice(&d, &info->peer_addr, device_id);
    // Success, as opposed to an existing device, means the image was created just now, which
    // learn_object needs to know for its clean-up.
    if (rv == APIL_RV_OK || rv == APIL_RV_DEVICE_EXISTS)
        learn_object(d, rv == APIL_RV_OK, object_id, name, name_length);
}

} // namespace

APIL_RV ApilCliRefreshFromReadProperty(const NADDRESS* peer, const uint8_t* data, uint32_t length) {
    IO_READER r{data, length};
    uint8_t id[4];
    uint32_t property = 0;
    int32_t index = -1;
    const uint8_t* value = nullptr;
    uint32_t value_length = 0;
    // The whole answer is parsed before the mutex is asked for, so a malformed one changes no
    // image.
    if (!read_id(r, 0, id) || !ApilReadContextUnsigned(r, 1, &property) ||
        !ApilReadOptionalIndex(r, 2, &index) || !ApilReadEnclosed(r, 3, &value, &value_length))
        return APIL_RV_MALFORMED;
    return store_answered(peer, id, property, index, value, value_length);
}

APIL_RV ApilCliRefreshFromRPM(const NADDRESS* peer, const uint8_t* data, uint32_t length) {
    {
        // A first look at the device, which refuses an unknown peer even when the answer is empty.
        // The block ends the lock before the results are walked, since each of them takes it
        // again.
        ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
        if (!lock.held())
            return APIL_RV_DATA_BUSY;
        if (ApilFindDeviceByAddress(peer) == nullptr)
            return APIL_RV_INVALID_ARGUMENT;
    }
    IO_READER r{data, length};
    // Results are handled one by one, so those before a malformed one stay stored although the
    // call fails.
    while (r.avail != 0)
        if (APIL_RV rv = refresh_access_result(peer, r))
            return rv;
    return APIL_RV_OK;
}

// The position in the table is the service choice, with I-Am at 0 and I-Have at 1; a null entry
// means the service has no handler. Reordering the entries would send requests to the wrong
// handler.
const ApilUnconfHandler kApilClientUnconfHandlers[PLX_UNCONF_CHOICES] = {
    i_am, i_have, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
