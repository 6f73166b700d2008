// The end of a client transaction and its confirmation to the application.
#include <cstring>

#include "tsm_client.h"

// Ends a client transaction in whatever way and reports it to the application in one confirmation.
// The record is stopped, emptied and made idle before the message is written, so msg must no
// longer belong to tsm->data. The other functions supply an empty message, and send an Abort first
// where the server must be told.
void ClientEnd(TSML_TSM* tsm, uint16_t code, void* msg, uint8_t priority) {
    TsmStopTimer(tsm);
    StoreFree(&tsm->data);
    ClientDeactivate(tsm);
    tsm->state = TSM_IDLE;
    if (msg == nullptr) {
        TsmAllocFailed(tsm);
        return;
    }
    TsmSetMessageHead(msg, tsm, LOW_REQ_CONFIRMATION);
    const TSML_CONFIRM_PARAMS params{code, priority};
    std::memcpy(static_cast<TSML_MSG_HEADER*>(msg)->params, &params, sizeof params);
    TsmWriteToUser(tsm, msg);
}

void ClientEndEmpty(TSML_TSM* tsm, uint16_t code) {
    ClientEnd(tsm, code, TsmNewMessage(tsm, LOW_REQ_CONFIRMATION, 0), tsm->path.priority);
}

void ClientAbortEnd(TSML_TSM* tsm, uint8_t reason, uint16_t code) {
    TsmSendAbort(tsm, reason);
    ClientEndEmpty(tsm, code);
}

void ClientSendFailed(TSML_TSM* tsm, uint16_t status) {
    ClientAbortEnd(tsm, PLX_ABORT_OTHER,
                   status == TSML_STATUS_NO_RESOURCES ? TERM_NO_RESOURCES : TERM_SEND_REFUSED);
}
