// ConfirmedCOVNotification and UnconfirmedCOVNotification for the hooks: the
// request is decoded into one record {head, PELORIX_COV_NOTIF, the values,
// their storage}, sized by a first walk over the request.
#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "notification_filter.h"
#include "osa.h"
#include "value_classes.h"

namespace {

#pragma pack(push, 1)
// Turns a COV notification request into one heap block that holds the hook head, the notification,
// its value array and the decoded contents. decode_cov drives the steps: read_fields takes the
// fixed fields and leaves a reader at the list of values, size_values checks and measures that
// list, and decode_values walks it again to fill the block. The second walk relies on the first
// having accepted the same octets, so the order cannot change. The three functions at the end are
// offered to the notification code through kApilCovNotification.
struct CovRecord {
    ApilHookHead head;
    PELORIX_COV_NOTIF notif;
};
#pragma pack(pop)

struct CovValue {
    uint32_t property;
    int32_t index;
    const uint8_t* value;
    uint32_t length;
    int32_t priority;
};

// Reads property [0], optional array index [1], enclosed value [2] and optional priority [3], in
// that order. An absent index or priority stays -1, which tells it apart from a transmitted 0.
bool read_value(IO_READER& r, CovValue& v) {
    uint32_t index = 0, priority = 0;
    v.index = -1;
    v.priority = -1;
    if (!ApilReadContextUnsigned(r, 0, &v.property))
        return false;
    // An index above 0x7FFFFFFF would turn negative in the signed field; 0xFFFFFFFF, for one,
    // would become -1 and pass for an absent index.
    if (ApilNextIs(r, 1)) {
        if (!ApilReadContextUnsigned(r, 1, &index) || index > 0x7FFFFFFF)
            return false;
        v.index = static_cast<int32_t>(index);
    }
    if (!ApilReadEnclosed(r, 2, &v.value, &v.length))
        return false;
    if (ApilNextIs(r, 3)) {
        if (!ApilReadContextUnsigned(r, 3, &priority) || priority > 16)
            return false;
        v.priority = static_cast<int32_t>(priority);
    }
    return true;
}

// The fixed fields, then the values: walked once to count and size them,
// once more to decode them into the record.
struct CovRequest {
    PELORIX_COV_NOTIF fields{};
    // Stands just before opening tag 4. Both walks work on a copy, so both start from the same
    // place.
    IO_READER values{};
};

ApilNotificationOutcome read_fields(const TL_BUFFER& request, CovRequest& c) {
    IO_READER r{request.data, request.length};
    uint32_t process = 0, time = 0; // the record is packed: read aligned, then stored
    if (!ApilReadContextUnsigned(r, 0, &process) ||
        !ApilReadContextObjectId(r, 1, &c.fields.DeviceID) ||
        !ApilReadContextObjectId(r, 2, &c.fields.ObjectID) || !ApilReadContextUnsigned(r, 3, &time))
        return ApilNotificationOutcome::InvalidTag;
    c.fields.ProcessID = process;
    c.fields.Time = time;
    if (!ApilIsObjectTypeAccepted(c.fields.DeviceID.Type) ||
        !ApilIsObjectTypeAccepted(c.fields.ObjectID.Type))
        return ApilNotificationOutcome::UnsupportedObjectType;
    c.values = r;
    return ApilNotificationOutcome::Decoded;
}

ApilNotificationOutcome size_values(const CovRequest& c, uint32_t& count, uint32_t& storage) {
    IO_READER r = c.values;
    if (!ApilReadOpening(r, 4))
        return ApilNotificationOutcome::InvalidTag;
    count = 0;
    storage = 0;
    while (!ApilNextIs(r, 4, 7)) {
        CovValue v;
        uint32_t size = 0;
        // Running out of octets before closing tag 4 is an error; without this test a truncated
        // list would have no proper end.
        if (r.avail == 0 || !read_value(r, v))
            return ApilNotificationOutcome::InvalidTag;
        if (!ApilDecodedAnswerSize(c.fields.ObjectID.Type, v.property, v.index, v.value, v.length,
                                   &size))
            return ApilNotificationOutcome::UndefinedEnumeration;
        // Sizes of 8, 0 and 12 octets give a storage of 20 and a count of 3.
        storage += size;
        ++count;
    }
    ApilReadClosing(r, 4);
    // Octets left over after the closing tag make the whole request invalid.
    return r.avail == 0 ? ApilNotificationOutcome::Decoded : ApilNotificationOutcome::InvalidTag;
}

ApilNotificationOutcome decode_values(const CovRequest& c, PELORIX_PROPERTY_VALUE* values,
                                      uint8_t* storage, uint32_t room) {
    IO_READER r = c.values;
    ApilReadOpening(r, 4);
    for (uint32_t i = 0; i < c.fields.ValuesCount; ++i) {
        CovValue v;
        // The result is not tested because size_values has already read these same octets
        // successfully.
        read_value(r, v);
        uint32_t size = 0;
        ApilDecodedAnswerSize(c.fields.ObjectID.Type, v.property, v.index, v.value, v.length,
                              &size);
        PELORIX_PROPERTY_VALUE& out = values[i];
        out.PropID = v.property;
        out.Index = v.index;
        out.Priority = v.priority;
        // Contents are packed one after another: with sizes 8, 0 and 12, the first value gets
        // offset 0, the second a null buffer and the third offset 8, which brings room from 20
        // down to 0.
        out.Value = PELORIX_PROPERTY_CONTENTS{0, size != 0 ? storage : nullptr, size, 0};
        // The room is compared first, so the decoder is not called for a value that would run past
        // the end of the block.
        if (size > room || ApilDecodeAnswerValue(c.fields.ObjectID.Type, v.property, v.index,
                                                 v.value, v.length, &out.Value) != APIL_RV_OK)
            return ApilNotificationOutcome::UndefinedEnumeration;
        storage += size;
        room -= size;
    }
    return ApilNotificationOutcome::Decoded;
}

ApilNotificationOutcome decode_cov(const TL_BUFFER& request, const TSM_INFO& info, void** record) {
    CovRequest c;
    ApilNotificationOutcome outcome = read_fields(request, c);
    uint32_t count = 0, storage = 0;
    if (outcome == ApilNotificationOutcome::Decoded)
        outcome = size_values(c, count, storage);
    if (outcome != ApilNotificationOutcome::Decoded)
        return outcome;
    const uint32_t values_size = count * sizeof(PELORIX_PROPERTY_VALUE);
    auto* rec = static_cast<CovRecord*>(OSAAlloc(sizeof(CovRecord) + values_size + storage));
    if (rec == nullptr)
        return ApilNotificationOutcome::NoMemory;
    auto* values = reinterpret_cast<PELORIX_PROPERTY_VALUE*>(rec + 1);
    // Pointer and count must be set before the copy into the record, and before decode_values,
    // whose loop runs on c.fields.ValuesCount.
    c.fields.Values = count != 0 ? values : nullptr;
    c.fields.ValuesCount = count;
    rec->notif = c.fields;
    ApilFillHookHead(&rec->head, info);
    outcome = decode_values(c, values, reinterpret_cast<uint8_t*>(values) + values_size, storage);
    // On failure the block is freed here and *record is left untouched; on success the block
    // passes to the caller.
    if (outcome != ApilNotificationOutcome::Decoded) {
        OSAFree(rec);
        return outcome;
    }
    *record = rec;
    return outcome;
}

uint32_t cov_process_id_of(const void* record) {
    return static_cast<const CovRecord*>(record)->notif.ProcessID;
}

// Points into the record itself, so it is valid only as long as the record is.
void* cov_info_of(void* record) {
    return &static_cast<CovRecord*>(record)->notif;
}

} // namespace

const ApilNotificationKind kApilCovNotification = {decode_cov, cov_process_id_of, cov_info_of};
