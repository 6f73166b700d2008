// A loadable data link for tests: a loopback wire between the ports bound to
// it. A unicast reaches the port with the destination MAC, a broadcast every
// other port. Built against the data-link interface header alone; compile
// definitions make the faulty variants whose records the frame must refuse,
// and the sink (LOOPDL_SINK) whose ports send into nothing and receive only
// what its user hands to LoopDlReceive.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dl_subdl.h"
#include "loopdl.h"
#include "util_tagcodec.h"

#ifndef LOOPDL_VERSION
#define LOOPDL_VERSION DL_ENTRY_VERSION
#endif
#ifndef LOOPDL_PORT_SHORTFALL
#define LOOPDL_PORT_SHORTFALL 0
#endif
#ifndef LOOPDL_INIT_STATUS
#define LOOPDL_INIT_STATUS 0
#endif
#ifndef LOOPDL_SINK
#define LOOPDL_SINK 0
#endif
#ifndef LOOPDL_EXPORT_NAME
#define LOOPDL_EXPORT_NAME PelorixGetSubDlEntry
#endif

namespace {

constexpr uint32_t kMaxPorts = 16;

std::mutex portsLock;
DL_PORT* ports[kMaxPorts];
SubDlEntry* self();

uint32_t loop_init(uint32_t* maxPorts) {
    return maxPorts == nullptr ? 4 : LOOPDL_INIT_STATUS;
}

uint32_t loop_close() {
    return 0;
}

uint32_t loop_is_protocol(uint32_t protocol) {
    return protocol == loopdl::kProtocol;
}

uint8_t mac_of(const char* info) {
    const char* at = std::strstr(info, "/MAC:");
    if (at == nullptr)
        return 0;
    const long mac = std::strtol(at + 5, nullptr, 10);
    return mac >= 1 && mac <= 255 ? static_cast<uint8_t>(mac) : 0;
}

uint32_t loop_open(DL_PORT* port) {
    const uint8_t mac = mac_of(port->Secondary_Info);
    if (mac == 0)
        return DL_ST_BAD_ADDRESS;
    std::lock_guard l(portsLock);
    for (DL_PORT*& slot : ports) {
        if (slot != nullptr)
            continue;
        slot = port;
        port->ownMacLen = 1;
        port->ownMac[0] = mac;
        port->maxNpduLen = loopdl::kMaxNpdu;
        port->headerRoom = loopdl::kHeaderSize;
        return 0;
    }
    return DL_ST_NO_RESOURCES;
}

uint32_t loop_close_port(DL_PORT* port) {
    std::lock_guard l(portsLock);
    for (DL_PORT*& slot : ports)
        if (slot == port)
            slot = nullptr;
    return 1;
}

// One copy of the frame, received at the target port, with the priority and
// the expecting-reply flag it was sent with.
void receive(DL_PORT* target, uint8_t priority, uint8_t expectingReply, const uint8_t* frame,
             uint32_t size) {
    DL_MSG* msg = self()->AllocMsg(self(), 0);
    if (msg == nullptr)
        return;
    msg->port = target;
    if (msg->ops->DataSpace(msg) < size || msg->ops->SetDataSize(msg, size) != 0) {
        msg->ops->Free(msg, 0);
        return;
    }
    std::memcpy(msg->ops->DataPtr(msg), frame, size);
    msg->broadcast = frame[0] == 0 ? 1 : 0;
    msg->priority = priority;
    msg->expectingReply = expectingReply;
    msg->peerMacLen = 1;
    msg->peerMac[0] = frame[1];
    msg->ops->PullHeader(msg, loopdl::kHeaderSize);
    msg->ops->Indicate(msg);
}

uint32_t loop_send(DL_MSG* msg) {
    uint8_t* frame = msg->ops->PushHeader(msg, loopdl::kHeaderSize);
    if (frame == nullptr)
        return DL_ST_XMT_FAILED;
    frame[0] = msg->peerMacLen == 0 ? 0 : msg->peerMac[0];
    frame[1] = msg->port->ownMac[0];
    const uint32_t size = msg->ops->DataSize(msg);
    if (!LOOPDL_SINK) {
        std::lock_guard l(portsLock);
        for (DL_PORT* target : ports)
            if (target != nullptr && target != msg->port &&
                (frame[0] == 0 || frame[0] == target->ownMac[0]))
                receive(target, msg->priority, msg->expectingReply, frame, size);
    }
    msg->ops->Free(msg, 0);
    return 0;
}

uint32_t loop_connect(DL_PORT* port) {
    return self()->PostEvent(port, DL_EV_PTP_CONNECT_CONF, 0) ? DL_ST_REQUEST_SENT
                                                              : DL_ST_NO_RESOURCES;
}

uint32_t loop_disconnect(DL_PORT* port) {
    return self()->PostEvent(port, DL_EV_PTP_DISCONNECT_IND, 0) ? 0 : DL_ST_NO_RESOURCES;
}

// Answers result 0 (Enumerated) and Unsigned 42, tags written by hand.
uint32_t loop_ioctl(DL_PORT*, uint32_t, IO_READER*, IO_WRITER* answer, uint32_t) {
    static const uint8_t octets[] = {0x91, 0x00, 0x21, 0x2A};
    return answer->write(answer, octets, sizeof octets) ? 0 : DL_ST_NO_RESOURCES;
}

const DL_IOCTL_RANGE ranges[] = {{loopdl::kIoctlCode, loopdl::kIoctlCode}, {0, 0}};

SubDlEntry entry = {
    LOOPDL_VERSION,
    0,
    DL_ENTRY_MARK,
    "LOOP",
    DL_MIN_INTERFACE_LEVEL,
    1,
    static_cast<uint16_t>(DL_MSG_MIN_SIZE + 1),
    static_cast<uint16_t>(DL_PORT_MIN_SIZE + 1 - LOOPDL_PORT_SHORTFALL),
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    loop_init,
    loop_close,
    loop_is_protocol,
    loop_open,
    loop_close_port,
    loop_send,
    loop_connect,
    loop_disconnect,
    ranges,
    loop_ioctl,
};

SubDlEntry* self() {
    return &entry;
}

} // namespace

extern "C" __attribute__((visibility("default"))) SubDlEntry* LOOPDL_EXPORT_NAME(uint32_t version) {
    return version == DL_ENTRY_VERSION ? &entry : nullptr;
}

// A frame (link header included) received at the port whose MAC is `mac`;
// false when no port has it or the frame is shorter than its link header.
extern "C" __attribute__((visibility("default"))) bool
LoopDlReceive(uint8_t mac, const uint8_t* frame, uint32_t size) {
    if (size < loopdl::kHeaderSize)
        return false;
    std::lock_guard l(portsLock);
    for (DL_PORT* target : ports)
        if (target != nullptr && target->ownMac[0] == mac) {
            receive(target, 0, 0, frame, size);
            return true;
        }
    return false;
}
