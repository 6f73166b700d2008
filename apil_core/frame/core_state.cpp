// The one state of the core in this library.
#include "core_state.h"

#include <chrono>
#include <cstring>
#include <thread>

ApilCoreState& ApilCore() {
    // Built on the first call, so static objects elsewhere can use the state whatever their order
    // of construction.
    static ApilCoreState state;
    return state;
}

uint32_t ApilDccValueOfVersion(uint32_t value) {
    constexpr uint32_t kDisable = 1, kDisableInitiation = 2;
    constexpr uint32_t kFirstVersionWithInitiation = 0x401;
    const ApilCoreState& core = ApilCore();
    // Version 4.0 becomes 0x400, just below 0x401, so its 2 turns into 1; 4.1 keeps it.
    const uint32_t version = core.version_major * 256u + core.version_minor;
    return value == kDisableInitiation && version < kFirstVersionWithInitiation ? kDisable : value;
}

void ApilDecodeAddress(const NADDRESS& in, PELORIX_ADDRESS& out) {
    std::memset(&out, 0, sizeof out);
    DecodeNetworkAddress(&in, &out);
}

namespace {

struct ApplicationLocks {
    uint32_t start = 0;
    uint32_t depth = 0;
};
thread_local ApplicationLocks t_application_locks;

} // namespace

void ApilNoteApplicationLock() {
    const uint32_t start = ApilCore().starts.load();
    ApplicationLocks& mine = t_application_locks;
    // A count left from an earlier start is discarded, as those locks belong to a data mutex of
    // that start.
    if (mine.start != start)
        mine = {start, 0};
    ++mine.depth;
}

bool ApilDropApplicationLock() {
    ApplicationLocks& mine = t_application_locks;
    if (mine.depth == 0 || mine.start != ApilCore().starts.load())
        return false;
    --mine.depth;
    return true;
}

// There is no time limit, so a thread that itself has an ApilExportScope open must not call this:
// it would wait for its own hold.
void ApilWaitForExports() {
    while (ApilCore().exports_running.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
