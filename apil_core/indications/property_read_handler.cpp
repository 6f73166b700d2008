// ReadProperty for local devices: answered from the database after the
// application's hook.
#include <cstring>

#include "answer_reader.h"
#include "apil_codec.h"
#include "apil_rv.h"
#include "handler_steps.h"
#include "object_database.h"
#include "server_handlers.h"

namespace {

// The value (from the read callback, else the database) behind the
// request's own object, property and index octets, inside [3]. A callback
// that has no value now leaves the request unanswered.
uint32_t answer_value(ApilObjectRecord* object, const PELORIX_READ_INFO& read, uint32_t head,
                      TSM_INFO* info, TL_BUFFER* b) {
    // The room computed below is unsigned: with head 7 and capacity 8, 8 - 7 - 2 would wrap to a
    // huge number, so a buffer without space for both tag octets is turned away first.
    if (b->capacity < head + 2)
        return ApilAnswerTooLong(info, b);
    uint8_t area[4] = {};
    uint32_t length = 0;
    // The value starts one octet past head, which leaves that octet for the opening tag; the room
    // is two short so that the closing tag still fits.
    const APIL_RV rv = ApilReadForRequest(object, read.PropID, read.Index, b->data + head + 1,
                                          b->capacity - head - 2, &length, area);
    if (rv == APIL_RV_NO_VALUE_NOW)
        return APIL_IND_RELEASE;
    if (rv == APIL_RV_CALLER_TOO_SMALL)
        return ApilAnswerTooLong(info, b);
    if (rv == APIL_RV_BACNET_ERROR)
        return ApilAnswerError(b, area[1], area[3]);
    if (rv != APIL_RV_OK)
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    // For a 7-octet request and a 5-octet value, the opening tag lands at 7, the value at 8 to 12
    // and the closing tag at 13, giving length 14.
    b->data[head] = 0x3E;
    b->data[head + 1 + length] = 0x3F;
    b->length = head + 2 + length;
    return HIGH_REQ_CONF_SERV_RESPONSE;
}

} // namespace

uint32_t ApilHandleReadProperty(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    IO_READER r{b->data, b->length};
    PELORIX_READ_INFO read{};
    uint32_t answer = 0;
    if (!ApilReadPropertyHead(r, &read.ObjectID, &read.PropID, &read.Index, b, &answer))
        return answer;
    if (r.avail != 0)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    // The hook is asked before the data lock is taken here; only kApilGoOn lets the database
    // answer.
    if (answer = ApilOffered(tsm, info, read, b); answer != kApilGoOn)
        return answer;
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilObjectRecord* object = nullptr;
    if (answer = ApilAddressedObject(lock, info, read.ObjectID, b, &object); answer != kApilGoOn)
        return answer;
    if (ApilIsTrendLogBuffer(read.ObjectID, read.PropID))
        return ApilAnswerError(b, PLX_ERR_CLASS_PROPERTY, PLX_ERR_READ_ACCESS_DENIED);
    // Until now b holds just the request, so its length marks where the value part begins.
    const uint32_t head = b->length;
    if (!ApilEnsureAnswerRoom(tsm, info, b))
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    return answer_value(object, read, head, info, b);
}
