// Pipe buffers and the frames they carry, shared by the server and client
// pipes. On the socket a frame is a u32 little-endian length followed by that
// many octets. A pipe buffer keeps its data-size word right before its data, so
// the word and the data together are the frame: it is sent from and received
// into the buffer in place.
#pragma once

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/un.h>

namespace osa {

struct PipeBufHeader {
    uint32_t alloc_size; // data octets allocated, fixed for the buffer's life
    uint32_t reserved;   // keeps next on its natural alignment
    void* next;          // data address of the next buffer of a chain, or null
    uint32_t reserved2;
    uint32_t data_size; // also the frame's length field
};
static_assert(offsetof(PipeBufHeader, data_size) + sizeof(uint32_t) == sizeof(PipeBufHeader),
              "the data-size word must sit immediately before the data");
static_assert(sizeof(PipeBufHeader) % alignof(void*) == 0, "data must stay pointer-aligned");
// The data-size word goes on the socket as it is stored.
static_assert(std::endian::native == std::endian::little, "frames are little-endian");

constexpr uint32_t kFrameHeader = sizeof(uint32_t);
// The receive buffer every pipe keeps for the common, short message.
constexpr uint32_t kStandardData = 492;
// The longest frame length a pipe accepts unless its owner sets less.
constexpr uint32_t kMaxFrameData = 0x7FFFFFFB;
// The largest pipe buffer that can be allocated.
constexpr uint32_t kMaxPipeBufData = 0x7FFFFFF2;

inline PipeBufHeader* pipebuf_header(void* data) {
    return static_cast<PipeBufHeader*>(data) - 1;
}

// The frame of a buffer: its length field followed by its data.
inline uint8_t* pipebuf_frame(void* data) {
    return static_cast<uint8_t*>(data) - kFrameHeader;
}

// Octets of a frame the buffer can hold, counted from its length field.
inline uint32_t pipebuf_capacity(void* data) {
    return pipebuf_header(data)->alloc_size + kFrameHeader;
}

// A buffer whose data size lies within its allocation can be sent as it is.
inline bool pipebuf_sendable(void* data) {
    const PipeBufHeader* h = pipebuf_header(data);
    return h->data_size <= h->alloc_size;
}

// The socket address of a pipe name: "\\.\pipe\NAME" or a bare NAME is the
// socket NAME in the run directory. False (errno EINVAL) for a remote pipe, a
// name that would leave the run directory or one too long for a socket.
bool pipe_socket_address(const char* name, sockaddr_un& addr);

// The system's invalid-parameter error, returning the export's failure value.
template <typename T> T invalid_argument(T result) {
    errno = EINVAL;
    return result;
}

} // namespace osa
