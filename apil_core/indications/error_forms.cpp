// Error answers of the services with an error form of their own.
#include "error_forms.h"

#include "answer_reader.h"
#include "apil_rv.h"

PELORIX_STATUS ApilServiceErrorOutcome(APIL_RV rv, const uint8_t* data, uint32_t length,
                                       ApilAsyncRequest& call, ApilErrorTail tail) {
    const PELORIX_STATUS status = RVRecode(rv);
    if (status != PELORIX_STATUS_BACNET_ERROR)
        return ApilConfirmResultToError(rv, data, length, call.error);
    // The reader is shared: reading the pair moves it to where the tail starts, so the order
    // matters.
    IO_READER r{data, length};
    PELORIX_ERROR_TYPE pair{};
    if (ApilReadErrorPair(r, &pair) != APIL_RV_OK)
        return PELORIX_STATUS_INVALID_PACKET;
    // The caller may have no error record; the tail is read all the same. A pair stored here stays
    // even when the tail then fails.
    if (call.error != nullptr) {
        call.error->FailureType = PELORIX_FAILURE_ERROR;
        call.error->ErrorClass = pair.Class;
        call.error->ErrorCode = pair.Code;
    }
    const APIL_RV tail_rv = tail(r, call);
    return tail_rv == APIL_RV_OK ? status : RVRecode(tail_rv);
}
