// The monitoring thread of a comm port: reads what arrives into the ring,
// follows the carrier and the line errors, and answers incoming calls after
// the configured number of rings.
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "comm_internal.h"

namespace comm {
namespace {

// How often a modem's carrier is looked at while nothing arrives.
constexpr int kLinePollMs = 50;
constexpr char kRingText[] = "RING";

BOOLEAN tty_line_status(int fd, const char*, CommLineStatus* status) {
    int lines = 0;
    status->errors = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0)
        return FALSE;
    status->carrier = (lines & TIOCM_CAR) != 0 ? 1 : 0;
    return TRUE;
}

std::atomic<COMM_LINE_STATUS_FUNC> g_lineStatus{tty_line_status};

void log_errors(uint32_t errors) {
    static const struct {
        uint32_t flag;
        const char* text;
    } names[] = {{COMM_CE_BREAK, "comm: @%d: CE_BREAK"},
                 {COMM_CE_FRAME, "comm: @%d: CE_FRAME"},
                 {COMM_CE_OVERRUN, "comm: @%d: CE_OVERRUN"},
                 {COMM_CE_RXOVER, "comm: @%d: CE_RXOVER"},
                 {COMM_CE_RXPARITY, "comm: @%d: CE_RXPARITY"}};
    for (const auto& n : names)
        if ((errors & n.flag) != 0)
            OSALogMessage(OSA_LOG_DEBUG, n.text, 40);
}

// Reads the line status; a change of carrier on a modem is published.
uint32_t follow_line(Port& port) {
    CommLineStatus status{};
    if (!g_lineStatus.load()(port.fd, port.device.c_str(), &status)) {
        if (!port.direct)
            OSALogMessage(OSA_LOG_ERROR, "comm: @%d: GetCommModeStatus failed", 41);
        status.carrier = 0;
    }
    log_errors(status.errors);
    if (!port.direct) {
        std::lock_guard lock(port.readLock);
        if (port.carrier != (status.carrier != 0)) {
            port.carrier = status.carrier != 0;
            port.readCv.notify_all();
        }
    }
    return status.errors;
}

// Scans octets for "RING" across reads; true when one completed.
bool scan_ring(Port& port, const uint8_t* data, size_t size) {
    bool seen = false;
    for (size_t i = 0; i < size; ++i) {
        if (static_cast<char>(data[i]) == kRingText[port.ringMatch]) {
            if (++port.ringMatch == sizeof kRingText - 1) {
                port.ringMatch = 0;
                seen = true;
            }
        } else {
            port.ringMatch = static_cast<char>(data[i]) == kRingText[0] ? 1 : 0;
        }
    }
    return seen;
}

void answer_call(Port& port) {
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: Answering", 42);
    std::lock_guard read(port.readLock);
    std::lock_guard write(port.writeLock);
    port.ringStart = port.ringCount = 0;
    port.writeCount = 0;
    tcflush(port.fd, TCIFLUSH);
    const uint8_t cr = '\r';
    write_all(port, &cr, 1);
    usleep(500 * 1000); // the modem's guard time between the two commands
    static const uint8_t ata[] = {'A', 'T', 'A', '\r'};
    write_all(port, ata, sizeof ata);
    port.ringCounter = 0;
}

void count_ring(Port& port) {
    if (port.ringsToAnswer < 0)
        return;
    const uint32_t now = now_ms();
    if (now - port.lastRing > kRingGapMs)
        port.ringCounter = 0;
    port.lastRing = now;
    if (port.ringCounter == static_cast<uint32_t>(port.ringsToAnswer))
        answer_call(port);
    else
        ++port.ringCounter;
}

// Appends what the tty holds to the ring; true when a ring was seen.
bool read_available(Port& port) {
    std::unique_lock lock(port.readLock);
    const uint32_t room = kRingSize - port.ringCount;
    if (room == 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: read buffer overflow", 43);
        return false;
    }
    uint8_t chunk[kRingSize];
    const ssize_t n = read(port.fd, chunk, room);
    if (n <= 0)
        return false;
    for (ssize_t i = 0; i < n; ++i)
        port.ring[(port.ringStart + port.ringCount + i) % kRingSize] = chunk[i];
    port.ringCount += static_cast<uint32_t>(n);
    bool ring = false;
    if (!port.direct && !port.carrier) {
        ring = scan_ring(port, chunk, static_cast<size_t>(n));
        if (port.ringCount == kRingSize) {
            OSALogMessage(OSA_LOG_DEBUG, "comm: @%d: buffer cleanup", 44);
            port.ringStart = (port.ringStart + kRingCleanup) % kRingSize;
            port.ringCount -= kRingCleanup;
        }
    }
    port.readCv.notify_all();
    return ring;
}

bool ring_full(Port& port) {
    std::lock_guard lock(port.readLock);
    return port.ringCount == kRingSize;
}

void monitor(void* arg) {
    auto& port = *static_cast<Port*>(arg);
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: thread started", 45);
    bool hungUp = false;
    while (!port.stop) {
        // A full ring, or a tty whose other end is gone, is not polled for
        // input for one pause: the line status is looked at in between.
        const bool listen = !hungUp && !ring_full(port);
        pollfd fds[2] = {{port.wakeFd, POLLIN, 0}, {listen ? port.fd : -1, POLLIN, 0}};
        const int timeout = port.direct && listen ? -1 : kLinePollMs;
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
            OSALogMessage(OSA_LOG_ERROR, "comm: @%d: WMO - wrong ret val", 46);
            usleep(kLinePollMs * 1000);
        }
        eventfd_t drained;
        eventfd_read(port.wakeFd, &drained);
        const short got = fds[1].revents;
        hungUp = listen && (got & (POLLHUP | POLLERR)) != 0 && (got & POLLIN) == 0;
        if (follow_line(port) != 0)
            continue; // nothing is read while the line reports errors
        if ((got & POLLIN) != 0 && read_available(port))
            count_ring(port);
    }
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: finishing thread", 47);
}

} // namespace

bool start_monitor(Port& port) {
    follow_line(port);
    port.thread = OSACreateThread(monitor, &port);
    return port.thread != OSA_INVALID_HANDLE;
}

void stop_monitor(Port& port) {
    port.stop = true;
    eventfd_write(port.wakeFd, 1);
    OSAWaitForThread(port.thread, OSA_INFINITE);
    OSATerminateThread(port.thread);
    tcflush(port.fd, TCIOFLUSH);
}

} // namespace comm

void CommSetLineStatusSource(COMM_LINE_STATUS_FUNC source) {
    comm::g_lineStatus = source != nullptr ? source : comm::tty_line_status;
}
