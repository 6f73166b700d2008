// ConfirmedTextMessage for local devices: the library shows no texts, so
// the request is the application's hook's or refused.
#include <vector>

#include "handler_steps.h"
#include "server_handlers.h"
#include "text_message_reader.h"

uint32_t ApilHandleTextMessage(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_MSG_INFO message{};
    std::vector<uint8_t> storage;
    if (!ApilReadTextMessage(*b, message, storage))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    return ApilHookOnly(tsm, info, message, b, storage);
}
