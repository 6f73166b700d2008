// The private heap. Every block carries a header that links it into the list
// of live blocks: the counters stay exact, a block that did not come from here
// is refused, and the last OSAClose can release whatever is still allocated.
#include <cstdlib>
#include <mutex>

#include "osa.h"
#include "osa_internal.h"

namespace {

constexpr uint32_t kLiveMagic = 0x4F534148;  // block in use
constexpr uint32_t kFreedMagic = 0x66726565; // block given back

struct alignas(16) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    uint32_t size;
    uint32_t magic;
};

std::mutex g_heap_lock;
BlockHeader* g_blocks = nullptr;

void link_block(BlockHeader* h) {
    h->prev = nullptr;
    h->next = g_blocks;
    if (g_blocks != nullptr)
        g_blocks->prev = h;
    g_blocks = h;
}

void unlink_block(BlockHeader* h) {
    if (h->prev != nullptr)
        h->prev->next = h->next;
    else
        g_blocks = h->next;
    if (h->next != nullptr)
        h->next->prev = h->prev;
}

} // namespace

namespace osa {

void heap_destroy() {
    std::lock_guard lock(g_heap_lock);
    while (g_blocks != nullptr) {
        BlockHeader* h = g_blocks;
        g_blocks = h->next;
        h->magic = kFreedMagic;
        std::free(h);
    }
}

} // namespace osa

extern "C" PLX_EXPORT void* OSAAlloc(uint32_t size) {
    if (size == 0)
        size = 1;
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (h == nullptr)
        return nullptr;
    h->size = size;
    h->magic = kLiveMagic;
    {
        std::lock_guard lock(g_heap_lock);
        link_block(h);
    }
    osa::count(OSA_STAT_HEAP_BLOCKS, 1);
    osa::count(OSA_STAT_HEAP_OCTETS, static_cast<int32_t>(size));
    return h + 1;
}

extern "C" PLX_EXPORT BOOLEAN OSAFree(void* block) {
    if (block == nullptr)
        return FALSE;
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    uint32_t size;
    {
        std::lock_guard lock(g_heap_lock);
        if (h->magic != kLiveMagic)
            return FALSE;
        h->magic = kFreedMagic;
        size = h->size;
        unlink_block(h);
    }
    std::free(h);
    osa::count(OSA_STAT_HEAP_BLOCKS, -1);
    osa::count(OSA_STAT_HEAP_OCTETS, -static_cast<int32_t>(size));
    return TRUE;
}
