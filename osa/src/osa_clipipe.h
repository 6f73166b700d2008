// The client pipe object, shared by its connect, write and read files.
#pragma once

#include <atomic>
#include <mutex>

#include "osa.h"
#include "osa_pipe_frame.h"

// A blocking client end of the pipe. One thread reads at a time and one writes
// at a time; a reader and a writer may run together.
struct OSA_CLI_PIPE {
    int fd;
    std::mutex read_lock;
    std::mutex write_lock;
    // Receive state, under read_lock: the socket is a byte stream, so octets
    // beyond the frame returned stay in the current buffer for the next call.
    void* current;            // buffer being filled, or null
    uint32_t held;            // octets in it, counted from its length field
    std::atomic<void*> spare; // one standard buffer kept for reuse, or null
    uint32_t min_alloc;
    uint32_t std_size;
    uint32_t max_frame;
};

namespace osa {

// Keeps a finished standard buffer as the spare when there is none; frees
// anything else.
void clipipe_release(OSA_CLI_PIPE* p, void* buf);

} // namespace osa
