// Connections of a server pipe. They read a frame with as few receives as
// the socket allows: one receive takes what fits into the standard buffer,
// and what it brings of the next frames is kept there until the message is
// taken, so the caller still sees one message at a time. They write a chain of
// pipe buffers one frame after another. All of it runs on the polling thread,
// whenever epoll says the socket is ready.
#include <cstring>
#include <new>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "osa_internal.h"
#include "osa_srvpipe.h"

using osa::kFrameHeader;
using osa::pipebuf_frame;
using osa::pipebuf_header;
using osa::SrvConnection;

namespace {

constexpr uint16_t kStopped = OSA_PIPE_EV_READY | OSA_PIPE_EV_BROKEN;

void mark_broken(SrvConnection* c) {
    c->flags |= OSA_PIPE_EV_BROKEN;
}

// Readies the connection for its next frame in the standard buffer.
void start_read(SrvConnection* c) {
    c->received = 0;
    c->frame_in_large = false;
    if (c->std_buf == nullptr)
        c->std_buf = OSAAllocPipeBuf(osa::kStandardData);
    if (c->std_buf == nullptr)
        mark_broken(c);
}

// A frame longer than the standard buffer goes into a buffer of exactly its
// length, with what the standard buffer holds of it (never more than the
// frame, which is longer than that buffer).
bool move_to_large(SrvConnection* c, uint32_t length) {
    c->large_buf = OSAAllocPipeBuf(length);
    if (c->large_buf == nullptr)
        return false;
    std::memcpy(pipebuf_frame(c->large_buf), pipebuf_frame(c->std_buf), c->received);
    c->frame_in_large = true;
    return true;
}

void* current_buffer(const SrvConnection* c) {
    return c->frame_in_large ? c->large_buf : c->std_buf;
}

// Octets of the current frame from its length field; 0 while the length
// field is incomplete.
uint32_t frame_size(const SrvConnection* c) {
    if (c->received < kFrameHeader)
        return 0;
    return pipebuf_header(current_buffer(c))->data_size + kFrameHeader;
}

// Where the next receive goes and how many octets it may take: the rest of
// the standard buffer, or the rest of a long frame. 0 when the frame is
// complete (the message is ready) or refused (the connection is broken): a
// length above the bound is refused before anything is allocated for it.
uint32_t next_read(SrvConnection* c, uint8_t*& at) {
    uint32_t frame = frame_size(c);
    if (frame != 0) {
        uint32_t length = frame - kFrameHeader;
        if (length > c->max_frame) {
            mark_broken(c);
            return 0;
        }
        if (length > osa::kStandardData && !c->frame_in_large && !move_to_large(c, length)) {
            mark_broken(c);
            return 0;
        }
        if (c->received >= frame) {
            c->flags |= OSA_PIPE_EV_READY;
            return 0;
        }
    }
    at = pipebuf_frame(current_buffer(c)) + c->received;
    return c->frame_in_large ? frame - c->received
                             : osa::pipebuf_capacity(c->std_buf) - c->received;
}

void pump_reads(SrvConnection* c) {
    while ((c->flags & kStopped) == 0) {
        uint8_t* at;
        uint32_t room = next_read(c, at);
        if (room == 0 || !c->maybe_more)
            return;
        ssize_t n = recv(c->fd, at, room, MSG_DONTWAIT);
        if (n > 0) {
            c->received += static_cast<uint32_t>(n);
            c->maybe_more = static_cast<uint32_t>(n) == room || c->hung_up;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            c->maybe_more = false;
            return;
        } else {
            mark_broken(c); // end of stream: the client is gone
        }
    }
}

// The message is taken: what the standard buffer held beyond it starts the
// next frame.
void read_next(SrvConnection* c, void* taken, uint32_t frame, bool was_large) {
    uint32_t beyond = was_large ? 0 : c->received - frame;
    start_read(c);
    if (beyond != 0 && c->std_buf != nullptr) {
        std::memcpy(pipebuf_frame(c->std_buf), pipebuf_frame(taken) + frame, beyond);
        c->received = beyond;
    }
    pump_reads(c);
}

void write_failed(SrvConnection* c) {
    OSAFreePipeBuf(c->out_chain);
    c->out_chain = nullptr;
    mark_broken(c);
}

// Fixes the size of the frame about to be written; a data size beyond the
// buffer's allocation is never sent.
bool begin_frame(SrvConnection* c) {
    if (!osa::pipebuf_sendable(c->out_chain))
        return false;
    c->out_size = pipebuf_header(c->out_chain)->data_size + kFrameHeader;
    return true;
}

void pop_frame(SrvConnection* c) {
    void* done = c->out_chain;
    c->out_chain = OSASetNextPipeBuffer(done, nullptr);
    OSAFreePipeBuf(done);
    c->out_sent = 0;
}

void pump_writes(SrvConnection* c) {
    while (c->out_chain != nullptr && (c->flags & OSA_PIPE_EV_BROKEN) == 0) {
        if (c->out_sent == 0 && !begin_frame(c))
            return write_failed(c);
        ssize_t n = send(c->fd, pipebuf_frame(c->out_chain) + c->out_sent,
                         c->out_size - c->out_sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            c->out_sent += static_cast<uint32_t>(n);
            if (c->out_sent == c->out_size)
                pop_frame(c);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else {
            return write_failed(c);
        }
    }
    if (c->out_chain == nullptr)
        c->flags |= OSA_PIPE_EV_IDLE;
}

void append(SrvConnection* c, void* buf) {
    void* tail = c->out_chain;
    for (void* next; (next = OSAGetNextPipeBuffer(tail)) != nullptr;)
        tail = next;
    OSASetNextPipeBuffer(tail, buf);
}

} // namespace

namespace osa {

SrvConnection* srvconn_create(int fd, const SrvListener& from) {
    auto* c = new (std::nothrow)
        SrvConnection{{kConnectionKind, OSA_PIPE_EV_IDLE, fd, nullptr, 0, from.max_frame},
                      nullptr,
                      nullptr,
                      false,
                      0,
                      true,
                      false,
                      nullptr,
                      0,
                      0};
    if (c == nullptr)
        return nullptr;
    start_read(c);
    srvpipe_join(c, from.poller);
    return c;
}

void srvconn_progress(SrvConnection* c, uint32_t events) {
    // Reads first: what a client sent before it went away is still taken.
    if ((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0)
        c->hung_up = true;
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        c->maybe_more = true;
        pump_reads(c);
    }
    if ((events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0)
        pump_writes(c);
    srvpipe_update_interest(c);
}

BOOLEAN srvconn_close(SrvConnection* c) {
    srvpipe_leave(c);
    close(c->fd);
    OSAFreePipeBuf(c->std_buf);
    OSAFreePipeBuf(c->large_buf);
    OSAFreePipeBuf(c->out_chain);
    c->kind = 0;
    delete c;
    count(OSA_STAT_SERVER_PIPES, -1);
    return TRUE;
}

} // namespace osa

// Hands over the ready message; the caller owns the buffer, whose data size is
// the message length. The next frame is read from the next poll on.
extern "C" PLX_EXPORT void* OSASrvPipeRead(OSA_SRV_PIPE* conn) {
    SrvConnection* c = osa::as_connection(conn);
    if (c == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    if ((c->flags & OSA_PIPE_EV_READY) == 0)
        return nullptr;
    const bool was_large = c->frame_in_large;
    void*& slot = was_large ? c->large_buf : c->std_buf;
    void* message = slot;
    slot = nullptr;
    c->flags &= ~OSA_PIPE_EV_READY;
    read_next(c, message, OSAGetDataSize(message) + kFrameHeader, was_large);
    osa::srvpipe_update_interest(c);
    return message;
}

// The buffers belong to the connection from here on, whatever becomes of them.
extern "C" PLX_EXPORT BOOLEAN OSASrvPipeWrite(OSA_SRV_PIPE* conn, void* buf) {
    SrvConnection* c = osa::as_connection(conn);
    if (c == nullptr || buf == nullptr)
        return osa::invalid_argument<BOOLEAN>(FALSE);
    if ((c->flags & OSA_PIPE_EV_BROKEN) != 0) {
        OSAFreePipeBuf(buf);
        return TRUE;
    }
    if (c->out_chain != nullptr) {
        append(c, buf);
        return TRUE;
    }
    c->out_chain = buf;
    c->out_sent = 0;
    c->flags &= ~OSA_PIPE_EV_IDLE;
    pump_writes(c);
    osa::srvpipe_update_interest(c);
    return TRUE;
}
