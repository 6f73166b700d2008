// Decoders of ReadProperty and ReadPropertyMultiple answers. The answers
// passed the checker, yet each field is read with its bounds: a decoder is
// never the only guard against a malformed frame.
#include "property_read_acks.h"

#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "device_table.h"
#include "value_classes.h"

namespace {

// An index is kept as int32_t with -1 for "absent", so a larger number would turn negative;
// 0xFFFFFFFF would even pass for an absent index.
constexpr uint32_t kLargestIndex = 0x7FFFFFFF;

// The optional array index of context n; -1 when absent.
bool read_index(IO_READER& r, uint32_t n, int32_t* index) {
    *index = -1;
    if (!ApilNextIs(r, n))
        return true;
    uint32_t v = 0;
    if (!ApilReadContextUnsigned(r, n, &v) || v > kLargestIndex)
        return false;
    *index = static_cast<int32_t>(v);
    return true;
}

bool same_object(const PELORIX_OBJECT_ID& a, const PELORIX_OBJECT_ID& b) {
    return a.Type == b.Type && a.InstNum == b.InstNum;
}

// One result of a read-access result: the value or the error, stored in the
// item when the caller has room for it.
APIL_RV read_result(IO_READER& r, uint32_t object_type, PELORIX_RPM_RESULT_ITEM* item) {
    // The result is read to its end even when `item` is null, since the caller needs the reader at
    // the next result to go on counting. A value that is not stored is not decoded either, so its
    // content is not judged.
    uint32_t property = 0;
    int32_t index = -1;
    if (!ApilReadContextUnsigned(r, 2, &property) || !read_index(r, 3, &index))
        return APIL_RV_MALFORMED;
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (ApilReadEnclosed(r, 4, &value, &length)) {
        if (item == nullptr)
            return APIL_RV_OK;
        item->ID = property;
        item->Index = index;
        item->Status = PELORIX_RESULT_VALUE;
        return ApilDecodeAnswerValue(object_type, property, index, value, length, &item->Value);
    }
    // With no value in tag 4, the result has to be an error in tag 5, its class before its code.
    uint32_t error_class = 0, error_code = 0;
    if (!ApilReadOpening(r, 5) || !ApilReadEnumerated(r, &error_class) ||
        !ApilReadEnumerated(r, &error_code) || !ApilReadClosing(r, 5))
        return APIL_RV_MALFORMED;
    if (item != nullptr) {
        item->ID = property;
        item->Index = index;
        item->Status = PELORIX_RESULT_ERROR;
        item->ErrClass = error_class;
        item->ErrCode = error_code;
    }
    return APIL_RV_OK;
}

APIL_RV read_access_result(IO_READER& r, PELORIX_RPM_RAW_RESULT_LIST& list) {
    if (!ApilReadContextObjectId(r, 0, &list.ObjectID) || !ApilReadOpening(r, 1))
        return APIL_RV_MALFORMED;
    uint32_t n = 0;
    // The list ends at the closing tag 1. The check for an empty reader in the loop catches an
    // answer that is cut off before that tag.
    while (!ApilNextIs(r, 1, 7)) {
        if (r.avail == 0)
            return APIL_RV_MALFORMED;
        // Results beyond the caller's room are read but not stored, and still counted. With Count
        // 2 and five results, two items are filled and ActualCount becomes 5, which tells the
        // caller how much room the whole list takes.
        PELORIX_RPM_RESULT_ITEM* item = n < list.Count ? &list.Items[n] : nullptr;
        APIL_RV rv = read_result(r, list.ObjectID.Type, item);
        if (rv != APIL_RV_OK)
            return rv;
        ++n;
    }
    ApilReadClosing(r, 1);
    list.ActualCount = n;
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilDecodeReadPropertyAck(const uint8_t* data, uint32_t length,
                                  const PELORIX_OBJ_PROP_REFERENCE* request,
                                  PELORIX_PROPERTY_CONTENTS* value) {
    IO_READER r{data, length};
    PELORIX_OBJECT_ID id{};
    uint32_t property = 0;
    int32_t index = -1;
    if (!ApilReadContextObjectId(r, 0, &id) || !ApilReadContextUnsigned(r, 1, &property) ||
        !read_index(r, 2, &index))
        return APIL_RV_MALFORMED;
    if (!ApilIsObjectTypeAccepted(id.Type))
        return APIL_RV_TYPE_REFUSED;
    // The answer must repeat the object, property and index that were asked for. An absent index
    // reads as -1, so it matches only a request that named none; index 0 is a different reference.
    if (!same_object(id, request->ObjID) || property != request->PropID || index != request->Index)
        return APIL_RV_MALFORMED;
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    // The value must be the last parameter; octets left behind its closing tag make the whole
    // answer malformed.
    if (!ApilReadEnclosed(r, 3, &v, &n) || r.avail != 0)
        return APIL_RV_MALFORMED;
    return ApilDecodeAnswerValue(id.Type, property, index, v, n, value);
}

APIL_RV ApilDecodeRPMAck(const uint8_t* data, uint32_t length, const PELORIX_RPM_HOOK_INFO* request,
                         PELORIX_RPM_RAW_RESULT_LIST* results) {
    IO_READER r{data, length};
    // `results` needs one entry for each object of the request, filled in the order of the answer.
    // A failure part way leaves the entries already decoded filled in, so the lists count as
    // complete only on APIL_RV_OK.
    for (DWORD i = 0; i < request->Count; ++i) {
        if (r.avail == 0)
            return APIL_RV_MALFORMED;
        APIL_RV rv = read_access_result(r, results[i]);
        if (rv != APIL_RV_OK)
            return rv;
    }
    // More read-access results than objects requested are refused, just as fewer are in the loop.
    if (r.avail != 0)
        return APIL_RV_MALFORMED;
    return APIL_RV_OK;
}
