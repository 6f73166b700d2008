// Opening and closing an Ethernet or ARCNET port: the two sockets on the
// interface its Nic names, the station's address, the transmit queue and the
// two threads. A failure undoes every step made before it.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "eth_port.h"
#include "plxtools.h"

namespace eth {
namespace {

constexpr int kBindAttempts = 5;
constexpr int kBindPauseStepMs = 100;
constexpr const char* kStarted = "Linux Ethernet subDL start OK";
constexpr const char* kNotStarted = "Linux Ethernet subDL failed to start";

uint32_t open_socket(EthPort* eth, uint16_t index) {
    PLXNIC_SOCKET* s = PlxnicOpen(eth->dlPort->Nic);
    if (s == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "NIC: %s: no packet socket on \"%s\": %s", eth->dlPort->Label,
                      eth->dlPort->Nic, std::strerror(errno));
        return DL_ST_SOCKET;
    }
    // Stored at once, so that dismantle closes the socket if a later step fails.
    eth->sockets[index] = s;
    return DL_OK;
}

int bind_stream(PLXNIC_SOCKET* s, uint16_t index) {
    const SOCKADDR_PLXNIC_BIND form{PLXNIC_FAMILY, PLXNIC_KIND_BIND, DL_SAP, index};
    return PlxnicBind(s, &form, sizeof form);
}

// An interface that is down may come up while the port waits: five attempts,
// each failure followed by a pause 100 ms longer than the one before.
uint32_t bind_station(EthPort* eth) {
    // Only ENETDOWN is retried; another error ends the loop on its first attempt. An interface
    // that stays down costs 100 + 200 + 300 + 400 + 500 ms, so the open can block its caller for
    // about 1.5 s.
    for (int attempt = 1; attempt <= kBindAttempts; ++attempt) {
        if (bind_stream(eth->sockets[PLXNIC_STATION], PLXNIC_STATION) == 0)
            return DL_OK;
        // Saved before the sleep and the log call, either of which may change errno.
        const int error = errno;
        if (error == ENETDOWN)
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt * kBindPauseStepMs));
        if (error != ENETDOWN || attempt == kBindAttempts) {
            OSALogMessage(OSA_LOG_ERROR, "bind failed: error=%d", error);
            return DL_ST_BAD_ADDRESS;
        }
    }
    return DL_ST_BAD_ADDRESS;
}

// The station socket must be open and bound before the broadcast socket is tried. On failure
// nothing is closed here; open_port leaves that to dismantle.
uint32_t open_sockets(EthPort* eth) {
    uint32_t status = open_socket(eth, PLXNIC_STATION);
    if (status == DL_OK)
        status = bind_station(eth);
    if (status != DL_OK)
        return status;
    int32_t buffers = CFG_DEF_SOCKET_BUFFER_SIZE;
    CfgReadLong(CFG_DL_SOCKET_BUFFER_SIZE, &buffers, CFG_DEF_SOCKET_BUFFER_SIZE);
    PlxnicSetBuffers(eth->sockets[PLXNIC_STATION], buffers);
    status = open_socket(eth, PLXNIC_BROADCAST);
    if (status == DL_OK && bind_stream(eth->sockets[PLXNIC_BROADCAST], PLXNIC_BROADCAST) != 0) {
        OSALogMessage(OSA_LOG_ERROR, "bind failed: error=%d", errno);
        status = DL_ST_BAD_ADDRESS;
    }
    return status;
}

uint32_t read_own_address(EthPort* eth) {
    PLXNIC_ADDRESS_INFO info{};
    // The reported length is checked before it is used as the copy length into ownMac, so an
    // address longer than DL_MAX_MAC fails the open instead of being cut.
    if (PlxnicQueryAddress(eth->sockets[PLXNIC_STATION], &info) != 0 ||
        info.addressLength > DL_MAX_MAC) {
        OSALogMessage(OSA_LOG_ERROR, "NIC: %s: cannot read the address of \"%s\"",
                      eth->dlPort->Label, eth->dlPort->Nic);
        return DL_ST_SOCKET;
    }
    DL_PORT* port = eth->dlPort;
    port->ownMacLen = static_cast<uint8_t>(info.addressLength);
    std::memcpy(port->ownMac, info.address, info.addressLength);
    port->maxNpduLen = info.maxDataLength;
    port->headerRoom = 0;
    port->ownSap = DL_SAP;
    return DL_OK;
}

uint32_t make_queue(EthPort* eth) {
    try {
        // A configured queue size of 0 still gives a ring of one slot. The resize can throw, and
        // the catch turns that into a status so that open_port can undo the earlier steps.
        eth->queue.resize(eth->dlPort->xmtQueueSize > 0 ? eth->dlPort->xmtQueueSize : 1);
    } catch (...) {
        return DL_ST_NO_RESOURCES;
    }
    eth->pending = OSACreateSemaphore(0);
    return eth->pending != nullptr && eth->pending != OSA_INVALID_HANDLE ? DL_OK
                                                                         : DL_ST_NO_RESOURCES;
}

// Takes the handle by reference and resets it, so a thread that was never started, or has already
// been ended, is skipped. The wait has no limit: stop must be set before the call, or a running
// receive thread would never leave its loop.
void end_thread(OSA_HANDLE& thread) {
    if (thread == OSA_INVALID_HANDLE)
        return;
    OSAWaitForThread(thread, OSA_INFINITE);
    OSATerminateThread(thread);
    thread = OSA_INVALID_HANDLE;
}

// Runs last in the open because the threads use the sockets, queue and semaphore made before. If
// the second thread cannot be created, the first is already running and is ended by dismantle.
uint32_t start_threads(EthPort* eth) {
    eth->stop = false;
    eth->transmitThread = OSACreateThread(transmit_thread, eth);
    if (eth->transmitThread == OSA_INVALID_HANDLE)
        return DL_ST_NO_RESOURCES;
    eth->receiveThread = OSACreateThread(receive_thread, eth);
    return eth->receiveThread == OSA_INVALID_HANDLE ? DL_ST_NO_RESOURCES : DL_OK;
}

// Undoes whatever of the open was done.
void dismantle(EthPort* eth) {
    // The order matters: stop lets the threads finish, and both are joined before the queue,
    // sockets and semaphore they share are taken away. The receive thread waits at most kWaitMs
    // (50 ms) at a time, so it soon sees the flag.
    eth->stop = true;
    end_thread(eth->receiveThread);
    end_thread(eth->transmitThread);
    drop_queued(eth);
    for (PLXNIC_SOCKET*& s : eth->sockets) {
        PlxnicClose(s);
        s = nullptr;
    }
    // Null means the open never got as far as the semaphore, and OSA_INVALID_HANDLE that its
    // creation failed; neither may be deleted.
    if (eth->pending != nullptr && eth->pending != OSA_INVALID_HANDLE)
        OSADeleteSemaphore(eth->pending);
    delete eth;
}

} // namespace

uint32_t open_port(DL_PORT* port) {
    auto* eth = new (std::nothrow) EthPort;
    if (eth == nullptr) {
        OSALogMessage(OSA_LOG_INFO, "%s", kNotStarted);
        return DL_ST_NO_RESOURCES;
    }
    eth->dlPort = port;
    eth->entry = port->subDl;
    // Each step runs only if the one before returned DL_OK, so status keeps the first failure and
    // is what the caller gets.
    uint32_t status = open_sockets(eth);
    if (status == DL_OK)
        status = read_own_address(eth);
    if (status == DL_OK)
        status = make_queue(eth);
    if (status == DL_OK)
        status = start_threads(eth);
    if (status != DL_OK) {
        dismantle(eth);
        OSALogMessage(OSA_LOG_INFO, "%s", kNotStarted);
        return status;
    }
    // Written only after every step has succeeded, so a failed open never leaves a pointer to the
    // deleted EthPort in the port. The threads do not depend on it, as they receive eth as their
    // argument.
    std::memcpy(DlPortPrivate(port), &eth, sizeof eth);
    OSALogMessage(OSA_LOG_INFO, "%s", kStarted);
    return DL_OK;
}

uint32_t close_port(DL_PORT* port) {
    EthPort* eth = port_of(port);
    if (eth == nullptr)
        return DL_ST_REFUSED;
    // The stored pointer is cleared before the EthPort is deleted, so port_of returns null from
    // then on and a second close is answered with DL_ST_REFUSED.
    EthPort* none = nullptr;
    std::memcpy(DlPortPrivate(port), &none, sizeof none);
    dismantle(eth);
    return DL_OK;
}

} // namespace eth
