// Reading and writing the NPDU header. Every field is checked against the
// octets received before it is read; an address longer than 7 octets is kept
// in its first 7 octets (its length octet says how many to skip).
#include "npdu_codec.h"

#include <cstring>

namespace nl {
namespace {

// A cursor that refuses to read past the end of the octets received.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
    bool u8(uint8_t* v) {
        if (size_ - pos_ < 1)
            return false;
        *v = data_[pos_++];
        return true;
    }
    bool u16(uint16_t* v) {
        if (size_ - pos_ < 2)
            return false;
        *v = get_u16(data_ + pos_);
        pos_ += 2;
        return true;
    }
    bool address(NpduAddress* a) {
        if (!u16(&a->net) || !u8(&a->len) || size_ - pos_ < a->len)
            return false;
        std::memcpy(a->mac, data_ + pos_, a->kept());
        pos_ += a->len;
        return true;
    }
    uint32_t pos() const { return pos_; }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t pos_ = 0;
};

uint32_t address_size(const NpduAddress& a) {
    return 3u + a.len;
}

uint8_t* put_address(uint8_t* p, const NpduAddress& a) {
    put_u16(p, a.net);
    p[2] = a.len;
    // Lengths above 7 cannot be held; only the kept octets exist to write.
    std::memcpy(p + 3, a.mac, a.kept());
    return p + 3 + a.kept();
}

} // namespace

NpduParse parse_npdu(const uint8_t* data, uint32_t size, NpduHeader* out) {
    *out = NpduHeader{};
    Reader r(data, size);
    uint8_t version = 0;
    if (!r.u8(&version) || !r.u8(&out->control))
        return NpduParse::Short;
    out->has_dnet = (out->control & kCtrlDnet) != 0;
    out->has_snet = (out->control & kCtrlSnet) != 0;
    if (out->has_dnet && !r.address(&out->dest))
        return NpduParse::Short;
    if (out->has_snet && !r.address(&out->source))
        return NpduParse::Short;
    if (out->has_dnet) {
        out->hop_offset = r.pos();
        if (!r.u8(&out->hop_count))
            return NpduParse::Short;
    }
    if (out->net_message()) {
        if (!r.u8(&out->msg_type))
            return NpduParse::Short;
        if (out->msg_type >= kFirstVendorMessage && !r.u16(&out->vendor))
            return NpduParse::Short;
    }
    out->length = r.pos();
    return version == kNpduVersion ? NpduParse::Ok : NpduParse::BadVersion;
}

uint32_t npdu_header_size(const NpduBuild& b) {
    uint32_t n = 2;
    if (b.dest != nullptr)
        n += address_size(*b.dest) + 1;
    if (b.source != nullptr)
        n += address_size(*b.source);
    if (b.net_message)
        n += b.msg_type >= kFirstVendorMessage ? 3 : 1;
    return n;
}

uint32_t write_npdu_header(const NpduBuild& b, uint8_t* out, uint32_t cap) {
    NpduBuild kept = b;
    NpduAddress dest;
    NpduAddress source;
    // Writers only ever hold up to 7 MAC octets; the length octet follows that.
    if (b.dest != nullptr) {
        dest = *b.dest;
        dest.len = dest.kept();
        kept.dest = &dest;
    }
    if (b.source != nullptr) {
        source = *b.source;
        source.len = source.kept();
        kept.source = &source;
    }
    const uint32_t size = npdu_header_size(kept);
    if (cap < size)
        return 0;
    uint8_t* p = out;
    *p++ = kNpduVersion;
    uint8_t control = static_cast<uint8_t>(b.priority & kCtrlPriority);
    if (b.net_message)
        control |= kCtrlNetMessage;
    if (kept.dest != nullptr)
        control |= kCtrlDnet;
    if (kept.source != nullptr)
        control |= kCtrlSnet;
    if (b.expecting_reply)
        control |= kCtrlExpectingReply;
    *p++ = control;
    if (kept.dest != nullptr)
        p = put_address(p, dest);
    if (kept.source != nullptr)
        p = put_address(p, source);
    if (kept.dest != nullptr)
        *p++ = b.hop_count;
    if (b.net_message) {
        *p++ = b.msg_type;
        if (b.msg_type >= kFirstVendorMessage) {
            put_u16(p, b.vendor);
            p += 2;
        }
    }
    return size;
}

} // namespace nl
