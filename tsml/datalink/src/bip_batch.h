// Reading the datagrams waiting on a B/IP socket in batches: new received
// messages are taken for a batch, one recvmmsg fills them, and the messages
// left over go back to the pool. The batch doubles while batches come back
// full and more waits, and shrinks to what came otherwise, so that a request
// at a time costs one message and one call (taking messages that go back
// unused costs the worker contention on the queue's lock), and a burst is
// drained many datagrams a call.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "dl_subdl.h"

namespace bip {

class Batch {
public:
    static constexpr uint32_t kMost = 64;

    // Takes up to the present size of new messages for the port; the count
    // taken, 0 when none is free.
    uint32_t take_messages(SubDlEntry* entry, DL_PORT* port);
    // Reads the waiting datagrams into the messages taken; the count read
    // (messages 0 to count - 1 then belong to the caller, the rest are
    // freed), or -1 with errno set, every message freed. Nothing waiting
    // reads 0.
    int read(int fd);
    // True when the last read filled every message taken and more datagrams
    // wait on the socket; the next batch is then twice the size.
    bool more_waiting(int fd);

    DL_MSG* message(int i) const { return messages_[i]; }
    const sockaddr_in& sender(int i) const { return senders_[i]; }
    // The datagram's length, which exceeds the message's room when it was
    // cut short.
    uint32_t length(int i) const { return headers_[i].msg_len; }
    // How many datagrams the kernel had dropped at the socket when the last
    // datagram read was queued (a count since the socket was opened); false
    // when it had dropped none.
    bool socket_drops(uint32_t* count) const;

private:
    void free_from(uint32_t first);

    DL_MSG* messages_[kMost] = {};
    mmsghdr headers_[kMost] = {};
    iovec parts_[kMost] = {};
    sockaddr_in senders_[kMost] = {};
    // Room for the drop count the kernel attaches to a datagram.
    alignas(cmsghdr) uint8_t controls_[kMost][CMSG_SPACE(sizeof(uint32_t))] = {};
    int read_ = 0;
    uint32_t size_ = 1;
    uint32_t taken_ = 0;
    bool full_ = false;
};

} // namespace bip
