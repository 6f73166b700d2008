// ReadRange by object image. The answered object is looked up among the
// device's images under the data mutex; a first sequence number in the
// answer needs a place to go.
#include <cstring>

#include "apil_rv.h"
#include "core_state.h"
#include "image_targets.h"
#include "request_frame.h"
#include "service_acks.h"
#include "tag_lengths.h"

namespace {

constexpr uint8_t kFirstSequenceTag = 6;

// What one call carries to its decoder through the request's extra pointer. The address is kept so
// that the device can be looked up again when the answer comes; first_sequence is null if the
// caller gave no place for it.
struct RangeCall {
    NADDRESS address;
    PELORIX_READ_RANGE_RAW_RESULT raw;
    DWORD* first_sequence;
};

// The answer ends with the optional [6] first sequence number.
bool has_first_sequence(const uint8_t* data, uint32_t length) {
    // Start of the element stepped over last; stays null for an empty answer, which then counts as
    // having no number.
    const uint8_t* last = nullptr;
    for (uint32_t at = 0; at < length;) {
        const uint32_t n = ApilElementLength(data + at, length - at);
        // A length of 0 means the element can't be measured. Leaving here also keeps the loop from
        // standing still at the same offset.
        if (n == 0)
            return false;
        last = data + at;
        at += n;
    }
    // The high four bits hold the tag number and 0x08 marks a context tag. 0x69 passes; 0x61 is
    // application tag 6 and fails the class bit; 0x6E and 0x6F match both tests but open and close
    // a group, so they are excluded by name.
    return last != nullptr && (last[0] >> 4) == kFirstSequenceTag && (last[0] & 0x08) != 0 &&
           !ApilIsOpeningTag(last[0]) && !ApilIsClosingTag(last[0]);
}

// The answer is for the requested object image, property and index; 1 when
// the device's image went meanwhile.
APIL_RV check_answered(const RangeCall& c, const PELORIX_READ_RANGE_INFO& request) {
    // Held until the function returns, because the device record found below is used for the
    // object lookup too.
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    if (!lock.held())
        return APIL_RV_DATA_BUSY;
    // Looked up afresh by address, as the image may have been deleted between the request and its
    // answer.
    ApilDeviceRecord* device = ApilFindDeviceByAddress(&c.address);
    if (device == nullptr)
        return APIL_RV_UNEXPECTED;
    uint8_t id[4];
    ApilPackObjectId(c.raw.ObjectID.Type, c.raw.ObjectID.InstNum, id);
    // The object image must still exist and the answer must repeat the request's object, property
    // and index. One difference is enough for a malformed answer, while a vanished device has its
    // own result above.
    const bool same = ApilFindObjectById(device, id) != nullptr &&
                      c.raw.ObjectID.Type == request.ObjectID.Type &&
                      c.raw.ObjectID.InstNum == request.ObjectID.InstNum &&
                      c.raw.PropID == request.PropID && c.raw.Index == request.Index;
    return same ? APIL_RV_OK : APIL_RV_MALFORMED;
}

// Goes from the cheapest check to the match with the request, and writes the caller's sequence
// number last, so a refused answer leaves that number untouched.
APIL_RV decode_range(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    auto& c = *static_cast<RangeCall*>(call.extra);
    const bool first_present = has_first_sequence(data, length);
    // This is how PelorixReadRange, which passes no place for the number, turns down an answer
    // that carries one.
    if (first_present && c.first_sequence == nullptr)
        return APIL_RV_MALFORMED;
    if (APIL_RV rv = ApilDecodeReadRangeAck(data, length, &c.raw))
        return rv;
    if (APIL_RV rv = check_answered(c, *static_cast<const PELORIX_READ_RANGE_INFO*>(call.request)))
        return rv;
    // Without the optional element the caller gets 0 rather than whatever the variable held
    // before.
    if (c.first_sequence != nullptr)
        *c.first_sequence = first_present ? c.raw.SeqNum : 0;
    return APIL_RV_OK;
}

// Constant and shared by all ReadRange calls; what differs from call to call travels in RangeCall.
const ApilServiceOps kRangeOps = {PLX_CONF_READ_RANGE, 0, true, decode_range, nullptr, nullptr};

bool range_ok(int32_t index, const PELORIX_READ_RANGE_SPEC* range, const PELORIX_BIT_STRING* flags,
              const PELORIX_PROPERTY_CONTENTS* items, const DWORD* first_sequence) {
    if (index < -1 || range == nullptr || flags == nullptr || items == nullptr ||
        !ApilBufferConsistent(items->Buffer, items->BufferSize))
        return false;
    // These two range types can't be asked for without a place for the first sequence number, so
    // PelorixReadRange refuses them before sending.
    const bool needs_first =
        range->RangeType == PELORIX_RANGE_BY_SEQ_NUM || range->RangeType == PELORIX_RANGE_BY_TIME2;
    return !needs_first || first_sequence != nullptr;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadRange2(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                            const PELORIX_READ_RANGE_SPEC* range,
                                            PELORIX_BIT_STRING* result_flags,
                                            PELORIX_PROPERTY_CONTENTS* items, DWORD* first_sequence,
                                            PELORIX_ERROR* error) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    if (object == nullptr || !range_ok(index, range, result_flags, items, first_sequence))
        return PELORIX_STATUS_INVALID_PARAMETER;
    ApilObjectTarget t;
    if (PELORIX_STATUS s = ApilCliObjectTarget(__func__, object, &t))
        return s;
    // Kept in a local because check_answered compares the answer with it through the call record.
    const PELORIX_READ_RANGE_INFO request{t.object, property, index, range->RangeType,
                                          range->Range};
    RangeCall c{t.address, {}, first_sequence};
    // Copies the caller's record, buffer pointer and size included, so the decoder works on the
    // copy and the caller's record stays as it was until success.
    c.raw.Items = *items;
    const ApilAsyncRequest call{nullptr, &kRangeOps, error, &request, nullptr, &c, 0};
    const PELORIX_STATUS s =
        ApilIssueRequestFrom(nullptr, &t.address, &request, nullptr, nullptr, call);
    // On failure the flags and the items record keep their old contents.
    if (s == PELORIX_STATUS_OK) {
        *result_flags = c.raw.Flags;
        *items = c.raw.Items;
    }
    return s;
}

PLX_EXPORT PELORIX_STATUS PelorixReadRange(PELORIX_HOBJECT object, DWORD property, int32_t index,
                                           const PELORIX_READ_RANGE_SPEC* range,
                                           PELORIX_BIT_STRING* result_flags,
                                           PELORIX_PROPERTY_CONTENTS* items, PELORIX_ERROR* error) {
    return PelorixReadRange2(object, property, index, range, result_flags, items, nullptr, error);
}

} // extern "C"
