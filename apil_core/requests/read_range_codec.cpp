// The ReadRange request (the property, then the range by its kind) and its
// ACK.
#include "answer_reader.h"
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "read_range_request.h"
#include "request_encoders.h"
#include "request_fields.h"
#include "service_acks.h"
#include "value_classes.h"

namespace {

// Encodes ReadRange requests, and decodes both such requests and their acknowledgements. In either
// direction the object, property and optional array index come first; a request may then end or
// carry one range, whose context tag 3 to 7 tells its kind. The acknowledgement continues with
// flags, item count, items and perhaps a first sequence number. The API version kept in the core
// state affects all of this, as it decides how the reference index is treated and whether the
// sequence number is accepted.
bool put_date_time(ApilWriter& w, const PELORIX_DATE_TIME& dt) {
    return ApilPutCoded(w, PELORIX_DT_DATE_TIME, &dt, sizeof dt, APIL_APPLICATION_TAG) ==
           APIL_RV_OK;
}

// Callers of API version 4.1 on have a 32-bit reference index and the first
// sequence number of the answer; older callers fill only the low 16 bits.
bool wide_caller() {
    const ApilCoreState& core = ApilCore();
    // The minor version counts only within major version 4: 4.0 is narrow, while 4.1 and 5.0 are
    // both wide.
    return core.version_major > 4 || (core.version_major == 4 && core.version_minor >= 1);
}

uint32_t reference_index(uint32_t given) {
    // For an older caller the upper half may hold anything, so it is masked off: 0x12345678 goes
    // out as 0x5678.
    return wide_caller() ? given : (given & 0xFFFF);
}

// The range's context tag and fields; false when they do not fit.
bool put_range(ApilWriter& w, uint32_t kind, const PELORIX_RR_RANGE& range) {
    switch (kind) {
    case PELORIX_RANGE_BY_POSITION:
        return ApilPutOpening(w, 3) &&
               ApilPutUnsigned(w, reference_index(range.ByPosition.RefIndex)) &&
               ApilPutSigned(w, range.ByPosition.Count) && ApilPutClosing(w, 3);
    case PELORIX_RANGE_BY_TIME:
    case PELORIX_RANGE_BY_TIME2: {
        // Both time kinds use the ByTime member and the same layout; the context tag alone tells
        // them apart on the wire.
        const uint32_t context = kind == PELORIX_RANGE_BY_TIME ? 4 : 7;
        return ApilPutOpening(w, context) && put_date_time(w, range.ByTime.RefTime) &&
               ApilPutSigned(w, range.ByTime.Count) && ApilPutClosing(w, context);
    }
    case PELORIX_RANGE_TIME_RANGE:
        return ApilPutOpening(w, 5) && put_date_time(w, range.TimeRange.StartTime) &&
               put_date_time(w, range.TimeRange.EndTime) && ApilPutClosing(w, 5);
    case PELORIX_RANGE_BY_SEQ_NUM:
        return ApilPutOpening(w, 6) && ApilPutUnsigned(w, range.BySeqNum.RefSeqNum) &&
               ApilPutSigned(w, range.BySeqNum.Count) && ApilPutClosing(w, 6);
    default:
        // A kind without a case writes no range, and that counts as success. Such a request ends
        // after the property, and the decoder below reads it back as PELORIX_RANGE_NONE.
        return true;
    }
}

// A range of a request: its kind by the context tag, and its fields; the
// reference index by position is read as a signed number for callers before
// 4.1, whose records took it so.
bool read_date_time(IO_READER& r, PELORIX_DATE_TIME* dt) {
    static constexpr apil::Field kDateTime[] = {apil::application(PELORIX_DT_DATE_TIME, 0)};
    return ApilTakeFields(r, kDateTime, dt, sizeof *dt) == APIL_RV_OK;
}

// An unsigned reference (its content taken as signed for `is_signed`) and a
// signed count.
bool read_pair(IO_READER& r, bool is_signed, DWORD* reference, int32_t* count) {
    uint32_t first = 0;
    int32_t second = 0;
    // Both numbers go into locals first, so the caller's variables change only when the whole pair
    // has been read.
    if (IoGetAnyInteger(&r, 4, &first, IO_TAG_UNSIGNED, is_signed ? TRUE : FALSE) == FALSE ||
        IoGetAnyInteger(&r, 4, &second, IO_TAG_SIGNED, TRUE) == FALSE)
        return false;
    *reference = first;
    *count = second;
    return true;
}

bool read_range_fields(IO_READER& r, uint32_t kind, PELORIX_RR_RANGE& range) {
    DWORD reference = 0;
    int32_t count = 0;
    PELORIX_DATE_TIME start{}, end{};
    bool ok = false;
    // Each case fills its union member even when reading failed. The caller therefore passes a
    // scratch range and copies it only on success.
    switch (kind) {
    case PELORIX_RANGE_BY_POSITION:
        ok = read_pair(r, !wide_caller(), &reference, &count);
        range.ByPosition = PELORIX_RR_BY_POSITION{reference, count};
        return ok;
    case PELORIX_RANGE_BY_TIME:
    case PELORIX_RANGE_BY_TIME2:
        ok = read_date_time(r, &start) &&
             IoGetAnyInteger(&r, 4, &count, IO_TAG_SIGNED, TRUE) != FALSE;
        range.ByTime = PELORIX_RR_BY_TIME{start, count};
        return ok;
    case PELORIX_RANGE_TIME_RANGE:
        ok = read_date_time(r, &start) && read_date_time(r, &end);
        range.TimeRange = PELORIX_RR_TIME_RANGE{start, end};
        return ok;
    default:
        // Only sequence numbers get here, since the kind comes from kRangeKinds and the other four
        // have cases. Unlike a position, the reference is read as unsigned for callers of any
        // version.
        ok = read_pair(r, false, &reference, &count);
        range.BySeqNum = PELORIX_RR_BY_SEQ_NUM{reference, count};
        return ok;
    }
}

// The range kinds by context tag 3 to 7.
constexpr uint32_t kRangeKinds[] = {PELORIX_RANGE_BY_POSITION, PELORIX_RANGE_BY_TIME,
                                    PELORIX_RANGE_TIME_RANGE, PELORIX_RANGE_BY_SEQ_NUM,
                                    PELORIX_RANGE_BY_TIME2};

// The flags are the one acknowledgement field read through the field engine, which stores them
// straight into the result record at this offset.
constexpr apil::Field kResultFlags[] = {
    apil::context(3, PELORIX_DT_BIT_STRING, offsetof(PELORIX_READ_RANGE_RAW_RESULT, Flags)),
};

// The items as one value of the property; their number must be the item
// count, unless they stay raw and cannot be counted.
APIL_RV read_items(const PELORIX_OBJECT_ID& id, uint32_t property, int32_t index,
                   const uint8_t* value, uint32_t length, uint32_t count,
                   PELORIX_PROPERTY_CONTENTS* items) {
    // An empty list has no value to decode, so only the element count is set and the rest of items
    // stays as the caller left it. A nonzero item count contradicts the empty list.
    if (length == 0) {
        items->ElementsNum = 0;
        return count == 0 ? APIL_RV_OK : APIL_RV_MALFORMED;
    }
    const APIL_RV rv = ApilDecodeAnswerValue(id.Type, property, index, value, length, items);
    if (rv != APIL_RV_OK)
        return rv;
    return ApilIsRawForm(items->Type) || items->ElementsNum == count ? APIL_RV_OK
                                                                     : APIL_RV_MALFORMED;
}

// [6] the first sequence number, which only callers of 4.1 on can take.
APIL_RV read_first_sequence(IO_READER& r, PELORIX_READ_RANGE_RAW_RESULT* result) {
    uint32_t first = 0;
    // For an older caller the mere presence of this field is an error, because its record has no
    // place to report it. For a newer caller a missing field is fine and gives 0.
    if (ApilNextIs(r, 6) && (!wide_caller() || !ApilReadContextUnsigned(r, 6, &first)))
        return APIL_RV_MALFORMED;
    // Nothing may follow the last field, so leftover octets fail the whole answer.
    if (r.avail != 0)
        return APIL_RV_MALFORMED;
    if (wide_caller())
        result->SeqNum = first;
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilEncodeReadRange(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_READ_RANGE_INFO*>(request);
    // Refused before anything is written, because put_range would take an unknown kind for a
    // request without a range.
    if (r.RangeType > PELORIX_RANGE_BY_TIME2)
        return APIL_RV_INVALID_ARGUMENT;
    const bool ok = ApilPutContextObjectId(w, 0, r.ObjectID) &&
                    ApilPutContextUnsigned(w, 1, r.PropID) && ApilPutOptionalIndex(w, 2, r.Index) &&
                    put_range(w, r.RangeType, r.Range);
    return ok ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

APIL_RV ApilDecodeReadRangeRequest(const uint8_t* data, uint32_t length,
                                   PELORIX_READ_RANGE_INFO* request) {
    IO_READER r{data, length};
    uint32_t property = 0;
    int32_t index = -1;
    *request = PELORIX_READ_RANGE_INFO{};
    // Errors in this leading part are reported as malformed, while errors in the range below come
    // back as out of range, so a caller can tell the two apart.
    if (!ApilReadContextObjectId(r, 0, &request->ObjectID) ||
        !ApilReadContextUnsigned(r, 1, &property) || !ApilReadOptionalIndex(r, 2, &index))
        return APIL_RV_MALFORMED;
    request->PropID = property;
    request->Index = index;
    request->RangeType = PELORIX_RANGE_NONE;
    // The range is optional, so a request that ends here is complete. This test also makes it
    // valid to look at the next octet below.
    if (r.avail == 0)
        return APIL_RV_OK;
    // The upper four bits of a tag octet are its number. An opening tag 0x5E gives 5, and
    // kRangeKinds[5 - 3] is PELORIX_RANGE_TIME_RANGE.
    const uint32_t tag = r.next[0] >> 4;
    if (tag < 3 || tag > 7 || !ApilReadOpening(r, tag))
        return APIL_RV_OUT_OF_RANGE;
    const uint32_t kind = kRangeKinds[tag - 3];
    PELORIX_RR_RANGE range{};
    if (!read_range_fields(r, kind, range) || !ApilReadClosing(r, tag) || r.avail != 0)
        return APIL_RV_OUT_OF_RANGE;
    // Stored only once the closing tag and the end of the data have been confirmed. After a bad
    // range the record still names the property, but with PELORIX_RANGE_NONE.
    request->RangeType = kind;
    request->Range = range;
    return APIL_RV_OK;
}

APIL_RV ApilDecodeReadRangeAck(const uint8_t* data, uint32_t length,
                               PELORIX_READ_RANGE_RAW_RESULT* result) {
    IO_READER r{data, length};
    PELORIX_OBJECT_ID id{};
    uint32_t property = 0, count = 0;
    int32_t index = -1;
    if (!ApilReadContextObjectId(r, 0, &id) || !ApilReadContextUnsigned(r, 1, &property) ||
        !ApilReadOptionalIndex(r, 2, &index))
        return APIL_RV_MALFORMED;
    // A refused object type ends the decoding before anything is stored in the result.
    if (!ApilIsObjectTypeAccepted(id.Type))
        return APIL_RV_TYPE_REFUSED;
    const uint8_t* items = nullptr;
    uint32_t items_length = 0;
    // The flags reach the result before the count and items are checked, so after an error the
    // result may be partly filled.
    if (ApilTakeFields(r, kResultFlags, result, sizeof *result) != APIL_RV_OK ||
        !ApilReadContextUnsigned(r, 4, &count) || !ApilReadEnclosed(r, 5, &items, &items_length))
        return APIL_RV_MALFORMED;
    result->ObjectID = id;
    result->PropID = property;
    result->Index = index;
    // The items still lie in the answer's own octets, between the tags of context 5. Their stated
    // count was read before them and is compared once they are decoded.
    const APIL_RV rv = read_items(id, property, index, items, items_length, count, &result->Items);
    if (rv != APIL_RV_OK)
        return rv;
    return read_first_sequence(r, result);
}
