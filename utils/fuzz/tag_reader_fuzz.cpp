// Fuzz target of the tag codec's readers, which take the values of management
// blocks (the answers of remote devices among them) and of service requests.
// The first eight octets choose a reader each; they run one after another
// over the rest. A reader that fails leaves the cursor and its results as
// they were; one that succeeds moves the cursor forward inside the input,
// and every string it returns lies inside the input too.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "util_tagcodec.h"

namespace {

constexpr size_t kProgram = 8;
constexpr uint32_t kReaders = 8;
constexpr uint8_t kUntouched = 0xA5;

void require(bool holds) {
    if (!holds)
        std::abort();
}

struct Input {
    const uint8_t* begin;
    const uint8_t* end;
    bool holds(const uint8_t* at, uint32_t length) const {
        return at >= begin && at <= end && length <= static_cast<size_t>(end - at);
    }
};

// Results of every reader, filled with a mark before each call.
struct Results {
    uint16_t tag;
    uint32_t length;
    uint8_t octet;
    uint8_t integer[4];
    const char* chars;
    const uint8_t* octets;
    void mark() { std::memset(static_cast<void*>(this), kUntouched, sizeof *this); }
    bool marked() const {
        Results m;
        m.mark();
        return std::memcmp(this, &m, sizeof m) == 0;
    }
};

bool run_reader(uint32_t which, IO_READER* r, Results& out, const Input& in) {
    switch (which) {
    case 0:
        return IoGetTag(r, &out.tag, &out.length);
    case 1:
        return IoGetBoolean(r, &out.octet);
    case 2:
        return IoGetAnyInteger(r, 4, out.integer, IO_TAG_UNSIGNED, FALSE);
    case 3:
        return IoGetAnyInteger(r, 2, out.integer, IO_CONTEXT_TAG(1), TRUE);
    case 4:
        if (!IoGetAsciiStr(r, &out.length, &out.chars))
            return false;
        require(in.holds(reinterpret_cast<const uint8_t*>(out.chars), out.length));
        return true;
    case 5:
        if (!IoGetOctetStr(r, &out.length, &out.octets))
            return false;
        require(in.holds(out.octets, out.length));
        return true;
    case 6:
        if (!IoGetBitStr(r, &out.length, &out.octet, &out.octets))
            return false;
        require(in.holds(out.octets, out.length));
        return true;
    default:
        return IoGetRejectOrAbortReason(r, &out.octet);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kProgram || size > 0xFFFF)
        return 0;
    const auto length = static_cast<uint32_t>(size - kProgram);
    std::unique_ptr<uint8_t[]> block(new uint8_t[length == 0 ? 1 : length]);
    std::memcpy(block.get(), data + kProgram, length);
    const Input in{block.get(), block.get() + length};
    IO_READER r{block.get(), length};
    for (size_t step = 0; step < kProgram; ++step) {
        const IO_READER before = r;
        Results out;
        out.mark();
        if (run_reader(data[step] % kReaders, &r, out, in)) {
            require(r.next > before.next && r.next + r.avail == in.end);
        } else {
            require(r.next == before.next && r.avail == before.avail && out.marked());
        }
    }
    return 0;
}
