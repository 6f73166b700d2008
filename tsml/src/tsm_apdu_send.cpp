// Sending APDUs: the head in front of the data, device communication control,
// and the hand-over to the network layer.
#include <cstring>

#include "tsm_apdu.h"
#include "tsml_dcc.h"
#include "tsml_layer.h"

namespace {

bool is_answer_type(uint8_t type) {
    return type == APDU_SIMPLE_ACK || type == APDU_ERROR || type == APDU_REJECT ||
           type == APDU_ABORT;
}

// A request a device sends to its own address (the reads and writes its
// ReadPropertyMultiple and WritePropertyMultiple are made of) never leaves
// the machine.
bool to_itself(const APDU_PATH& path) {
    return path.peer.remote == 0 && path.own.mac_len != 0 &&
           path.peer.mac_len == path.own.mac_len &&
           std::memcmp(path.peer.mac, path.own.mac, path.own.mac_len) == 0;
}

// Disabled communication still lets the answers to DeviceCommunicationControl
// and ReinitializeDevice out, so that a device can be enabled again; a
// disabled initiation still lets the device announce itself with I-Am and
// serve the requests it sends itself.
bool dcc_allows(const APDU_PATH& path, const APDU_HEAD& head, int32_t answered) {
    const uint32_t value = ApduDccValue(path.port, path.own);
    if (value == 0)
        return true;
    if (head.type == APDU_CONFIRMED_REQUEST)
        return value == PLX_DCC_DISABLE_INITIATION && to_itself(path);
    if (value == PLX_DCC_DISABLE_INITIATION)
        return head.type != APDU_UNCONFIRMED_REQUEST || head.service_choice == PLX_UNCONF_I_AM;
    return value != PLX_DCC_DISABLE ||
           (is_answer_type(head.type) && (answered == PLX_CONF_DEVICE_COMMUNICATION_CONTROL ||
                                          answered == PLX_CONF_REINITIALIZE_DEVICE));
}

bool expects_reply(const APDU_HEAD& head) {
    return head.type == APDU_CONFIRMED_REQUEST || (head.type == APDU_COMPLEX_ACK && head.segmented);
}

} // namespace

uint32_t ApduDccValue(const NL_PORT* port, const NADDRESS& own) {
    return TsmlDccValue(port, own.mac_len, own.mac);
}

uint16_t ApduSend(const APDU_PATH& path, PDU_HANDLE pdu, const APDU_HEAD& head, int32_t answered) {
    if (!dcc_allows(path, head, answered))
        return TSML_STATUS_DCC_DISABLED;
    uint8_t octets[kApduMaxHead];
    const uint32_t length = ApduEncodeHead(head, octets);
    uint8_t* at = PDUAddHeader(pdu, length);
    if (at == nullptr)
        return TSML_STATUS_NO_RESOURCES;
    std::memcpy(at, octets, length);
    const uint32_t status =
        TsmlNetTransmit(path.port, &path.own, &path.peer, pdu, path.priority, expects_reply(head));
    if (status != 0)
        PDURemoveHeader(pdu, length);
    return static_cast<uint16_t>(status);
}

uint16_t ApduSendBare(const APDU_PATH& path, const APDU_HEAD& head, int32_t answered) {
    PDU_HANDLE pdu = ApduNewPdu(nullptr, 0);
    if (pdu == PDU_NO_HANDLE)
        return TSML_STATUS_NO_RESOURCES;
    const uint16_t status = ApduSend(path, pdu, head, answered);
    if (status != 0)
        PDUDereference(pdu);
    return status;
}

uint32_t ApduDataLength(PDU_HANDLE pdu) {
    const int32_t size = PDUGetDataSize(pdu);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

PDU_HANDLE ApduNewPdu(const uint8_t* data, uint32_t length) {
    PDU_HANDLE pdu = PDUAlloc(static_cast<int32_t>(g_tsml.header_room));
    if (pdu == PDU_NO_HANDLE)
        return pdu;
    if (!PDUSetDataSize(pdu, length)) {
        PDUDereference(pdu);
        return PDU_NO_HANDLE;
    }
    if (length != 0)
        std::memcpy(PDUGetDataPtr(pdu), data, length);
    return pdu;
}

APDU_HEAD ApduAbortHead(bool server, uint8_t invoke_id, uint8_t reason) {
    APDU_HEAD head{};
    head.type = APDU_ABORT;
    head.server = server;
    head.invoke_id = invoke_id;
    head.reason = reason;
    return head;
}

APDU_HEAD ApduSegmentAckHead(bool negative, bool server, uint8_t invoke_id, uint8_t sequence,
                             uint8_t window) {
    APDU_HEAD head{};
    head.type = APDU_SEGMENT_ACK;
    head.negative = negative;
    head.server = server;
    head.invoke_id = invoke_id;
    head.sequence = sequence;
    head.window = window;
    return head;
}
