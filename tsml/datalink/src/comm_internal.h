// The record of one open comm port and what the comm layer's files share.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <termios.h>

#include "comm_port.h"
#include "dl_line_mode.h"
#include "osa.h"

namespace comm {

constexpr uint32_t kRingSize = 1024;
constexpr uint32_t kWriteSize = 1024;
constexpr uint32_t kRingCleanup = 512;
constexpr uint32_t kRingGapMs = 7000; // a ring later than this starts the count again
constexpr uint32_t kTextMax = 256;

struct Port {
    int fd = -1;
    int wakeFd = -1; // eventfd that wakes the monitoring thread
    std::string device;
    // Set from the parameters at each dial or answer while the monitoring
    // thread reads them.
    std::atomic<bool> direct = true;
    std::atomic<int32_t> ringsToAnswer = -1; // `rings` - 1; -1 never answer
    termios saved{};

    std::string params;
    std::string dialPrefix;
    std::string initString; // with its carriage return; empty for none
    std::string hangString; // with its carriage return

    // Read side: the ring, the carrier and the flags waits look at, under
    // readLock; readCv is notified on every change.
    std::mutex readLock;
    std::condition_variable readCv;
    uint8_t ring[kRingSize];
    uint32_t ringStart = 0;
    uint32_t ringCount = 0;
    std::atomic<bool> carrier{false}; // written under readLock, read anywhere
    std::atomic<bool> cancelled{false};
    // Modem dialogues under way (dialling, hanging up): their answers are
    // not data, so CommRead waits while there is one.
    uint32_t dialogues = 0;

    std::recursive_mutex writeLock;
    uint8_t writeBuf[kWriteSize];
    uint32_t writeCount = 0;

    // Ring detection, on the monitoring thread.
    uint32_t ringCounter = 0;
    uint32_t lastRing = 0;
    uint32_t ringMatch = 0;

    OSA_HANDLE thread = OSA_INVALID_HANDLE;
    std::atomic<bool> stop{false};
};

// Marks a modem dialogue for as long as it lives.
class Dialogue {
public:
    explicit Dialogue(Port& port);
    ~Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

private:
    Port& port_;
};

uint32_t now_ms();
// Waits `ms` unless the port is cancelled first; FALSE when cancelled.
bool pause(Port& port, uint32_t ms);
// Takes no lock: writers call it under the write lock.
bool connected(Port& port);

// Reads the parameter line into the port and configures the tty; keeps the
// previous settings in `saved` when `keep`.
bool init_port(Port& port, bool keep);
// Empties the ring and the write buffer and the tty's queues; both locks.
void discard(Port& port);
// Writes octets to the tty, waiting for room for at most 500 ms.
bool write_all(Port& port, const uint8_t* data, uint32_t size);

bool start_monitor(Port& port);
void stop_monitor(Port& port);

} // namespace comm

struct COMM_PORT : comm::Port {};
