// The server pipe's record and the slot operations its two files share.
#pragma once

#include <atomic>
#include <chrono>
#include <vector>

#include "osa.h"
#include "srv_pipe.h"

namespace srvpipe {

constexpr uint32_t kMagicOpen = 0x331DE447;
constexpr uint32_t kMagicClosed = 0x32A12A23;
constexpr uint32_t kMagicFreed = 0x352B0A01;

enum Traffic : uint32_t {
    kOctetsWritten = 0,
    kOctetsRead = 1,
    kBuffersWritten = 2,
    kBuffersRead = 3,
    kWrites = 4,
    kReads = 5,
};

struct Slot {
    uint32_t state = SLOT_FREE;
    OSA_SRV_PIPE* conn = nullptr;
    void* unread = nullptr; // read and not yet delivered (the disconnect message too)
    // Messages waiting while a write runs: the slot reads nothing new until
    // they are written.
    void* queue = nullptr;
    uint32_t queued_octets = 0;
    uint32_t queued_buffers = 0;
    bool writing = false;
    uint32_t in_flight_octets = 0; // of the chain the running write has
    uint32_t in_flight_buffers = 0;
    uint32_t traffic[kSlotTrafficCounters] = {};
    std::chrono::steady_clock::time_point accepted{}; // when the connection came
    int32_t peer_process = -1;                        // the client's process, -1 unknown
};

} // namespace srvpipe

struct SRV_PIPE {
    std::atomic<uint32_t> magic{srvpipe::kMagicOpen};
    uint32_t count = 0;      // slots
    uint32_t scan = 0;       // where the next search for an event starts
    uint32_t high_water = 0; // one more than the highest slot in use
    OSA_SRV_PIPE* listener = nullptr;
    OSA_PIPE_SIG* sig = nullptr;
    std::vector<OSA_POLL_ENTRY> poll; // [0] the listener, [1 + i] slot i
    std::vector<srvpipe::Slot> slots;
    SRV_PIPE_COUNTERS counters{};
    SRV_PIPE_REGISTERED registered = nullptr;
};

namespace srvpipe {

inline bool is_open(const SRV_PIPE* p) {
    return p != nullptr && p->magic.load() == kMagicOpen;
}

// Gives a freshly accepted connection of the process the first free slot;
// false when all are taken.
bool occupy_slot(SRV_PIPE* p, OSA_SRV_PIPE* conn, int32_t process);
// Closes the connection and forgets everything of the slot.
void free_slot(SRV_PIPE* p, uint32_t index);
// Hands a chain to the connection, or queues it behind the running write.
void write_chain(SRV_PIPE* p, uint32_t index, void* chain);
// The connection failed under the service's own hands (counted as an error).
void fail_slot(SRV_PIPE* p, uint32_t index);

} // namespace srvpipe
