// What the client and server transaction machines share: the events the APDU
// receiver hands them, the requests of the applications they serve, sending
// with the user's counters, timers, windows, and the messages to the
// applications. Everything runs on the protocol worker.
#pragma once

#include <cstdint>

#include "tsm_apdu.h"
#include "tsml_tsm.h"

// A received APDU: own is its destination and peer its source, so that an
// answer goes back on the same path. The handler takes over the PDU, whose
// data starts after the head.
struct APDU_EVENT {
    APDU_PATH path;
    APDU_HEAD head;
    PDU_HANDLE pdu;
};

// The traffic counters of a user, in the order management reports them.
enum : uint32_t {
    CNT_CLI_OCTETS_IN,
    CNT_CLI_OCTETS_OUT,
    CNT_CLI_PDUS_IN,
    CNT_CLI_PDUS_OUT,
    CNT_CLI_REQUESTS,
    CNT_CLI_ABORTS,
    CNT_CLI_AWAIT_RETRIES,
    CNT_CLI_AWAIT_FINAL,
    CNT_CLI_SEGMENT_RETRIES,
    CNT_CLI_SEGMENT_FINAL,
    CNT_CLI_CONFIRMATION_TIMEOUTS,
    CNT_SRV_OCTETS_IN,
    CNT_SRV_OCTETS_OUT,
    CNT_SRV_PDUS_IN,
    CNT_SRV_PDUS_OUT,
    CNT_SRV_INDICATIONS,
    CNT_SRV_ABORTS,
    CNT_SRV_AWAIT_TIMEOUTS,
    CNT_SRV_REQUEST_TIMEOUTS,
    CNT_SRV_RESPONSE_RETRIES,
    CNT_SRV_RESPONSE_FINAL,
};

// Client machine: SimpleACK, ComplexACK, Error, Reject, and SegmentACK and
// Abort from a server.
void TsmClientAnswer(APDU_EVENT* event);
uint16_t TsmConfServRequest(TSML_USER* user, void** msg);
uint16_t TsmUnconfServRequest(TSML_USER* user, const void* msg);
uint16_t TsmAbortCliRequest(TSML_USER* user, const void* msg);

// Server machine: a confirmed request for the chosen user; SegmentACK and
// Abort from a client; an unconfirmed request for one user (the PDU stays
// the caller's).
void TsmServerRequest(TSML_USER* user, APDU_EVENT* event);
void TsmServerClientPdu(APDU_EVENT* event);
void TsmServerUnconfirmed(TSML_USER* user, const APDU_EVENT& event);
// 0x0E02 to 0x0E05, and the releases 0x0E00 and 0x0E01.
uint16_t TsmServerAnswer(TSML_USER* user, uint16_t code, void** msg);
uint16_t TsmServerRelease(TSML_USER* user, uint16_t code, const void* msg);

// The record's user, and the side it is on.
TSML_USER* TsmUser(const TSML_TSM* tsm);
bool TsmIsClient(const TSML_TSM* tsm);
void TsmCount(TSML_TSM* tsm, uint32_t counter, uint32_t amount = 1);

// Sending for a transaction, counted for its user; ApduSend's results.
uint16_t TsmSend(TSML_TSM* tsm, PDU_HANDLE pdu, const APDU_HEAD& head,
                 int32_t answered = kNoAnsweredService);
uint16_t TsmSendBare(TSML_TSM* tsm, const APDU_HEAD& head, int32_t answered = kNoAnsweredService);
uint16_t TsmSendAbort(TSML_TSM* tsm, uint8_t reason);
// A SegmentACK for the sequence number with the actual window.
uint16_t TsmSendSegmentAck(TSML_TSM* tsm, bool negative, uint8_t sequence);
// "TSML: <what> client|server timeout, invokeID=.. userID=..", a warning.
void TsmLogTimeout(const char* what, const TSML_TSM* tsm);
// An Abort for a received APDU that no transaction takes.
void TsmAbortUnmatched(const APDU_EVENT& event, bool server, uint8_t reason);

// The record's one timer; the callback of its side runs when it expires in
// a state other than IDLE.
void TsmStartTimer(TSML_TSM* tsm, uint32_t ms);
void TsmStopTimer(TSML_TSM* tsm);

// How long a receiver of segments waits for the next one before it gives up:
// T_wait_for_seg, four times the segment time-out Tseg (135-2004 5.4.1).
constexpr uint32_t kSegmentWaitFactor = 4;
inline uint32_t TsmSegmentWaitMs(const TSML_TSM* tsm) {
    return kSegmentWaitFactor * tsm->params.segment_timeout;
}
void TsmClientTimeout(TSML_TSM* tsm);
void TsmServerTimeout(TSML_TSM* tsm);

// The heads of a Confirmed-Request (client) and a ComplexACK (server) of the
// record, whole or as the segment of this number.
APDU_HEAD TsmRequestHead(const TSML_TSM* tsm, bool segmented, bool more_follows, uint8_t sequence);
APDU_HEAD TsmComplexAckHead(const TSML_TSM* tsm, bool segmented, bool more_follows,
                            uint8_t sequence);

// Sends the window from the initial sequence number; failures are left to
// the segment timer, which sends the window again.
void FillWindowCli(TSML_TSM* tsm, uint32_t initial);
void FillWindowSrv(TSML_TSM* tsm, uint32_t initial);
// Cuts and sends the segment at the current position as a Confirmed-Request
// (client) or ComplexACK (server) segment; 6 without a PDU, else TsmSend's.
uint16_t TsmSendSegment(TSML_TSM* tsm, uint8_t sequence, bool* last);
// A SegmentACK received while segments are out: true when it acknowledged
// the last segment; otherwise a SegmentACK within the window moves it and
// sends the next window, and the segment timer starts again.
bool TsmSegmentAcked(TSML_TSM* tsm, const APDU_HEAD& ack);

// What a segment of a reassembly did.
// NoRoom: beyond the transaction's own limit; NoMemory: beyond the room all
// reassemblies share, or no memory left.
enum class SegmentStep { Stored, WindowDone, Last, NoRoom, NoMemory, OutOfOrder };
// Stores a segment that continues a reassembly and answers it as the window
// asks: out of order, a negative SegmentACK for the last one received; the
// last of a window or the last of all, a SegmentACK. *sent: the status of
// that SegmentACK (0 when none was due). The timer is the caller's.
SegmentStep TsmTakeSegment(TSML_TSM* tsm, const APDU_HEAD& head, PDU_HANDLE pdu, uint16_t* sent);
// Starts a reassembly with the first segment (segments of the maximum APDU
// length less head_room octets) and acknowledges it: 0, 6 when it does not
// fit or no PDU was left, or the status of the refused SegmentACK.
uint16_t TsmStartReassembly(TSML_TSM* tsm, const APDU_HEAD& head, PDU_HANDLE pdu,
                            uint32_t head_room);

// A message to the application about the record: head with code, index and
// identifier, room for data_len octets after it. Null without memory.
void* TsmNewMessage(const TSML_TSM* tsm, uint16_t code, uint32_t data_len);
// Fills the head of a message whose data sits behind kStoreHead octets.
void TsmSetMessageHead(void* msg, const TSML_TSM* tsm, uint16_t code);
// Writes the message to the record's user; false (logged, fatal) when the
// connection cannot take it.
bool TsmWriteToUser(const TSML_TSM* tsm, void* msg);
// A message with a copy of the PDU's data; null without memory.
void* TsmMessageFromPdu(const TSML_TSM* tsm, uint16_t code, PDU_HANDLE pdu);
// A message for the user could not be allocated: the connection is closed.
void TsmAllocFailed(const TSML_TSM* tsm);
// Keeps the request buffer of a transaction request and leaves a new one
// with its first 12 octets for the ReqACK; null without memory.
void* TsmTakeMessage(void** msg);
// The data of a request message.
const uint8_t* TsmMessageData(const void* msg);
uint32_t TsmMessageDataLength(const void* msg);
