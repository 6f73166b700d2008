// WriteProperty for local devices: the application's hook sees the value
// decoded; without one the database takes the write with the property's
// access right, commanding through the priority array.
#include <algorithm>

#include "answer_reader.h"
#include "handler_steps.h"
#include "object_database.h"
#include "osa.h"
#include "plxparser.h"
#include "server_handlers.h"

namespace {

constexpr uint32_t kValueTag = 3;

// The value stays encoded beside the record because the database call takes it in that form; the
// record's own Value member is named only when the hook is offered the request.
struct WriteRequest {
    PELORIX_WRITE_INFO info;
    ApilEnclosedValue value;
};

// [0] object, [1] property, [2] index, [3] value, [4] priority (-1 none). A
// priority outside 1..16 is a parameter out of range, whatever the property.
bool read_write(const TL_BUFFER& in, WriteRequest& w, TL_BUFFER* b, uint32_t* answer) {
    IO_READER r{in.data, in.length};
    if (!ApilReadPropertyHead(r, &w.info.ObjectID, &w.info.PropID, &w.info.Index, b, answer))
        return false;
    uint32_t priority = 0;
    bool prioritised = false;
    // The priority is read only when tag [4] comes next, so its absence is no error, while a
    // malformed one or octets left over after it reject the request.
    if (!ApilReadEnclosedValue(r, kValueTag, &w.value) ||
        ((prioritised = ApilNextIs(r, 4)) && !ApilReadContextUnsigned(r, 4, &priority)) ||
        r.avail != 0) {
        *answer = ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
        return false;
    }
    // The cap comes before the signed cast: 0xFFFFFFFF would otherwise turn into -1, the mark for
    // no priority. Capped, it is 255 and fails the range check like 17 does.
    if (prioritised && !ApilIsWritePriority(static_cast<int32_t>(std::min(priority, 0xFFu)))) {
        *answer = ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_PARAMETER_OUT_OF_RANGE);
        return false;
    }
    w.info.Priority = !prioritised ? -1 : static_cast<int32_t>(priority);
    return true;
}

// The database's outcome as the answer.
uint32_t answer_write(APIL_RV rv, const uint8_t* area, TL_BUFFER* b) {
    switch (rv) {
    case APIL_RV_OK:
        // Success carries no data; without the reset, the request's length would stay in b as that
        // of the answer.
        b->length = 0;
        return HIGH_REQ_CONF_SERV_RESPONSE;
    case APIL_RV_NO_VALUE_NOW:
        return APIL_IND_RELEASE;
    case APIL_RV_BACNET_ERROR:
        return ApilAnswerError(b, area[1], area[3]);
    case PRS_REJECTED:
        // A rejected value leaves its reason in the first octet of area, whereas an error has its
        // class in octet 1 and its code in octet 3.
        return ApilAnswerReason(b, HIGH_REQ_REJECT, area[0]);
    default:
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
    }
}

} // namespace

uint32_t ApilHandleWriteProperty(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    WriteRequest w{};
    uint32_t answer = 0;
    if (!read_write(*b, w, b, &answer))
        return answer;
    answer =
        ApilOfferedWithValue(tsm, info, w.info, w.value, kValueTag, &PELORIX_WRITE_INFO::Value, b);
    if (answer != kApilGoOn)
        return answer;
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilObjectRecord* object = nullptr;
    if (answer = ApilAddressedObject(lock, info, w.info.ObjectID, b, &object); answer != kApilGoOn)
        return answer;
    // Tested after the lookup, so a missing object is answered with its own error first.
    if (ApilIsTrendLogBuffer(w.info.ObjectID, w.info.PropID))
        return ApilAnswerError(b, PLX_ERR_CLASS_PROPERTY, PLX_ERR_WRITE_ACCESS_DENIED);
    uint8_t area[4] = {};
    // The lock lives until the function returns, so the object found under it is still covered
    // during the write.
    const APIL_RV rv = ApilWriteProperty(object, w.info.PropID, w.info.Index, w.info.Priority,
                                         w.value.value, w.value.length, true, area);
    return answer_write(rv, area, b);
}
