// Broadcast management at a BBMD port. The port's distribution table and
// foreign-device table are empty here, so a BBMD has nobody to forward to:
// broadcasts are delivered locally, the table services are refused with
// their BVLC-Result NAK on the distribution thread, and the management
// requests on the tables answer "Not supported".
#include "bip_internal.h"
#include "bvll.h"
#include "dl_ioctl_result.h"

namespace bip {
namespace {

void refuse(BipPort* bip, uint8_t function, DL_MSG* msg, const sockaddr_in& sender) {
    DlCountDrop(DL_CNT_BVLL_NAK);
    msg->ops->Free(msg, 0);
    send_result(bip, bvll::nak_code(function), sender);
}

} // namespace

void bbmd_receive(BipPort* bip, uint8_t function, DL_MSG* msg, const sockaddr_in& sender) {
    switch (function) {
    case bvll::kWriteBdt:
    case bvll::kReadBdt:
    case bvll::kRegisterForeignDevice:
    case bvll::kReadFdt:
    case bvll::kDeleteFdtEntry:
        if (!queue_item(DistribItem{bip->dlPort, function, msg, sender, nullptr}, false))
            refuse(bip, function, msg, sender);
        return;
    case bvll::kForwardedNpdu:
    case bvll::kOriginalBroadcast:
        return deliver(msg, function, sender);
    case bvll::kDistributeBroadcast:
        return refuse(bip, function, msg, sender);
    default:
        DlCountDrop(DL_CNT_BVLL_IGNORED);
        msg->ops->Free(msg, 0);
    }
}

void bbmd_process(BipPort* bip, DistribItem& item) {
    if (item.mgmt != nullptr) {
        item.mgmt->result = dl::kIoctlNotSupported;
        return;
    }
    if (bvll::nak_code(static_cast<uint8_t>(item.kind)) != 0)
        return refuse(bip, static_cast<uint8_t>(item.kind), item.msg, item.sender);
    item.msg->ops->Free(item.msg, 0);
}

} // namespace bip
