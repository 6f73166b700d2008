// Execution in the local service, the answer's head and the status exports.
#include "ioreq.h"

namespace {

using ioctl::Taken;

// The result of a BACnet Error answer, which carries no management block.
constexpr APIL_RV kBacnetError = -100;

// The state must equal ANSWERED exactly and the status must match, so an abort's reason is never
// reported as a reject's. A local reader is used, which leaves the object's read position where it
// was.
bool reason_of(PELORIX_IOREQ handle, PELORIX_STATUS status, BYTE* reason) {
    if (reason == nullptr)
        return false;
    Taken t(handle, 0);
    if (!t || t->state != IOREQ_STATE_ANSWERED || t->status != status || t->answer.length == 0)
        return false;
    IO_READER r{t->answer.data, t->answer.length};
    return IoGetRejectOrAbortReason(&r, reason) != FALSE;
}

} // namespace

namespace ioctl {

void take_answer(IoReq& object, TL_BUFFER& answer) {
    TlBufferFree(&object.answer);
    object.answer = answer;
    // The octets now belong to the object; clearing the caller's buffer keeps one block from
    // having two owners.
    TlBufferInit(&answer);
    object.read = IO_READER{object.answer.data, object.answer.length};
}

bool check_answer_head(IoReq& object, APIL_RV rv) {
    if (rv == kBacnetError)
        return false;
    // Other link failures have no block to check, and their status already tells the failure.
    if (rv != APIL_RV_OK)
        return true;
    IO_READER r{object.answer.data, object.answer.length};
    uint32_t vendor, service, length;
    uint16_t tag;
    if (!IoGetAnyInteger(&r, sizeof vendor, &vendor, IO_CONTEXT_TAG(0), FALSE) ||
        !IoGetAnyInteger(&r, sizeof service, &service, IO_CONTEXT_TAG(1), FALSE) ||
        !IoGetTag(&r, &tag, &length) || tag != IO_OPENING_TAG(2))
        return false;
    // Stored only when the whole head holds; otherwise the read position stays at the start of the
    // answer.
    object.read = r;
    return true;
}

// The new state, 0x32, has neither the put nor the execute bit, so an answered object cannot be
// run again. The head check can only turn OK into an error; a failure status stays as it is.
void finish_execution(IoReq& object, APIL_RV rv) {
    object.status = RVRecode(rv);
    object.state = IOREQ_STATE_ANSWERED;
    if (object.check_head && !check_answer_head(object, rv) && object.status == PELORIX_STATUS_OK)
        object.status = PELORIX_STATUS_ERROR;
}

} // namespace ioctl

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixIoctlExec(PELORIX_IOREQ handle) {
    if (!ioctl::is_started())
        return PELORIX_STATUS_NOT_INITIALIZED;
    PelorixIoACR routine;
    PELORIX_STATUS status;
    {
        Taken t(handle, IOREQ_STATE_EXEC);
        // Closing tag 2 completes the block that the puts left open. If it cannot be added, the
        // block and the state are unchanged.
        if (!t || !ioctl::put_closing(t->request))
            return PELORIX_STATUS_INVALID_PARAMETER;
        t->state = IOREQ_STATE_EXECUTING | IOREQ_STATE_CLONE;
        TL_BUFFER answer{};
        APIL_RV rv = TlIoctlTransmit(&t->request, &answer);
        ioctl::take_answer(*t, answer);
        ioctl::finish_execution(*t, rv);
        routine = t->routine;
        status = t->status;
    }
    // Called after the object and the module lock are given back, with values copied beforehand;
    // otherwise the routine could not take the object to read or delete it.
    if (routine != nullptr)
        routine(handle, nullptr, status);
    return status;
}

PLX_EXPORT BOOLEAN PelorixIoGetStatus(PELORIX_IOREQ handle, PELORIX_STATUS* status) {
    if (status == nullptr)
        return FALSE;
    Taken t(handle, IOREQ_STATE_GET);
    if (!t)
        return FALSE;
    *status = t->status;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixIoGetRejectReason(PELORIX_IOREQ handle, BYTE* reason) {
    return reason_of(handle, PELORIX_STATUS_BACNET_REJECT, reason) ? TRUE : FALSE;
}

PLX_EXPORT BOOLEAN PelorixIoGetAbortReason(PELORIX_IOREQ handle, BYTE* reason) {
    return reason_of(handle, PELORIX_STATUS_BACNET_ABORT, reason) ? TRUE : FALSE;
}

} // extern "C"
