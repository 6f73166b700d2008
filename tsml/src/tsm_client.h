// Inside the client transaction machine: the active records that answers are
// matched against, the invoke IDs, the sends that start or repeat a request,
// and the end of a transaction with its confirmation.
#pragma once

#include <cstdint>

#include "tsm_machine.h"

// Termination codes of the confirmation 0x0400.
enum : uint16_t {
    TERM_ACK = 0,
    TERM_ERROR = 1,
    TERM_REJECT = 2,
    TERM_ABORT = 3,
    TERM_ABORTED_BY_APP = 10,
    TERM_NO_ANSWER = 11,
    TERM_OTHER_SERVICE = 12,
    TERM_NO_RESOURCES = 70,
    TERM_CONFIRMATION_TIMEOUT = 71,
    TERM_SEGMENT_ACK_TIMEOUT = 72,
    TERM_UNEXPECTED_APDU = 73,
    TERM_SEGMENTATION_REFUSED = 74,
    TERM_SEGMENT_OVERFLOW = 75,
    TERM_TOO_LONG = 76,
    TERM_SEND_REFUSED = 77,
};

// Puts the record on the active list (tag "CLIA") or takes it off (tag
// "CLIP", free).
void ClientActivate(TSML_TSM* tsm);
void ClientDeactivate(TSML_TSM* tsm);
// The next invoke ID after the last one handed out that no active record on
// the same path uses; false when all 256 are in use.
bool ClientChooseInvokeId(const APDU_PATH& path, uint8_t* invoke_id);
// The active record an answer belongs to; null when none.
TSML_TSM* ClientFind(const APDU_EVENT& event);

// Sends the whole request again (6 without a PDU).
uint16_t ClientSendWhole(TSML_TSM* tsm);
// Starts sending the request in segments from segment 0 in
// SEGMENTED_REQUEST, with the segment timer.
uint16_t ClientStartSegments(TSML_TSM* tsm);

// Ends the transaction: the record is free and IDLE again and the
// confirmation with the code and msg (a message with the answer's data
// behind its head; null when it could not be allocated, which closes the
// connection) goes to the application.
void ClientEnd(TSML_TSM* tsm, uint16_t code, void* msg, uint8_t priority);
// The same without answer data.
void ClientEndEmpty(TSML_TSM* tsm, uint16_t code);
// Sends an Abort to the server, then ends with the code.
void ClientAbortEnd(TSML_TSM* tsm, uint8_t reason, uint16_t code);
// A send failure during the transaction: 70 without a PDU, 77 when the
// network layer refused it; either sends an Abort with reason 0.
void ClientSendFailed(TSML_TSM* tsm, uint16_t status);
