// A B/IP port as a foreign device (ANSI/ASHRAE 135 Annex J.5.2): it
// registers with its BBMD when the network layer connects it, deregisters on
// disconnect, and tells the network layer what the BBMD answered.
#include <arpa/inet.h>

#include "bip_bbmd.h"
#include "bvll.h"

namespace bip {
namespace {

constexpr uint32_t kRegisterSize = 6;
constexpr uint32_t kDeleteSize = 10;

void post(BipPort* bip, uint32_t code, uint32_t value) {
    state().entry->PostEvent(bip->dlPort, code, value);
}

// The record of a port that is a foreign device; else 0 with the status
// that answers the request.
BipPort* foreign_device(DL_PORT* port, uint32_t* status) {
    BipPort* bip = port_of(port);
    *status = bip == nullptr ? DL_ST_REFUSED : DL_ST_ALREADY;
    return bip != nullptr && bip->foreignDevice ? bip : nullptr;
}

} // namespace

uint32_t connect(DL_PORT* port) {
    uint32_t status;
    BipPort* bip = foreign_device(port, &status);
    if (bip == nullptr)
        return status;
    uint8_t frame[kRegisterSize];
    bvll::put_header(frame, bvll::kRegisterForeignDevice, kRegisterSize);
    frame[4] = static_cast<uint8_t>(bip->fdTimeToLive >> 8);
    frame[5] = static_cast<uint8_t>(bip->fdTimeToLive);
    bip->awaitingResult = 1;
    if (!send_datagram(bip, frame, sizeof frame, bip->fdBbmd))
        return DL_ST_XMT_FAILED;
    return DL_ST_REQUEST_SENT;
}

uint32_t disconnect(DL_PORT* port) {
    uint32_t status;
    BipPort* bip = foreign_device(port, &status);
    if (bip == nullptr)
        return status;
    uint8_t frame[kDeleteSize];
    bvll::put_header(frame, bvll::kDeleteFdtEntry, kDeleteSize);
    bvll::put_address(frame + bvll::kHeaderSize, bip->own.sin_addr.s_addr, bip->own.sin_port);
    bip->awaitingResult = 0;
    bip->registered = 0;
    send_datagram(bip, frame, sizeof frame, bip->fdBbmd);
    return DL_OK;
}

// Only the BBMD's answers count. A success counts only while a registration
// waits for it: the BBMD answers a deregistration with success too.
void registration_result(BipPort* bip, DL_MSG* msg, const sockaddr_in& sender) {
    const bool ours = bip->foreignDevice && same_address(sender, bip->fdBbmd) &&
                      msg->ops->DataSize(msg) >= bvll::kResultSize;
    const uint8_t* data = msg->ops->DataPtr(msg);
    const uint16_t code = ours ? static_cast<uint16_t>(data[4] << 8 | data[5]) : 0xFFFF;
    DlCountDrop(DL_CNT_BVLL_IGNORED);
    msg->ops->Free(msg, 0);
    switch (code) {
    case bvll::kResultOk:
        if (bip->awaitingResult.exchange(0) == 0)
            return;
        bip->registered = 1;
        return post(bip, DL_EV_BIP_CONNECT_CONF, 1);
    case bvll::kRegisterNak:
        bip->awaitingResult = 0;
        bip->registered = 0;
        return post(bip, DL_EV_BIP_CONNECT_CONF, 0);
    case bvll::kDistributeNak:
        bip->registered = 0;
        return post(bip, DL_EV_BIP_DISCONNECT_IND, 0);
    default:
        return;
    }
}

} // namespace bip
