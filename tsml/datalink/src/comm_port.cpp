// A comm port's life: opening and closing the tty, the octet reads from the
// ring and the buffered writes.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include "comm_internal.h"

namespace comm {

// Opens a tty as an exclusively locked, non-blocking port and moves octets through it both ways.
// Received octets wait in a ring under readLock, where CommRead takes them while no Dialogue is
// alive. Outgoing octets collect under writeLock until the buffer fills or CommFlush is called,
// and write_all sends them. CommClosePort deletes the port, so every other user must have left it
// first. Times are steady-clock milliseconds cut to 32 bits, which wrap after about 49.7 days, so
// they are compared by subtraction.
uint32_t now_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// True means the full time passed, false that the port was cancelled, before or during the wait.
bool pause(Port& port, uint32_t ms) {
    std::unique_lock lock(port.readLock);
    return !port.readCv.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&port] { return port.cancelled.load(); });
}

// While the count is above zero CommRead hands out no octets, so modem replies stay in the ring
// for the dialogue's owner.
Dialogue::Dialogue(Port& port) : port_(port) {
    std::lock_guard lock(port_.readLock);
    ++port_.dialogues;
}

Dialogue::~Dialogue() {
    {
        std::lock_guard lock(port_.readLock);
        --port_.dialogues;
    }
    // A reader may have been held back by the count alone, with octets already in the ring, so it
    // has to be woken here without waiting for new input.
    port_.readCv.notify_all();
}

bool connected(Port& port) {
    return port.direct || port.carrier;
}

void discard(Port& port) {
    // Both locks are held so that no reader or writer sees half-reset counters; readLock is taken
    // before writeLock, and code needing both must keep that order.
    std::lock_guard read(port.readLock);
    std::lock_guard write(port.writeLock);
    port.ringStart = port.ringCount = 0;
    port.writeCount = 0;
    tcflush(port.fd, TCIOFLUSH);
}

bool write_all(Port& port, const uint8_t* data, uint32_t size) {
    const uint32_t deadline = now_ms() + 500;
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = write(port.fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
            continue;
        }
        // The signed difference survives the clock's wrap: started at 4294967040, the deadline
        // wraps to 244, and at 4294967280 the result is still 260 ms left.
        const int32_t left = static_cast<int32_t>(deadline - now_ms());
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || left <= 0) {
            OSALogMessage(OSA_LOG_ERROR, "comm: @%d: error writing", 20);
            return false;
        }
        // The descriptor is non-blocking, so a full output queue gives EAGAIN; poll sleeps until
        // there is room or the remaining time is over, and the loop then tries again.
        pollfd p{port.fd, POLLOUT, 0};
        poll(&p, 1, left);
    }
    return true;
}

namespace {

bool flush_locked(Port& port) {
    const bool ok = write_all(port, port.writeBuf, port.writeCount);
    // The count is cleared after a failure too, dropping the unsent octets; otherwise the next
    // CommWrite would store past the end of a full buffer.
    port.writeCount = 0;
    return ok;
}

void close_device(Port& port) {
    if (port.wakeFd >= 0)
        close(port.wakeFd);
    if (port.fd >= 0)
        close(port.fd);
}

// A modem is hung up once it is open; only a failed first hang-up makes the
// layer send the init string, twice at most.
bool prepare_modem(Port& port) {
    if (DropLine(&static_cast<COMM_PORT&>(port)) == 0)
        return true;
    const uint8_t cr = '\r';
    write_all(port, &cr, 1);
    // The result is ignored, so a cancelled port goes straight on to the second hang-up.
    pause(port, 500);
    if (DropLine(&static_cast<COMM_PORT&>(port)) != 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommCreatePort: failed to hangup twice", 21);
        return false;
    }
    if (port.initString.empty())
        return true;
    static const char* const ok[] = {"OK"};
    static const uint32_t okLen[] = {2};
    for (int attempt = 0; attempt < 2; ++attempt) {
        CommSendString(&static_cast<COMM_PORT&>(port), port.initString.c_str());
        // Index 0 is the single string "OK"; a timeout gives -1 and leads to the second attempt,
        // so a silent modem costs about 3 seconds here.
        if (CommAwaitStrings(&static_cast<COMM_PORT&>(port), ok, okLen, 1, 1500, nullptr, 0) == 0)
            return true;
    }
    OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommCreatePort: failed to init modem twice", 22);
    return false;
}

} // namespace
} // namespace comm

using namespace comm;

BOOLEAN CommInitComm() {
    return TRUE;
}

void CommExitComm() {}

// Builds the port in stages, and each failure undoes just the stages before it. Once the
// monitoring thread runs, undoing is left to CommClosePort, which stops the thread before the port
// is deleted.
COMM_PORT* CommCreatePort(const char* device, const char* params) {
    auto* port = new (std::nothrow) COMM_PORT;
    if (port == nullptr) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: could not allocate buffer for COMM_PORT structure",
                      1);
        return nullptr;
    }
    port->device = device != nullptr ? device : "";
    port->params = params != nullptr ? params : "";
    // O_NONBLOCK keeps open from waiting for a carrier and lets write_all hold its deadline;
    // O_NOCTTY keeps the tty from becoming the process's controlling terminal.
    port->fd = open(port->device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The lock is advisory and is tried without waiting, so a port already locked through another
    // open fails at once; closing the descriptor releases it.
    if (port->fd < 0 || !isatty(port->fd) || flock(port->fd, LOCK_EX | LOCK_NB) != 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: could not create physical port", 2);
        close_device(*port);
        delete port;
        return nullptr;
    }
    if (!init_port(*port, true)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: failed to init Comm", 3);
        close_device(*port);
        delete port;
        return nullptr;
    }
    // Backdated so that the gap since the last ring already exceeds kRingGapMs when the monitor
    // starts.
    port->lastRing = now_ms() - (kRingGapMs + 1);
    port->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (port->wakeFd < 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: could not create hWakeUpEvent", 4);
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: failed to create events", 5);
        tcsetattr(port->fd, TCSANOW, &port->saved);
        close_device(*port);
        delete port;
        return nullptr;
    }
    if (!start_monitor(*port)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: failed to create monitoring thread", 6);
        tcsetattr(port->fd, TCSANOW, &port->saved);
        close_device(*port);
        delete port;
        return nullptr;
    }
    if (!port->direct && !prepare_modem(*port)) {
        CommClosePort(port);
        return nullptr;
    }
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: port created", 7);
    std::srand(now_ms());
    return port;
}

void CommCancel(COMM_PORT* port) {
    if (port == nullptr)
        return;
    {
        // Setting the flag under readLock closes the gap between a waiter's check and its sleep,
        // in which the notification would be lost. The flag stays set, so later waits end at once
        // too.
        std::lock_guard lock(port->readLock);
        port->cancelled = true;
    }
    port->readCv.notify_all();
}

void CommClosePort(COMM_PORT* port) {
    if (port == nullptr)
        return;
    // Whoever waited on the port has gone; the modem is hung up all the same.
    port->cancelled = false;
    // The hang-up comes before stop_monitor because the monitoring thread is what brings the
    // modem's replies into the ring.
    if (!port->direct)
        DropLine(port);
    stop_monitor(*port);
    tcsetattr(port->fd, TCSANOW, &port->saved);
    close_device(*port);
    delete port;
}

BOOLEAN CommConnected(COMM_PORT* port) {
    return port != nullptr && connected(*port) ? TRUE : FALSE;
}

// Cancellation wins over waiting octets. On a modem without carrier, octets in the ring are held
// back and the call times out with COMM_READ_NOTHING.
uint32_t CommRead(COMM_PORT* port, uint8_t* octet, uint32_t ms) {
    std::unique_lock lock(port->readLock);
    const bool ready = port->readCv.wait_for(lock, std::chrono::milliseconds(ms), [port] {
        return port->cancelled ||
               ((port->direct || port->carrier) && port->dialogues == 0 && port->ringCount > 0);
    });
    if (port->cancelled)
        return COMM_READ_FAILED;
    if (!ready)
        return COMM_READ_NOTHING;
    *octet = port->ring[port->ringStart];
    port->ringStart = (port->ringStart + 1) % kRingSize;
    --port->ringCount;
    // True just when this read took the ring from full to one free place; at other fill levels the
    // monitor needs no wake-up.
    if (port->ringCount == kRingSize - 1)
        eventfd_write(port->wakeFd, 1); // the monitor may read again
    return COMM_READ_OK;
}

BOOLEAN CommWrite(COMM_PORT* port, uint8_t octet) {
    std::lock_guard lock(port->writeLock);
    if (!connected(*port)) {
        OSALogMessage(OSA_LOG_WARNING,
                      "comm: @%d: attempt to write while CD is 0; physical connection dropped "
                      "but the upper-DL did'n learn it yet?",
                      30);
        return FALSE;
    }
    // There is always room here: the call that fills the buffer also flushes it, which resets the
    // count to zero. If that flush fails, the whole buffer is lost, not just this octet.
    port->writeBuf[port->writeCount++] = octet;
    if (port->writeCount < kWriteSize)
        return TRUE;
    if (!flush_locked(*port)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: CommWrite: port busy", 31);
        return FALSE;
    }
    return TRUE;
}

BOOLEAN CommFlush(COMM_PORT* port) {
    std::lock_guard lock(port->writeLock);
    if (!connected(*port)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: Attempt to flush when CD is 0", 32);
        // Octets meant for the lost call are dropped, or they would be sent at the start of the
        // next one.
        port->writeCount = 0;
        return FALSE;
    }
    if (!flush_locked(*port)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: error flushing", 33);
        return FALSE;
    }
    return TRUE;
}

int32_t CommSendString(COMM_PORT* port, const char* text) {
    // The lock keeps the text from landing inside a flush. Carrier is not checked, since modem
    // commands are sent before a call exists, and octets still in the write buffer are overtaken.
    std::lock_guard lock(port->writeLock);
    const auto* octets = reinterpret_cast<const uint8_t*>(text);
    return write_all(*port, octets, static_cast<uint32_t>(std::strlen(text))) ? 0 : -1;
}
