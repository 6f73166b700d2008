// ReinitializeDevice for local devices: only the application can restart
// its device, so the request goes to its hook or is refused.
#include "answer_reader.h"
#include "handler_steps.h"
#include "request_password.h"
#include "server_handlers.h"

uint32_t ApilHandleReinitialize(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    if (ApilConfHook(info->service_choice) == nullptr)
        return ApilUnservedByLibrary(info, b);
    PELORIX_REINIT_DEV_INFO reinit{};
    IO_READER r{b->data, b->length};
    uint8_t why = PLX_REJECT_INVALID_TAG;
    if (!ApilReadContextUnsigned(r, 0, &reinit.Type) ||
        !ApilReadPassword(r, reinit.Password, sizeof reinit.Password, &reinit.PasswordType, &why))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, why);
    return ApilHookOnly(tsm, info, reinit, b);
}
