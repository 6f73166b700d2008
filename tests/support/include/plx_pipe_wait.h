// Waiting on a server pipe of the system layer in tests, bounded in time.
#pragma once

#include "osa.h"

namespace plxtest {

// Polls until the pipe shows one of the wanted events: what it showed, or 0
// when nothing came within the limit.
inline uint16_t await_pipe(OSA_SRV_PIPE* pipe, OSA_PIPE_SIG* sig, uint16_t wanted, int limit_ms) {
    constexpr int32_t kSliceMs = 100;
    OSA_POLL_ENTRY entry{pipe, wanted, 0};
    for (int waited = 0; waited < limit_ms; waited += kSliceMs) {
        int32_t n = OSASrvPipePoll(&entry, 1, sig, kSliceMs);
        if (n != 0)
            return n > 0 ? entry.result : 0;
    }
    return 0;
}

} // namespace plxtest
