// Batches of received datagrams (see bip_batch.h).
#include "bip_batch.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace bip {

// Receives datagrams in batches whose size follows the load. take_messages gets empty messages and
// points one recvmmsg header at each, read fills them and frees the unused ones, and more_waiting
// tells whether another round is worthwhile. They work in that order, because each relies on the
// counts and the full mark the one before left.
uint32_t Batch::take_messages(SubDlEntry* entry, DL_PORT* port) {
    taken_ = 0;
    while (taken_ < size_) {
        DL_MSG* msg = entry->AllocMsg(entry, 0);
        if (msg == nullptr)
            break;
        msg->port = port;
        messages_[taken_] = msg;
        parts_[taken_] = iovec{msg->ops->DataPtr(msg), msg->ops->DataSpace(msg)};
        // The kernel overwrites the name and control lengths on each read, so every header is
        // built afresh.
        headers_[taken_] = mmsghdr{};
        senders_[taken_] = sockaddr_in{};
        msghdr& h = headers_[taken_].msg_hdr;
        h.msg_name = &senders_[taken_];
        h.msg_namelen = sizeof senders_[taken_];
        h.msg_iov = &parts_[taken_];
        h.msg_iovlen = 1;
        h.msg_control = controls_[taken_];
        h.msg_controllen = sizeof controls_[taken_];
        ++taken_;
    }
    return taken_;
}

int Batch::read(int fd) {
    // MSG_TRUNC makes each length the datagram's own, beyond the room.
    const int got = recvmmsg(fd, headers_, taken_, MSG_TRUNC | MSG_DONTWAIT, nullptr);
    read_ = got > 0 ? got : 0;
    if (got < 0) {
        // Freeing the messages may change errno, so it is kept and put back for the caller.
        const int error = errno;
        free_from(0);
        full_ = false;
        errno = error;
        return error == EAGAIN || error == EWOULDBLOCK || error == EINTR ? 0 : -1;
    }
    const auto read = static_cast<uint32_t>(got);
    full_ = read == taken_;
    // With 8 taken and 3 read the next batch takes 3; the floor of 1 keeps a later batch from
    // asking for none.
    if (!full_)
        size_ = read > 0 ? read : 1;
    free_from(read);
    return got;
}

bool Batch::more_waiting(int fd) {
    if (!full_)
        return false;
    // The size of the next datagram: 0 when none waits.
    int next = 0;
    // Only a batch of one pays for this query; a larger full batch is taken as a sign that more
    // waits.
    if (taken_ == 1 && (ioctl(fd, FIONREAD, &next) != 0 || next == 0))
        return false;
    size_ = size_ * 2 < kMost ? size_ * 2 : kMost;
    return true;
}

bool Batch::socket_drops(uint32_t* count) const {
    if (read_ == 0)
        return false;
    // The last datagram carries the newest count. The copied header still points at the control
    // octets in controls_.
    msghdr last = headers_[read_ - 1].msg_hdr;
    for (cmsghdr* c = CMSG_FIRSTHDR(&last); c != nullptr; c = CMSG_NXTHDR(&last, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL &&
            c->cmsg_len >= CMSG_LEN(sizeof(uint32_t))) {
            std::memcpy(count, CMSG_DATA(c), sizeof *count);
            return true;
        }
    return false;
}

void Batch::free_from(uint32_t first) {
    for (uint32_t i = first; i < taken_; ++i)
        messages_[i]->ops->Free(messages_[i], 0);
    taken_ = first;
}

} // namespace bip
