// Pipe buffers: blocks of the private heap with a small header, handled by the
// address of their data and counted in resource counters 0 and 1.
#include "osa.h"
#include "osa_internal.h"
#include "osa_pipe_frame.h"

using osa::pipebuf_header;
using osa::PipeBufHeader;

// Allocates, links, sizes and frees pipe buffers, whose callers hold the address of the data while
// the header sits just before it. Allocation sets the capacity once, starting with data size 0 and
// no successor. The next links form chains, and freeing takes back from both counters what
// allocation added.
extern "C" PLX_EXPORT void* OSAAllocPipeBuf(uint32_t size) {
    if (size > osa::kMaxPipeBufData) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* h = static_cast<PipeBufHeader*>(OSAAlloc(sizeof(PipeBufHeader) + size));
    if (h == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    *h = PipeBufHeader{size, 0, nullptr, 0, 0};
    osa::count(OSA_STAT_PIPE_BUFFERS, 1);
    // The bound checked above, 0x7FFFFFF2, keeps this cast from turning negative.
    osa::count(OSA_STAT_PIPE_OCTETS, static_cast<int32_t>(size));
    return h + 1;
}

// Frees the whole chain from buf on; to free one buffer, detach it first with
// OSASetNextPipeBuffer(buf, nullptr). Null is an empty chain.
extern "C" PLX_EXPORT uint32_t OSAFreePipeBuf(void* buf) {
    while (buf != nullptr) {
        PipeBufHeader* h = pipebuf_header(buf);
        // The link must be read before OSAFree releases the header holding it.
        buf = h->next;
        osa::count(OSA_STAT_PIPE_BUFFERS, -1);
        osa::count(OSA_STAT_PIPE_OCTETS, -static_cast<int32_t>(h->alloc_size));
        OSAFree(h);
    }
    return 0;
}

extern "C" PLX_EXPORT void* OSAGetNextPipeBuffer(void* buf) {
    if (buf == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    return pipebuf_header(buf)->next;
}

extern "C" PLX_EXPORT void* OSASetNextPipeBuffer(void* buf, void* next) {
    if (buf == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    void* previous = pipebuf_header(buf)->next;
    pipebuf_header(buf)->next = next;
    return previous;
}

extern "C" PLX_EXPORT uint32_t OSAGetDataSize(void* buf) {
    if (buf == nullptr)
        return osa::invalid_argument<uint32_t>(0);
    return pipebuf_header(buf)->data_size;
}

// Stores the size without comparing it with the allocation; pipebuf_sendable does that before a
// frame is written.
extern "C" PLX_EXPORT void OSASetDataSize(void* buf, uint32_t size) {
    if (buf == nullptr) {
        errno = EINVAL;
        return;
    }
    pipebuf_header(buf)->data_size = size;
}

extern "C" PLX_EXPORT uint32_t OSAGetAllocSize(void* buf) {
    if (buf == nullptr)
        return osa::invalid_argument<uint32_t>(0);
    return pipebuf_header(buf)->alloc_size;
}
