// Message buffers of the link: a pipe buffer with room for the message head
// in front of the data.
#include "link_ops.h"

extern "C" PLX_EXPORT BOOLEAN TlBufferAlloc(uint32_t capacity, TL_BUFFER* buf) {
    if (buf == nullptr || capacity > UINT32_MAX - apil::kHeadSize)
        return FALSE;
    void* pipe_buf = OSAAllocPipeBuf(apil::kHeadSize + capacity);
    if (pipe_buf == nullptr)
        return FALSE;
    buf->pipe_buf = pipe_buf;
    buf->data = static_cast<uint8_t*>(pipe_buf) + apil::kHeadSize;
    buf->length = 0;
    buf->capacity = capacity;
    return TRUE;
}

extern "C" PLX_EXPORT void TlBufferFree(TL_BUFFER* buf) {
    if (buf == nullptr)
        return;
    OSAFreePipeBuf(buf->pipe_buf);
    TlBufferInit(buf);
}

extern "C" PLX_EXPORT void TlBufferInit(TL_BUFFER* buf) {
    if (buf != nullptr)
        *buf = TL_BUFFER{};
}
