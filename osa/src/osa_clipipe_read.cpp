// Reading frames from the client pipe's byte stream. One receive may bring part
// of a frame or several frames: what lies beyond the frame returned stays held
// for the next call.
#include <algorithm>
#include <cstring>

#include <sys/socket.h>

#include "osa_clipipe.h"
#include "osa_internal.h"

using osa::kFrameHeader;
using osa::pipebuf_frame;

namespace {

// Receives at most `room` octets behind the held ones. False when the receive
// fails or the server has gone (EPIPE): the pipe is broken.
bool receive(OSA_CLI_PIPE* p, void* buf, uint32_t room) {
    for (;;) {
        ssize_t n = recv(p->fd, pipebuf_frame(buf) + p->held, room, 0);
        if (n > 0) {
            p->held += static_cast<uint32_t>(n);
            return true;
        }
        if (n == 0)
            errno = EPIPE;
        else if (errno == EINTR)
            continue;
        return false;
    }
}

bool take_current(OSA_CLI_PIPE* p) {
    if (p->current != nullptr)
        return true;
    p->held = 0;
    p->current = p->spare.exchange(nullptr);
    if (p->current == nullptr)
        p->current = OSAAllocPipeBuf(p->std_size);
    return p->current != nullptr;
}

// The held octets are the whole frame: the current buffer is the message.
void* hand_over_current(OSA_CLI_PIPE* p) {
    void* message = p->current;
    p->current = nullptr;
    p->held = 0;
    return message;
}

// More than the frame is held: the frame is copied out and the rest kept.
void* split_off(OSA_CLI_PIPE* p, uint32_t length) {
    void* message = OSAAllocPipeBuf(std::max(length, p->min_alloc));
    if (message == nullptr)
        return nullptr;
    uint32_t frame = length + kFrameHeader;
    uint8_t* held = pipebuf_frame(p->current);
    std::memcpy(pipebuf_frame(message), held, frame);
    std::memmove(held, held + frame, p->held - frame);
    p->held -= frame;
    return message;
}

// Less than the frame is held: it is completed in a buffer of its own, each
// receive asking for the rest of it and the length field of the next frame.
// Octets of that next frame go back to the previous buffer, which stays
// current. A failed receive keeps the partial frame current.
void* complete_in_own_buffer(OSA_CLI_PIPE* p, uint32_t length) {
    uint32_t frame = length + kFrameHeader;
    void* message = OSAAllocPipeBuf(frame);
    if (message == nullptr)
        return nullptr;
    void* previous = p->current;
    std::memcpy(pipebuf_frame(message), pipebuf_frame(previous), p->held);
    p->current = message;
    while (p->held < frame) {
        if (!receive(p, message, frame + kFrameHeader - p->held)) {
            osa::clipipe_release(p, previous);
            return nullptr;
        }
    }
    uint32_t extra = p->held - frame;
    std::memcpy(pipebuf_frame(previous), pipebuf_frame(message) + frame, extra);
    p->current = previous;
    p->held = extra;
    return message;
}

void* read_frame(OSA_CLI_PIPE* p) {
    if (!take_current(p))
        return nullptr;
    while (p->held < kFrameHeader) {
        if (!receive(p, p->current, osa::pipebuf_capacity(p->current) - p->held))
            return nullptr;
    }
    uint32_t length = OSAGetDataSize(p->current);
    if (length > p->max_frame) {
        errno = EMSGSIZE;
        return nullptr;
    }
    uint32_t frame = length + kFrameHeader;
    if (p->held == frame)
        return hand_over_current(p);
    if (p->held > frame)
        return split_off(p, length);
    return complete_in_own_buffer(p, length);
}

} // namespace

// The caller owns the buffer returned; its data size is the message length.
extern "C" PLX_EXPORT void* OSACliPipeRead(OSA_CLI_PIPE* p) {
    if (p == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    std::lock_guard lock(p->read_lock);
    return read_frame(p);
}
