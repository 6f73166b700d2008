// Writing management blocks into link buffers that grow as values are added.
#include <cstring>
#include <functional>

#include "ioreq.h"

namespace ioctl {
namespace {

constexpr uint64_t kGrowthStep = 2048;

bool grow(TL_BUFFER& b, uint32_t needed) {
    // Rounds up to the next step, always leaving room to spare: 2000 + 100 gives 4096, and exactly
    // 2048 also gives 4096. The 64-bit sum cannot wrap before the limit check.
    const uint64_t capacity =
        (uint64_t{b.length} + needed) / kGrowthStep * kGrowthStep + kGrowthStep;
    TL_BUFFER bigger;
    if (capacity > UINT32_MAX || !TlBufferAlloc(static_cast<uint32_t>(capacity), &bigger))
        return false;
    if (b.length != 0)
        std::memcpy(bigger.data, b.data, b.length);
    bigger.length = b.length;
    TlBufferFree(&b);
    b = bigger;
    return true;
}

BOOLEAN append(IO_WRITER* io, const uint8_t* octets, uint32_t count) {
    // The cast relies on io being the first member of BufferWriter.
    TL_BUFFER& b = *reinterpret_cast<BufferWriter*>(io)->buffer;
    // Subtracting keeps the test from overflowing, given that length never exceeds capacity.
    if (count > b.capacity - b.length && !grow(b, count))
        return FALSE;
    std::memcpy(b.data + b.length, octets, count);
    b.length += count;
    return TRUE;
}

} // namespace

BufferWriter writer_of(TL_BUFFER& buffer) {
    return BufferWriter{{append}, &buffer};
}

bool put_value(TL_BUFFER& buffer, const std::function<BOOLEAN(IO_WRITER*)>& put) {
    // Only the length is restored on failure; a buffer that has grown keeps its new size.
    const uint32_t before = buffer.length;
    BufferWriter w = writer_of(buffer);
    if (put(&w.io))
        return true;
    // Nothing of a value that did not fit whole stays in the block.
    buffer.length = before;
    return false;
}

// The three parts are one value to put_value, so a failure at the opening tag also removes the
// vendor and service numbers.
bool put_block_head(TL_BUFFER& buffer) {
    const uint32_t vendor = own_vendor_id();
    const uint32_t service = TSML_IOCTL_SERVICE_NUMBER;
    return put_value(buffer, [&](IO_WRITER* w) {
        return IoPutAnyInteger(w, sizeof vendor, &vendor, IO_CONTEXT_TAG(0), FALSE) &&
               IoPutAnyInteger(w, sizeof service, &service, IO_CONTEXT_TAG(1), FALSE) &&
               IoPutTag(w, IO_OPENING_TAG(2), 0);
    });
}

bool put_closing(TL_BUFFER& buffer) {
    return put_value(buffer, [](IO_WRITER* w) { return IoPutTag(w, IO_CLOSING_TAG(2), 0); });
}

} // namespace ioctl
