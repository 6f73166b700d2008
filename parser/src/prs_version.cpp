// The API version pair of the application, the checker's only state.
#include <atomic>

#include "prs_tables.h"

namespace {

std::atomic<uint16_t> versionPair{0};

constexpr uint16_t Pair(uint8_t major, uint8_t minor) {
    return static_cast<uint16_t>(major << 8 | minor);
}

} // namespace

void ParserInit(BYTE major, BYTE minor) {
    versionPair.store(Pair(major, minor), std::memory_order_relaxed);
}

bool PrsLegacyVersion() {
    return versionPair.load(std::memory_order_relaxed) == Pair(3, 0);
}
