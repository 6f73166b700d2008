// BipReceiveThread: one thread for all B/IP ports. It waits on every port's
// sockets and on its command channel, reads the datagrams waiting on a ready
// socket in batches straight into received messages, checks each BVLL frame
// and delivers, refuses or hands it on by its function.
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "bip_batch.h"
#include "bip_internal.h"
#include "bvll.h"

namespace bip {
namespace {

// A pause after a failed poll, so an error that persists does not spin.
constexpr auto kPollErrorPause = std::chrono::milliseconds(10);
// A wait for a free message ends at the latest after this, so a command
// never waits long behind it.
constexpr uint32_t kNoMessageWaitMs = 10;
constexpr uint32_t kSocketsPerPort = 4;
// Batches read from one ready socket before the others and the command
// channel are looked at again.
constexpr uint32_t kBatchesPerTurn = 8;

struct RxPort {
    DL_PORT* dlPort;
    BipPort* bip;
};

// Where each polled descriptor leads; index 0 is the command channel.
struct PollSlot {
    uint32_t port;
    bool global;
};

struct Receiver {
    int wakeFd = -1;
    uint32_t limit = 0;
    // Owned by the thread while it runs.
    RxPort* ports = nullptr;
    uint32_t count = 0;
    pollfd* fds = nullptr;
    PollSlot* slots = nullptr;
    Batch batch;
    // The kernel's drop count of each socket when last seen, by descriptor.
    std::unordered_map<int, uint32_t> dropsSeen;
};

Receiver rx;

void wake_receiver() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(rx.wakeFd, &one, sizeof one);
}

bool allocate_lists() {
    const uint32_t polled = 1 + kSocketsPerPort * rx.limit;
    rx.ports = static_cast<RxPort*>(OSAAlloc(sizeof(RxPort) * rx.limit));
    rx.fds = static_cast<pollfd*>(OSAAlloc(sizeof(pollfd) * polled));
    rx.slots = static_cast<PollSlot*>(OSAAlloc(sizeof(PollSlot) * polled));
    rx.count = 0;
    return rx.ports != nullptr && rx.fds != nullptr && rx.slots != nullptr;
}

void free_lists() {
    for (void* block :
         {static_cast<void*>(rx.ports), static_cast<void*>(rx.fds), static_cast<void*>(rx.slots)})
        if (block != nullptr)
            OSAFree(block);
    rx.ports = nullptr;
    rx.fds = nullptr;
    rx.slots = nullptr;
}

uint32_t add_receive_port(DL_PORT* port) {
    if (rx.count >= rx.limit || port == nullptr || port_of(port) == nullptr)
        return DL_ST_REFUSED;
    rx.ports[rx.count++] = RxPort{port, port_of(port)};
    return DL_OK;
}

uint32_t remove_receive_port(DL_PORT* port) {
    for (uint32_t i = 0; i < rx.count; ++i) {
        if (rx.ports[i].dlPort != port)
            continue;
        for (uint32_t j = i + 1; j < rx.count; ++j)
            rx.ports[j - 1] = rx.ports[j];
        --rx.count;
        return DL_OK;
    }
    return DL_ST_REFUSED;
}

// Serves a pending command; false when the thread is to end.
bool serve_receiver_command() {
    uint64_t drained;
    [[maybe_unused]] ssize_t n = read(rx.wakeFd, &drained, sizeof drained);
    uint32_t command, entry;
    DL_PORT* port;
    if (!receiver().take(&command, &port, &entry))
        return true;
    if (command == kStop) {
        receiver().answer(DL_OK);
        return false;
    }
    uint32_t result = command == kAddPort      ? add_receive_port(port)
                      : command == kRemovePort ? remove_receive_port(port)
                                               : DL_ST_REFUSED;
    receiver().answer(result);
    return true;
}

uint32_t build_poll_set() {
    uint32_t n = 0;
    rx.fds[n] = pollfd{rx.wakeFd, POLLIN, 0};
    rx.slots[n++] = PollSlot{0, false};
    for (uint32_t i = 0; i < rx.count; ++i) {
        const BipPort* bip = rx.ports[i].bip;
        for (int fd : {bip->socket, bip->subnetSocket, bip->ifaceSocket, bip->globalSocket}) {
            if (fd < 0)
                continue;
            rx.fds[n] = pollfd{fd, POLLIN, 0};
            rx.slots[n++] = PollSlot{i, fd == bip->globalSocket};
        }
    }
    return n;
}

void drop(DL_MSG* msg, uint32_t counter) {
    DlCountDrop(counter);
    msg->ops->Free(msg, 0);
}

bool in_own_subnet(const BipPort* bip, const sockaddr_in& from) {
    return ((from.sin_addr.s_addr ^ bip->own.sin_addr.s_addr) & bip->mask) == 0;
}

bool foreign_device_unregistered(const BipPort* bip) {
    return bip->foreignDevice && !bip->registered.load();
}

// Handling at a port that is no BBMD, by BVLC function.
void dispatch_plain(BipPort* bip, uint8_t function, DL_MSG* msg, const sockaddr_in& from) {
    switch (function) {
    case bvll::kForwardedNpdu:
    case bvll::kOriginalUnicast:
        if (foreign_device_unregistered(bip))
            return drop(msg, DL_CNT_NOT_REGISTERED);
        return deliver(msg, function, from);
    case bvll::kOriginalBroadcast:
        if (bip->foreignDevice)
            return drop(msg, DL_CNT_BVLL_IGNORED);
        return deliver(msg, function, from);
    case bvll::kResult:
        return registration_result(bip, msg, from);
    default:
        if (bvll::nak_code(function) != 0) {
            drop(msg, DL_CNT_BVLL_NAK);
            return send_result(bip, bvll::nak_code(function), from);
        }
        return drop(msg, DL_CNT_BVLL_IGNORED);
    }
}

void dispatch(BipPort* bip, DL_MSG* msg, const sockaddr_in& from, uint32_t datagram) {
    const uint32_t received = msg->ops->DataSize(msg);
    bvll::Header header{};
    switch (bvll::parse(msg->ops->DataPtr(msg), received, datagram, &header)) {
    case bvll::Check::kShort:
        return drop(msg, DL_CNT_BVLL_SHORT);
    case bvll::Check::kType:
        return drop(msg, DL_CNT_BVLL_TYPE);
    case bvll::Check::kFunction:
        return drop(msg, DL_CNT_BVLL_FUNCTION);
    case bvll::Check::kLength:
        return drop(msg, DL_CNT_BVLL_LENGTH);
    case bvll::Check::kOk:
        break;
    }
    // Octets behind the BVLL message are not part of it.
    if (header.length < received)
        msg->ops->SetDataSize(msg, header.length);
    if (bip->bbmd && header.function != bvll::kOriginalUnicast)
        return bbmd_receive(bip, header.function, msg, from);
    dispatch_plain(bip, header.function, msg, from);
}

// Checks a datagram read into msg and hands it on.
void take_datagram(const RxPort& port, DL_MSG* msg, const sockaddr_in& from, uint32_t datagram,
                   bool global) {
    if (datagram == 0 || from.sin_family != AF_INET)
        return drop(msg, DL_CNT_RECV_ERROR);
    const uint32_t space = msg->ops->DataSpace(msg);
    msg->ops->SetDataSize(msg, datagram < space ? datagram : space);
    if (datagram > space) {
        msg->ops->MarkOverflow(msg);
        DlCountDrop(DL_CNT_TRUNCATED);
    }
    if (same_address(from, port.bip->own))
        return drop(msg, DL_CNT_OWN_BROADCAST);
    if (global && !in_own_subnet(port.bip, from))
        return drop(msg, DL_CNT_OTHER_SUBNET);
    dispatch(port.bip, msg, from, datagram);
}

// Counts what the kernel dropped at the socket since the last batch said:
// datagrams that came while its receive buffer was full. A count below the
// one seen is a new socket on a reused descriptor.
void count_socket_drops(int fd) {
    uint32_t total = 0;
    if (!rx.batch.socket_drops(&total))
        return;
    uint32_t& seen = rx.dropsSeen[fd];
    for (uint32_t n = total >= seen ? total - seen : total; n > 0; --n)
        DlCountDrop(DL_CNT_SOCKET_DROPPED);
    seen = total;
}

// Reads the datagrams waiting on a ready socket, a batch of new messages at
// a time.
void receive_waiting(const RxPort& port, int fd, bool global) {
    for (uint32_t turn = 0; turn < kBatchesPerTurn; ++turn) {
        if (rx.batch.take_messages(state().entry, port.dlPort) == 0) {
            // The datagrams stay in the socket until a message is free.
            DlWaitMessageFreed(kNoMessageWaitMs);
            return;
        }
        const int got = rx.batch.read(fd);
        if (got < 0) {
            if (errno != ECONNREFUSED)
                OSALogLimited(OSA_LOG_ERROR, "B/IP subDL: recvfrom failed: error = %d", errno);
            return DlCountDrop(DL_CNT_RECV_ERROR);
        }
        for (int i = 0; i < got; ++i)
            take_datagram(port, rx.batch.message(i), rx.batch.sender(i), rx.batch.length(i),
                          global);
        count_socket_drops(fd);
        if (!rx.batch.more_waiting(fd))
            return;
    }
}

void receive_ready(uint32_t polled) {
    for (uint32_t i = 1; i < polled; ++i)
        if (rx.fds[i].revents & (POLLIN | POLLERR))
            receive_waiting(rx.ports[rx.slots[i].port], rx.fds[i].fd, rx.slots[i].global);
}

void receive_thread(void*) {
    if (!allocate_lists()) {
        OSALogMessage(OSA_LOG_ERROR, "%s: Cannot allocate memory", "BipReceiveThread");
        free_lists();
        receiver().started(false);
        return;
    }
    receiver().started(true);
    for (;;) {
        const uint32_t polled = build_poll_set();
        if (poll(rx.fds, polled, -1) < 0) {
            std::this_thread::sleep_for(kPollErrorPause);
            continue;
        }
        if (rx.fds[0].revents & POLLIN) {
            if (!serve_receiver_command())
                break;
            continue;
        }
        receive_ready(polled);
    }
    free_lists();
    receiver().ended();
}

} // namespace

Commander& receiver() {
    static Commander commander(wake_receiver);
    return commander;
}

uint32_t start_receiver(uint32_t portLimit) {
    rx.limit = portLimit;
    rx.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (rx.wakeFd < 0)
        return DL_ST_NO_RESOURCES;
    if (!receiver().start(receive_thread)) {
        close(rx.wakeFd);
        rx.wakeFd = -1;
        return DL_ST_NO_RESOURCES;
    }
    return DL_OK;
}

void stop_receiver() {
    if (!receiver().stop())
        return;
    close(rx.wakeFd);
    rx.wakeFd = -1;
}

void deliver(DL_MSG* msg, uint8_t function, const sockaddr_in& sender) {
    uint32_t ip = sender.sin_addr.s_addr;
    uint16_t port = sender.sin_port;
    const uint32_t header = bvll::header_size(function);
    if (msg->ops->DataSize(msg) < header)
        return drop(msg, DL_CNT_BVLL_LENGTH);
    if (function == bvll::kForwardedNpdu)
        bvll::get_address(msg->ops->DataPtr(msg) + bvll::kHeaderSize, &ip, &port);
    msg->ops->PullHeader(msg, header);
    msg->peerMacLen = kMacSize;
    bvll::put_address(msg->peerMac, ip, port);
    msg->broadcast = function == bvll::kOriginalUnicast ? 0 : 1;
    msg->ops->Indicate(msg);
}

} // namespace bip
