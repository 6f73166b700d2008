// The common wait limit: milliseconds on the monotonic clock, where the
// largest i32 means "no limit".
#include "osa.h"
#include "osa_internal.h"

namespace osa {

bool wait_deadline(int32_t ms, std::chrono::steady_clock::time_point& deadline) {
    if (ms == OSA_INFINITE || ms < 0)
        return false;
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return true;
}

} // namespace osa
