// ReadRange for local devices: the library keeps no lists to read ranges
// of, so the request is the application's hook's; without one the object is
// looked up and the service refused.
#include "handler_steps.h"
#include "read_range_request.h"
#include "server_handlers.h"

uint32_t ApilHandleReadRange(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_READ_RANGE_INFO read{};
    const APIL_RV rv = ApilDecodeReadRangeRequest(b->data, b->length, &read);
    if (rv == APIL_RV_MALFORMED)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    if (rv != APIL_RV_OK) {
        if (ApilConfHook(info->service_choice) != nullptr)
            return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_PARAMETER_OUT_OF_RANGE);
        return ApilUnservedByLibrary(info, b, &read.ObjectID);
    }
    return ApilHookOnly(tsm, info, read, b, {}, &read.ObjectID);
}
