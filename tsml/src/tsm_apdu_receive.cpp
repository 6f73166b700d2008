// The APDU receiver: every APDU the network layer delivers for this device is
// checked, stripped of its head and handed to the transaction machines or,
// when unconfirmed, to every application that serves it.
#include "osa.h"
#include "tsm_machine.h"
#include "tsml_choose.h"
#include "tsml_layer.h"
#include "tsml_naddress.h"
#include "tsml_user.h"

namespace {

bool window_ok(uint8_t window) {
    return window != 0 && window <= kMaxWindowSize;
}

void log_window(uint8_t window) {
    OSALogLimited(OSA_LOG_ERROR, "TSML: Received APDU has invalid proposed-window-size=%u",
                  static_cast<unsigned>(window));
}

void log_too_long() {
    OSALogLimited(OSA_LOG_ERROR, "TSML: Received APDU is too long");
}

bool dcc_disabled(const APDU_EVENT& e) {
    return ApduDccValue(e.path.port, e.path.own) == PLX_DCC_DISABLE;
}

void reject(const APDU_EVENT& e, uint8_t reason) {
    APDU_HEAD head{};
    head.type = APDU_REJECT;
    head.invoke_id = e.head.invoke_id;
    head.reason = reason;
    ApduSendBare(e.path, head);
}

const uint8_t* data_of(const APDU_EVENT& e, uint32_t* length) {
    *length = ApduDataLength(e.pdu);
    return PDUGetDataPtr(e.pdu);
}

// True when the request went on to a server transaction (which then owns
// the PDU).
bool confirmed(APDU_EVENT* e) {
    const APDU_HEAD& h = e->head;
    const bool answers_dcc = h.service_choice == PLX_CONF_DEVICE_COMMUNICATION_CONTROL ||
                             h.service_choice == PLX_CONF_REINITIALIZE_DEVICE;
    if (NAddressIsBroadcast(&e->path.own) || (dcc_disabled(*e) && !answers_dcc))
        return false;
    if (h.segmented && !window_ok(h.window)) {
        log_window(h.window);
        TsmAbortUnmatched(*e, true, PLX_ABORT_OTHER);
        return false;
    }
    uint32_t length = 0;
    const uint8_t* data = data_of(*e, &length);
    TSML_USER* user = TsmlChooseUser(e->path.port, true, h.service_choice, data, length, 0);
    if (user == nullptr) {
        reject(*e, PLX_REJECT_UNRECOGNIZED_SERVICE);
    } else if (PDUGetOverflowFlag(e->pdu) != 0) {
        log_too_long();
        reject(*e, PLX_REJECT_BUFFER_OVERFLOW);
    } else if (DecodeMaxResp(h.max_apdu_code) == 0) {
        OSALogLimited(OSA_LOG_ERROR, "TSML: Received APDU has invalid maximum-APDU-size-accepted");
        TsmAbortUnmatched(*e, true, PLX_ABORT_OTHER);
    } else {
        TsmServerRequest(user, e);
        return true;
    }
    return false;
}

// Each application that serves the request gets it, but one whose APDUs
// are too short for it.
void unconfirmed(const APDU_EVENT& e) {
    if (PDUGetOverflowFlag(e.pdu) != 0) {
        log_too_long();
        return;
    }
    uint32_t length = 0;
    const uint8_t* data = data_of(e, &length);
    uint32_t start = 0;
    while (TSML_USER* user =
               TsmlChooseUser(e.path.port, false, e.head.service_choice, data, length, start)) {
        if (user->max_apdu >= length + kUnconfirmedRequestHead)
            TsmServerUnconfirmed(user, e);
        start = user->user_id + 1;
    }
}

// True when the acknowledgement went on to a machine.
bool acknowledgement(APDU_EVENT* e) {
    const APDU_HEAD& h = e->head;
    if (NAddressIsBroadcast(&e->path.own) || dcc_disabled(*e))
        return false;
    const bool segment = h.type == APDU_SEGMENT_ACK || h.segmented;
    if (segment && !window_ok(h.window)) {
        log_window(h.window);
        // The Abort comes from the side the SegmentACK was sent to.
        TsmAbortUnmatched(*e, h.type == APDU_SEGMENT_ACK && !h.server, PLX_ABORT_OTHER);
        return false;
    }
    if (h.type == APDU_SEGMENT_ACK && !h.server)
        TsmServerClientPdu(e);
    else
        TsmClientAnswer(e);
    return true;
}

// True when a machine took the PDU.
bool route(APDU_EVENT* e) {
    switch (e->head.type) {
    case APDU_CONFIRMED_REQUEST:
        return confirmed(e);
    case APDU_UNCONFIRMED_REQUEST:
        unconfirmed(*e);
        return false;
    case APDU_COMPLEX_ACK:
    case APDU_SEGMENT_ACK:
        return acknowledgement(e);
    case APDU_ABORT:
        if (e->head.server)
            TsmClientAnswer(e);
        else
            TsmServerClientPdu(e);
        return true;
    default: // SimpleACK, Error, Reject
        if (NAddressIsBroadcast(&e->path.own))
            return false;
        TsmClientAnswer(e);
        return true;
    }
}

// The reason of a Reject or an Abort stays with the data: it is what the
// application receives.
uint32_t head_to_strip(const APDU_HEAD& head) {
    const bool reason = head.type == APDU_REJECT || head.type == APDU_ABORT;
    return ApduHeadLength(head) - (reason ? 1 : 0);
}

} // namespace

void ApduReceive(NL_PORT* port, const NADDRESS& source, const NADDRESS& destination,
                 uint8_t priority, PDU_HANDLE pdu) {
    g_tsml.worker.check();
    if (NAddressIsBroadcast(&source)) {
        PDUDereference(pdu);
        return;
    }
    APDU_EVENT event{APDU_PATH{port, destination, source, priority}, APDU_HEAD{}, pdu};
    const int32_t size = PDUGetDataSize(pdu);
    const ApduDecode decoded =
        size > 0 ? ApduDecodeHead(PDUGetDataPtr(pdu), static_cast<uint32_t>(size), &event.head)
                 : ApduDecode::TooShort;
    if (decoded == ApduDecode::TooShort)
        OSALogLimited(OSA_LOG_ERROR, "TSML: Received APDU is too short");
    else if (decoded == ApduDecode::BadType)
        OSALogLimited(OSA_LOG_ERROR, "TSML(Low): Received APDU has invalid PDU-Type = %u",
                      static_cast<unsigned>(event.head.type));
    if (decoded != ApduDecode::Ok || PDURemoveHeader(pdu, head_to_strip(event.head)) == nullptr ||
        !route(&event))
        PDUDereference(pdu);
}
