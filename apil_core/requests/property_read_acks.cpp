// Decoders of ReadProperty, ReadPropertyMultiple and ReadPropertyConditional
// answers. The answers passed the checker, yet each field is read with its
// bounds: a decoder is never the only guard against a malformed frame.
#include "property_read_acks.h"
#include "service_acks.h"

#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "device_table.h"
#include "value_classes.h"

namespace {

bool same_object(const PELORIX_OBJECT_ID& a, const PELORIX_OBJECT_ID& b) {
    return a.Type == b.Type && a.InstNum == b.InstNum;
}

// One result of a read-access result: the value or the error, stored in the
// item when the caller has room for it.
APIL_RV read_result(IO_READER& r, uint32_t object_type, PELORIX_RPM_RESULT_ITEM* item) {
    uint32_t property = 0;
    int32_t index = -1;
    if (!ApilReadContextUnsigned(r, 2, &property) || !ApilReadOptionalIndex(r, 3, &index))
        return APIL_RV_MALFORMED;
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    // A result carries either a value under [4] or an error under [5]. The attempt to read [4]
    // serves as the test, and when it fails the same position is read as an error, so anything
    // else ends as malformed.
    if (ApilReadEnclosed(r, 4, &value, &length)) {
        // Without an item the value has already been stepped over, so the reader stands at the
        // next result and counting can go on; the value itself is not decoded.
        if (item == nullptr)
            return APIL_RV_OK;
        item->ID = property;
        item->Index = index;
        item->Status = PELORIX_RESULT_VALUE;
        return ApilDecodeAnswerValue(object_type, property, index, value, length, &item->Value);
    }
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

} // namespace

APIL_RV ApilDecodeReadAccessResult(IO_READER& r, PELORIX_OBJECT_ID* object,
                                   PELORIX_RPM_RESULT_ITEM* items, uint32_t capacity,
                                   uint32_t* actual) {
    // The object is read first because its type is needed to decode every value in the list that
    // follows.
    if (!ApilReadContextObjectId(r, 0, object) || !ApilReadOpening(r, 1))
        return APIL_RV_MALFORMED;
    uint32_t n = 0;
    // Kind 7 is a closing tag, so the list runs until closing tag 1. If the octets run out before
    // it, the answer is malformed.
    while (!ApilNextIs(r, 1, 7)) {
        if (r.avail == 0)
            return APIL_RV_MALFORMED;
        // Results beyond the capacity are parsed but not stored. With room for 2 and 3 results in
        // the answer, the third gets a null item, actual becomes 3 and the return is still
        // APIL_RV_OK, so callers must compare the two numbers themselves.
        PELORIX_RPM_RESULT_ITEM* item = n < capacity ? &items[n] : nullptr;
        APIL_RV rv = read_result(r, object->Type, item);
        if (rv != APIL_RV_OK)
            return rv;
        ++n;
    }
    ApilReadClosing(r, 1);
    *actual = n;
    return APIL_RV_OK;
}

APIL_RV ApilDecodeReadPropertyAck(const uint8_t* data, uint32_t length,
                                  const PELORIX_OBJ_PROP_REFERENCE* request,
                                  PELORIX_PROPERTY_CONTENTS* value) {
    IO_READER r{data, length};
    PELORIX_OBJECT_ID id{};
    uint32_t property = 0;
    int32_t index = -1;
    if (!ApilReadContextObjectId(r, 0, &id) || !ApilReadContextUnsigned(r, 1, &property) ||
        !ApilReadOptionalIndex(r, 2, &index))
        return APIL_RV_MALFORMED;
    // Tested before the comparison with the request, so a type that is not accepted is reported as
    // such and not as a malformed answer.
    if (!ApilIsObjectTypeAccepted(id.Type))
        return APIL_RV_TYPE_REFUSED;
    // The answer must repeat the object, property and index asked for. An index missing on one
    // side only, -1 against 3 for instance, is a mismatch too.
    if (!same_object(id, request->ObjID) || property != request->PropID || index != request->Index)
        return APIL_RV_MALFORMED;
    const uint8_t* v = nullptr;
    uint32_t n = 0;
    if (!ApilReadEnclosed(r, 3, &v, &n) || r.avail != 0)
        return APIL_RV_MALFORMED;
    return ApilDecodeAnswerValue(id.Type, property, index, v, n, value);
}

APIL_RV ApilDecodeRPMAck(const uint8_t* data, uint32_t length, const PELORIX_RPM_HOOK_INFO* request,
                         PELORIX_RPM_RAW_RESULT_LIST* results) {
    IO_READER r{data, length};
    // Answers are matched to the results by position, so the results array needs at least
    // request->Count entries. Count in each list is its capacity and stays unchanged; an
    // ActualCount above it tells the caller that results were left out.
    for (DWORD i = 0; i < request->Count; ++i) {
        if (r.avail == 0)
            return APIL_RV_MALFORMED;
        PELORIX_RPM_RAW_RESULT_LIST& list = results[i];
        APIL_RV rv = ApilDecodeReadAccessResult(r, &list.ObjectID, list.Items, list.Count,
                                                &list.ActualCount);
        if (rv != APIL_RV_OK)
            return rv;
    }
    if (r.avail != 0)
        return APIL_RV_MALFORMED;
    return APIL_RV_OK;
}

APIL_RV ApilDecodeReadPropCondAck(const uint8_t* data, uint32_t length,
                                  PELORIX_RPC_RESULT* result) {
    IO_READER r{data, length};
    uint32_t n = 0;
    for (; r.avail > 0; ++n) {
        // The number of objects is not known beforehand, so the room is checked before each one.
        // On this exit result->Count is not set, though earlier lists are already filled.
        if (n >= result->Capacity)
            return APIL_RV_TOO_SMALL;
        PELORIX_RPM_HOOK_RESULT_LIST& list = result->Items[n];
        uint32_t actual = 0;
        APIL_RV rv = ApilDecodeReadAccessResult(r, &list.ObjectID, list.Items, list.Count, &actual);
        if (rv != APIL_RV_OK)
            return rv;
        // Too many results for one object are an error here, whereas ApilDecodeRPMAck only reports
        // the larger number.
        if (actual > list.Count)
            return APIL_RV_TOO_SMALL;
        // Count is capacity on the way in and the number of results on the way out: 4 with 2
        // results becomes 2. A record used again needs its capacities set anew.
        list.Count = actual;
    }
    result->Count = n;
    return APIL_RV_OK;
}
