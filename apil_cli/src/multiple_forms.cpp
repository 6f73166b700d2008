// ReadPropertyMultiple and WritePropertyMultiple by device and object
// images. Each object handle of the lists is turned into its identifier
// under the data mutex; a ReadPropertyMultiple answer refreshes the images
// before it is decoded, and each result list names its object image.
#include <vector>

#include "apil_rv.h"
#include "core_state.h"
#include "image_refresh.h"
#include "image_targets.h"
#include "property_read_acks.h"
#include "request_frame.h"

namespace {

// The identifier of a list's object image; 16 (logged) for a bad handle.
PELORIX_STATUS object_id(const char* name, PELORIX_OBJECT_ID* handle, PELORIX_OBJECT_ID* out) {
    // The lists declare the handle as a pointer to an object identifier, but it names an object
    // image and is resolved as such, not read as an identifier. On failure *out receives the empty
    // identifier of the fresh target.
    ApilObjectTarget t;
    const PELORIX_STATUS s = ApilCliObjectTarget(name, handle, &t);
    *out = t.object;
    return s;
}

// What decode_rpm needs beyond the request, handed to it through the call's extra pointer. It
// lives on the stack of PelorixReadPropertyMultiple; raw has one entry for each request list, in
// the same order as results.
struct RpmCall {
    NADDRESS address;
    PELORIX_RPM_RESULT_LIST* results;
    std::vector<PELORIX_RPM_RAW_RESULT_LIST> raw;
};

// Each answered object's image, NULL where the device has none.
APIL_RV name_images(RpmCall& c) {
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    // The wait for the mutex is limited by the object database timeout. When it runs out, the raw
    // lists have been decoded already, but Object and ActualCount of the caller's lists are not
    // set and the call reports busy.
    if (!lock.held())
        return APIL_RV_DATA_BUSY;
    // The device is looked up again by address, since its image may have been deleted or moved
    // while the request was under way. The handle from the start of the call is therefore not
    // reused.
    ApilDeviceRecord* device = ApilFindDeviceByAddress(&c.address);
    for (size_t i = 0; i < c.raw.size(); ++i) {
        uint8_t id[4];
        // Images are searched by the packed four-octet form of the identifier, so the decoded type
        // and instance are packed again.
        ApilPackObjectId(c.raw[i].ObjectID.Type, c.raw[i].ObjectID.InstNum, id);
        c.results[i].Object = reinterpret_cast<PELORIX_OBJECT_ID*>(ApilFindObjectById(device, id));
        c.results[i].ActualCount = c.raw[i].ActualCount;
    }
    return APIL_RV_OK;
}

APIL_RV decode_rpm(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    auto& c = *static_cast<RpmCall*>(call.extra);
    // A failed refresh ends the decoding: the caller gets the error and no values, even though the
    // device has answered.
    if (APIL_RV rv = ApilCliRefreshFromRPM(&c.address, data, length))
        return rv;
    // The original request is passed along with the answer, and the raw lists receive the results.
    // Their item arrays are the caller's own.
    if (APIL_RV rv = ApilDecodeRPMAck(
            data, length, static_cast<const PELORIX_RPM_HOOK_INFO*>(call.request), c.raw.data()))
        return rv;
    return name_images(c);
}

const ApilServiceOps kRpmOps = {
    PLX_CONF_READ_PROPERTY_MULTIPLE, 0, true, decode_rpm, nullptr, nullptr};

PELORIX_STATUS rpm_entries(const PELORIX_RPM_LIST* requests, DWORD count,
                           std::vector<PELORIX_RPM_HOOK_LIST>& entries) {
    // The entries vector already has count elements, so entry i always belongs to request i. The
    // first bad list ends the loop; no request has been sent by then.
    for (DWORD i = 0; i < count; ++i) {
        const PELORIX_RPM_LIST& r = requests[i];
        if (r.Object == nullptr || r.Items == nullptr || r.ItemCount == 0)
            return PELORIX_STATUS_INVALID_PARAMETER;
        PELORIX_RPM_HOOK_LIST& e = entries[i];
        if (PELORIX_STATUS s = object_id("PelorixReadPropertyMultiple", r.Object, &e.ObjectID))
            return s;
        e.ItemCount = r.ItemCount;
        e.Items = r.Items;
        // The lowest index accepted is -1, for the whole property. So -1, 0 and 4 pass, while -2
        // is refused.
        for (DWORD k = 0; k < r.ItemCount; ++k)
            if (r.Items[k].Index < -1)
                return PELORIX_STATUS_INVALID_PARAMETER;
    }
    return PELORIX_STATUS_OK;
}

bool result_lists_ok(const PELORIX_RPM_RESULT_LIST* results, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const PELORIX_RPM_RESULT_LIST& list = results[i];
        // A list with Count 0 may have a null item array. Otherwise each item's buffer pointer and
        // size must agree, as the decoder will be given them unchanged.
        if (list.Count > 0 && list.Items == nullptr)
            return false;
        for (DWORD k = 0; k < list.Count; ++k)
            if (!ApilBufferConsistent(list.Items[k].Value.Buffer, list.Items[k].Value.BufferSize))
                return false;
    }
    return true;
}

// The items are checked by the address-based form.
PELORIX_STATUS wpm_entries(const PELORIX_WPM_LIST* lists, DWORD count,
                           std::vector<PELORIX_WPM_HOOK_LIST>& entries) {
    for (DWORD i = 0; i < count; ++i) {
        const PELORIX_WPM_LIST& l = lists[i];
        if (l.Object == nullptr)
            return PELORIX_STATUS_INVALID_PARAMETER;
        PELORIX_WPM_HOOK_LIST& e = entries[i];
        if (PELORIX_STATUS s = object_id("PelorixWritePropertyMultiple", l.Object, &e.ObjectID))
            return s;
        e.ItemCount = l.ItemCount;
        e.Items = l.Items;
    }
    return PELORIX_STATUS_OK;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadPropertyMultiple(PELORIX_HDEVICE device,
                                                      PELORIX_RPM_LIST* requests,
                                                      PELORIX_RPM_RESULT_LIST* results, DWORD count,
                                                      PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (device == nullptr || requests == nullptr || results == nullptr || count == 0)
        return PELORIX_STATUS_INVALID_PARAMETER;
    RpmCall c{{}, results, std::vector<PELORIX_RPM_RAW_RESULT_LIST>(count)};
    // The address is copied into the call state, where the send, the refresh and the naming of the
    // images all take it from.
    if (PELORIX_STATUS s = ApilCliDeviceTarget(__func__, device, &c.address))
        return s;
    std::vector<PELORIX_RPM_HOOK_LIST> entries(count);
    if (PELORIX_STATUS s = rpm_entries(requests, count, entries))
        return s;
    if (!result_lists_ok(results, count))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The raw lists borrow the caller's item arrays, so decoded values go straight to the caller.
    // Only the object handle and the actual count have to be carried over later, by name_images.
    for (DWORD i = 0; i < count; ++i) {
        c.raw[i].Count = results[i].Count;
        c.raw[i].Items = results[i].Items;
    }
    // The request only points into entries, and call points to the request and to c, so all three
    // have to stay in place until ApilIssueRequestFrom returns.
    const PELORIX_RPM_HOOK_INFO request{count, entries.data()};
    const ApilAsyncRequest call{nullptr, &kRpmOps, error, &request, nullptr, &c, count};
    return ApilIssueRequestFrom(nullptr, &c.address, &request, nullptr, nullptr, call);
}

PLX_EXPORT PELORIX_STATUS PelorixWritePropertyMultiple(PELORIX_HDEVICE device,
                                                       PELORIX_WPM_LIST* lists, DWORD count,
                                                       PELORIX_ERROR* error,
                                                       PELORIX_OBJ_PROP_REFERENCE* first_failed) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (device == nullptr || lists == nullptr || count == 0)
        return PELORIX_STATUS_INVALID_PARAMETER;
    PELORIX_ADDRESS to{};
    if (PELORIX_STATUS s = ApilCliDeviceAddress(__func__, device, &to))
        return s;
    // As in the read form, every object handle is resolved before anything is sent, so one bad
    // handle in the third of three lists means that none of them is written.
    std::vector<PELORIX_WPM_HOOK_LIST> entries(count);
    if (PELORIX_STATUS s = wpm_entries(lists, count, entries))
        return s;
    const PELORIX_WPM_HOOK_INFO request{count, entries.data()};
    return PelorixWritePropertyMultipleEx(nullptr, &to, &request, nullptr, nullptr, nullptr, error,
                                          first_failed);
}

} // extern "C"
