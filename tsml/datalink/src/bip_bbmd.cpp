// A BBMD port's BVLL functions: what the receive thread does with them, and
// the table services the distribution thread answers (ANSI/ASHRAE 135
// Annex J.4 and J.5).
#include <arpa/inet.h>
#include <cstring>

#include "bip_bbmd.h"
#include "bvll.h"

namespace bip {
namespace {

// Room for the longest answer: a BVLL header and a payload of at most an
// NPDU's length.
constexpr uint32_t kAnswerRoom = bvll::kHeaderSize + kMaxNpdu;

// Splits BVLL work between two threads. bbmd_receive sorts frames on the receive thread and queues
// them with their sender; bbmd_process takes the queued items and hands management requests to
// run_request, broadcasts to forward and table services to serve. The message travels with the
// item, so whoever holds it last must release it. When an item cannot be queued, the receive side
// still owns the message and refuses the frame or delivers it locally.
void refuse(BipPort* bip, uint16_t code, DL_MSG* msg, const sockaddr_in& sender) {
    DlCountDrop(DL_CNT_BVLL_NAK);
    msg->ops->Free(msg, 0);
    send_result(bip, code, sender);
}

// Unlike refuse, this sends no result, so the sender learns nothing of the drop.
void ignore(DL_MSG* msg) {
    DlCountDrop(DL_CNT_BVLL_IGNORED);
    msg->ops->Free(msg, 0);
}

// The payload of a received frame, behind its 4-octet header.
const uint8_t* payload(DL_MSG* msg, uint32_t* size) {
    *size = msg->ops->DataSize(msg) - bvll::kHeaderSize;
    // The size is an unsigned difference, so the frame must hold at least the header.
    return msg->ops->DataPtr(msg) + bvll::kHeaderSize;
}

// The caller has already put the payload behind room for the header in the same buffer, so nothing
// is copied. The header comes last because it carries the total length.
void answer(BipPort* bip, uint8_t function, uint8_t* frame, uint32_t payloadSize,
            const sockaddr_in& to) {
    const uint32_t size = bvll::kHeaderSize + payloadSize;
    bvll::put_header(frame, function, static_cast<uint16_t>(size));
    send_datagram(bip, frame, size, to);
}

// Returns the result code that serve sends back. The checks run from left to right, so replace_bdt
// sees only a complete table that parse_bdt has accepted.
uint16_t write_bdt(BbmdPort* port, DL_MSG* msg, const sockaddr_in& sender) {
    uint32_t size;
    const uint8_t* entries = payload(msg, &size);
    NewBdt table;
    // A table cut by the receive buffer would be taken short without a word.
    if (size == 0 || size % kBdtEntrySize != 0 || msg->ops->Overflow(msg) ||
        parse_bdt(port->bip, entries, size / kBdtEntrySize, &table) != BdtCheck::kOk ||
        !replace_bdt(port, &table))
        return bvll::kWriteBdtNak;
    char from[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, from, sizeof from);
    OSALogLimited(OSA_LOG_INFO,
                  "B/IP %s: broadcast distribution table of %u entries written by %s:%u",
                  port->dlPort->Label, table.count + 1, from, ntohs(sender.sin_port));
    return bvll::kResultOk;
}

void read_bdt(BbmdPort* port, const sockaddr_in& sender) {
    uint8_t frame[kAnswerRoom];
    const uint32_t size = put_table(port, frame + bvll::kHeaderSize, kMaxNpdu);
    // Here a size of 0 means failure, while read_fdt gets success and size separately and can
    // acknowledge an empty payload.
    if (size == 0)
        return send_result(port->bip, bvll::kReadBdtNak, sender);
    answer(port->bip, bvll::kReadBdtAck, frame, size, sender);
}

void read_fdt(BbmdPort* port, const sockaddr_in& sender) {
    uint8_t frame[kAnswerRoom];
    uint32_t size;
    if (port->fdt == nullptr || !put_fdt(port, frame + bvll::kHeaderSize, kMaxNpdu, &size))
        return send_result(port->bip, bvll::kReadFdtNak, sender);
    answer(port->bip, bvll::kReadFdtAck, frame, size, sender);
}

// The device registered is the sender itself; the payload holds only a two-octet time, high octet
// first, so 0x01 0x2C gives 300.
uint16_t register_device(BbmdPort* port, DL_MSG* msg, const sockaddr_in& sender) {
    uint32_t size;
    const uint8_t* ttl = payload(msg, &size);
    if (size != 2)
        return bvll::kRegisterNak;
    return fdt_register(port, sender, static_cast<uint16_t>(ttl[0] << 8 | ttl[1]));
}

// The entry to delete is named by the address in the payload, not by the sender, so the two may
// differ.
uint16_t delete_device(BbmdPort* port, DL_MSG* msg) {
    uint32_t size;
    const uint8_t* entry = payload(msg, &size);
    if (port->fdt == nullptr || size != bvll::kAddressSize)
        return bvll::kDeleteFdtNak;
    sockaddr_in device{};
    device.sin_family = AF_INET;
    bvll::get_address(entry, &device.sin_addr.s_addr, &device.sin_port);
    return fdt_delete(port, device);
}

// A table service; the answer goes to the sender.
void serve(BbmdPort* port, DistribItem& item) {
    switch (item.kind) {
    case bvll::kWriteBdt:
        send_result(port->bip, write_bdt(port, item.msg, item.sender), item.sender);
        break;
    case bvll::kReadBdt:
        read_bdt(port, item.sender);
        break;
    case bvll::kRegisterForeignDevice:
        send_result(port->bip, register_device(port, item.msg, item.sender), item.sender);
        break;
    case bvll::kReadFdt:
        read_fdt(port, item.sender);
        break;
    case bvll::kDeleteFdtEntry:
        send_result(port->bip, delete_device(port, item.msg), item.sender);
        break;
    default:
        break;
    }
    // The handlers read their arguments from the message and none of them frees it, so it is
    // released once, after the answer.
    item.msg->ops->Free(item.msg, 0);
}

} // namespace

// Swaps the BVLL header in place for the longer one that also carries the originator's address: a
// 24-octet frame loses 4 octets, gains 10 and ends at 30. The length is checked before anything is
// changed. After a later failure the old header may be gone, so the callers only drop the message.
bool make_forwarded(DL_MSG* msg, const sockaddr_in& originator) {
    const uint32_t size = msg->ops->DataSize(msg) - bvll::kHeaderSize + bvll::kForwardedHeaderSize;
    if (size > bvll::kMaxLength || msg->ops->PullHeader(msg, bvll::kHeaderSize) == nullptr)
        return false;
    uint8_t* frame = msg->ops->PushHeader(msg, bvll::kForwardedHeaderSize);
    if (frame == nullptr)
        return false;
    bvll::put_header(frame, bvll::kForwardedNpdu, static_cast<uint16_t>(size));
    bvll::put_address(frame + bvll::kHeaderSize, originator.sin_addr.s_addr, originator.sin_port);
    return true;
}

void bbmd_receive(BipPort* bip, uint8_t function, DL_MSG* msg, const sockaddr_in& sender) {
    // The item holds the message pointer, so it also covers a header rewritten afterwards. Its
    // kind stays the function received, even when the frame becomes a Forwarded-NPDU.
    const DistribItem item{bip->dlPort, function, msg, sender, nullptr};
    switch (function) {
    case bvll::kWriteBdt:
    case bvll::kReadBdt:
    case bvll::kRegisterForeignDevice:
    case bvll::kReadFdt:
    case bvll::kDeleteFdtEntry:
        if (!queue_item(item, false))
            refuse(bip, bvll::nak_code(function), msg, sender);
        return;
    case bvll::kOriginalBroadcast:
        // The rewrite comes before queueing, so that forwarding and local delivery both find a
        // Forwarded-NPDU. One that arrives in that form skips this step and keeps the originator
        // it names.
        if (!make_forwarded(msg, sender))
            return ignore(msg);
        [[fallthrough]];
    case bvll::kForwardedNpdu:
        // With the queue full the frame is only delivered here.
        if (!queue_item(item, false))
            deliver(msg, bvll::kForwardedNpdu, sender);
        return;
    case bvll::kDistributeBroadcast:
        // The order matters: without a foreign device table the frame is left unchanged, and
        // queueing comes last, so refuse never frees a message the queue has accepted.
        if (!bip->fdtPresent || !make_forwarded(msg, sender) || !queue_item(item, false))
            refuse(bip, bvll::kDistributeNak, msg, sender);
        return;
    default:
        ignore(msg);
    }
}

void bbmd_process(BbmdPort* port, DistribItem& item) {
    // This test must come first, since run_request interprets the kind of a management item and
    // the BVLL cases below use a message.
    if (item.mgmt != nullptr)
        return run_request(port, item.kind, item.mgmt);
    switch (item.kind) {
    case bvll::kOriginalBroadcast:
    case bvll::kForwardedNpdu:
    case bvll::kDistributeBroadcast:
        return forward(port, item);
    default:
        serve(port, item);
    }
}

} // namespace bip
