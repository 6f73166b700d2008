// The server pipe objects, the pipe signal and what their files share. A
// server pipe belongs to the one thread that polls it: every read and write
// happens there, driven by the epoll set that the pipe signal of that thread
// owns.
#pragma once

#include <atomic>

#include "osa.h"
#include "osa_pipe_frame.h"

// A wake-up for the polling thread that any thread may raise. It owns the
// epoll set of the pipes polled with it; its eventfd is in that set too.
struct OSA_PIPE_SIG {
    int event_fd;
    int epoll_fd;
    std::atomic<int32_t> raises; // since the last lowering
    OSA_PIPE_SIG* older;         // signal created before this one, or null
    // The poll consumed the wake-up of the raises not yet lowered, so the
    // lowering need not read the eventfd again.
    std::atomic<bool> drained{false};
};

// Common head of a listener (kind 1) and a connection (kind 2).
struct OSA_SRV_PIPE {
    uint32_t kind;
    uint16_t flags;       // OSA_PIPE_EV_* as the poll reports them
    int fd;               // non-blocking socket
    OSA_PIPE_SIG* poller; // signal whose epoll set holds fd, or null before the first poll
    uint32_t interest;    // epoll events registered; 0 = not in the set
    uint32_t max_frame;   // longest frame length accepted
};

namespace osa {

constexpr uint32_t kListenerKind = 1;
constexpr uint32_t kConnectionKind = 2;

struct SrvListener : OSA_SRV_PIPE {
    sockaddr_un addr; // socket file, removed on close
    int lock_fd;      // holds the name while the listener lives
};

struct SrvConnection : OSA_SRV_PIPE {
    // Receiving: the frame goes into the standard buffer, or into an exact
    // buffer once its length shows it is longer. A receive into the standard
    // buffer takes what fits, so octets of the next frames may follow the
    // current one there; they wait, unread by the caller, until the message
    // is taken.
    void* std_buf;   // kStandardData data octets, or null
    void* large_buf; // exact buffer of the current long frame, or null
    bool frame_in_large;
    uint32_t received; // octets held, counted from the current frame's length field
    // The socket may hold more: the last receive filled what it asked for,
    // or epoll reported input since (the socket is watched edge-triggered).
    bool maybe_more;
    // The client hung up: reads go on until the end of the stream, which no
    // further event would announce.
    bool hung_up;
    // Sending: a chain of pipe buffers written one frame after another.
    void* out_chain;
    uint32_t out_sent; // octets of the first frame already sent
    uint32_t out_size; // octets of the first frame, fixed when its write began
};

inline SrvListener* as_listener(OSA_SRV_PIPE* p) {
    return p != nullptr && p->kind == kListenerKind ? static_cast<SrvListener*>(p) : nullptr;
}

inline SrvConnection* as_connection(OSA_SRV_PIPE* p) {
    return p != nullptr && p->kind == kConnectionKind ? static_cast<SrvConnection*>(p) : nullptr;
}

// Brings the pipe's epoll registration in line with the I/O it waits for.
void srvpipe_update_interest(OSA_SRV_PIPE* p);
// Moves the pipe into the epoll set of the signal it is polled with.
void srvpipe_join(OSA_SRV_PIPE* p, OSA_PIPE_SIG* sig);
// Takes the pipe out of its epoll set before its socket is closed.
void srvpipe_leave(OSA_SRV_PIPE* p);

// A connection for a socket just accepted from the listener, reading at once.
SrvConnection* srvconn_create(int fd, const SrvListener& from);
// Reads and writes what the socket allows after epoll reported events.
void srvconn_progress(SrvConnection* c, uint32_t events);
BOOLEAN srvconn_close(SrvConnection* c);
BOOLEAN srvlistener_close(SrvListener* l);

} // namespace osa
