// AddListElement and RemoveListElement for local devices: the hook sees the
// elements decoded; without one the database changes the list when the
// property may be written. Every error goes out as a ChangeList-Error.
#include "answer_reader.h"
#include "handler_steps.h"
#include "object_database.h"
#include "server_handlers.h"

namespace {

constexpr uint32_t kElementsTag = 3;

struct ListRequest {
    PELORIX_ARLE_HOOK_INFO info;
    ApilEnclosedValue elements;
};

// An Error answer a shared step wrote (class and code in octets 1 and 3)
// in the service's own form; Reject, Abort and release stay as they are.
uint32_t in_own_form(uint32_t answer, TL_BUFFER* b) {
    if (answer != HIGH_REQ_ERROR)
        return answer;
    return ApilAnswerElementError(b, b->data[1], b->data[3], 0);
}

// [0] object, [1] property, [2] index, [3] elements.
bool read_list(const TL_BUFFER& in, ListRequest& l, TL_BUFFER* b, uint32_t* answer) {
    IO_READER r{in.data, in.length};
    if (!ApilReadPropertyHead(r, &l.info.ObjectID, &l.info.PropID, &l.info.Index, b, answer)) {
        *answer = in_own_form(*answer, b);
        return false;
    }
    if (!ApilReadEnclosedValue(r, kElementsTag, &l.elements) || r.avail != 0) {
        *answer = ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
        return false;
    }
    return true;
}

// The list changed in the database, with the property's write access.
uint32_t change(ApilObjectRecord* object, const ListRequest& l, bool add, TL_BUFFER* b) {
    uint8_t area[4] = {};
    uint16_t failed = 0;
    APIL_RV rv = ApilCheckArrayIndex(object, l.info.PropID, -1, area);
    if (rv == APIL_RV_OK && !ApilIsPropertyWritable(object, l.info.PropID))
        rv = ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_WRITE_ACCESS_DENIED);
    if (rv == APIL_RV_OK)
        rv = add ? ApilAddListElements(object, l.info.PropID, l.info.Index, l.elements.value,
                                       l.elements.length, area, &failed)
                 : ApilRemoveListElements(object, l.info.PropID, l.info.Index, l.elements.value,
                                          l.elements.length, area, &failed);
    if (rv == APIL_RV_OK) {
        b->length = 0;
        return HIGH_REQ_CONF_SERV_RESPONSE;
    }
    if (rv != APIL_RV_BACNET_ERROR)
        return ApilAnswerElementError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER, failed);
    return ApilAnswerElementError(b, area[1], area[3], failed);
}

uint32_t handle_list(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info, bool add) {
    ListRequest l{};
    uint32_t answer = 0;
    if (!read_list(*b, l, b, &answer))
        return answer;
    answer = ApilOfferedWithValue(tsm, info, l.info, l.elements, kElementsTag,
                                  &PELORIX_ARLE_HOOK_INFO::Elements, b);
    if (answer != kApilGoOn)
        return in_own_form(answer, b);
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilObjectRecord* object = nullptr;
    if (answer = ApilAddressedObject(lock, info, l.info.ObjectID, b, &object); answer != kApilGoOn)
        return in_own_form(answer, b);
    return change(object, l, add, b);
}

} // namespace

uint32_t ApilHandleAddListElement(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    return handle_list(tsm, b, info, true);
}

uint32_t ApilHandleRemoveListElement(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    return handle_list(tsm, b, info, false);
}
