// Writing and reading the fixed part of an APDU (135-2004 20.1.2 to 20.1.9).
#include "tsm_apdu.h"

namespace {

constexpr uint8_t kFlagSegmented = 0x08;
constexpr uint8_t kFlagMoreFollows = 0x04;
constexpr uint8_t kFlagAcceptsSegments = 0x02;
// Shares its bit with kFlagAcceptsSegments; the PDU type decides which meaning applies.
constexpr uint8_t kFlagNegative = 0x02;
constexpr uint8_t kFlagServer = 0x01;
constexpr uint8_t kLastType = APDU_ABORT;

uint8_t flag(bool on, uint8_t bit) {
    return on ? bit : 0;
}

bool is_set(uint8_t octet, uint8_t bit) {
    return (octet & bit) != 0;
}

// Writes the optional sequence number and proposed window of a segment.
uint32_t put_segment(const APDU_HEAD& h, uint8_t* out) {
    // Returning 0 lets the service choice follow directly, so callers place it by the returned
    // count.
    if (!h.segmented)
        return 0;
    out[0] = h.sequence;
    out[1] = h.window;
    return 2;
}

uint32_t encode_confirmed(const APDU_HEAD& h, uint8_t* out) {
    // No type nibble is merged in because APDU_CONFIRMED_REQUEST is 0.
    out[0] = static_cast<uint8_t>(flag(h.segmented, kFlagSegmented) |
                                  flag(h.more_follows, kFlagMoreFollows) |
                                  flag(h.accepts_segments, kFlagAcceptsSegments));
    // The masks keep an oversized code out of the neighbouring bits; segments code 3 with length
    // code 5 gives 0x35.
    out[1] = static_cast<uint8_t>((h.max_segs_code & 0x07) << 4 | (h.max_apdu_code & 0x0F));
    out[2] = h.invoke_id;
    // The service choice lands at index 3, or at index 5 when the request is segmented.
    uint32_t n = 3 + put_segment(h, out + 3);
    out[n] = h.service_choice;
    return n + 1;
}

uint32_t encode_complex(const APDU_HEAD& h, uint8_t* out) {
    out[0] = static_cast<uint8_t>(APDU_COMPLEX_ACK << 4 | flag(h.segmented, kFlagSegmented) |
                                  flag(h.more_follows, kFlagMoreFollows));
    out[1] = h.invoke_id;
    uint32_t n = 2 + put_segment(h, out + 2);
    out[n] = h.service_choice;
    return n + 1;
}

// Three octets: the type with its flags, then two fields.
uint32_t encode_three(uint8_t first, uint8_t second, uint8_t third, uint8_t* out) {
    out[0] = first;
    out[1] = second;
    out[2] = third;
    return 3;
}

} // namespace

uint32_t ApduHeadLength(const APDU_HEAD& h) {
    // These lengths must agree with what ApduEncodeHead writes. ApduDecodeHead also relies on
    // them, both as its bounds check and to find fields counted from the end of the head.
    switch (h.type) {
    case APDU_CONFIRMED_REQUEST:
        return h.segmented ? 6 : 4;
    case APDU_UNCONFIRMED_REQUEST:
        return 2;
    case APDU_COMPLEX_ACK:
        return h.segmented ? 5 : 3;
    case APDU_SEGMENT_ACK:
        return 4;
    default:
        return 3;
    }
}

uint32_t ApduEncodeHead(const APDU_HEAD& h, uint8_t out[kApduMaxHead]) {
    const uint8_t type = static_cast<uint8_t>(h.type << 4);
    switch (h.type) {
    case APDU_CONFIRMED_REQUEST:
        return encode_confirmed(h, out);
    case APDU_UNCONFIRMED_REQUEST:
        out[0] = type;
        out[1] = h.service_choice;
        return 2;
    case APDU_COMPLEX_ACK:
        return encode_complex(h, out);
    case APDU_SEGMENT_ACK: {
        uint8_t first = type | flag(h.negative, kFlagNegative) | flag(h.server, kFlagServer);
        uint32_t n = encode_three(first, h.invoke_id, h.sequence, out);
        out[n] = h.window;
        return n + 1;
    }
    case APDU_REJECT:
        return encode_three(type, h.invoke_id, h.reason, out);
    case APDU_ABORT:
        return encode_three(type | flag(h.server, kFlagServer), h.invoke_id, h.reason, out);
    default: // SimpleACK, Error
        return encode_three(type, h.invoke_id, h.service_choice, out);
    }
}

ApduDecode ApduDecodeHead(const uint8_t* apdu, uint32_t length, APDU_HEAD* h) {
    // Two octets are the shortest head, that of an Unconfirmed-Request. Shorter input returns
    // before *h is touched.
    if (length < 2)
        return ApduDecode::TooShort;
    *h = APDU_HEAD{};
    const uint8_t first = apdu[0];
    // Stored before the range check, so that after BadType the caller can still report the value:
    // a first octet of 0x90 leaves type 9.
    h->type = static_cast<uint8_t>(first >> 4);
    if (h->type > kLastType)
        return ApduDecode::BadType;
    const bool request = h->type == APDU_CONFIRMED_REQUEST;
    // These flags have to be read before ApduHeadLength is called, since segmented adds two octets
    // to the head of both types.
    if (request || h->type == APDU_COMPLEX_ACK) {
        h->segmented = is_set(first, kFlagSegmented);
        h->more_follows = is_set(first, kFlagMoreFollows);
    }
    const uint32_t head = ApduHeadLength(*h);
    // Past this check every index used below lies inside the head, so no further length tests are
    // needed.
    if (length < head)
        return ApduDecode::TooShort;
    if (request) {
        h->accepts_segments = is_set(first, kFlagAcceptsSegments);
        h->max_segs_code = static_cast<uint8_t>(apdu[1] >> 4 & 0x07);
        h->max_apdu_code = static_cast<uint8_t>(apdu[1] & 0x0F);
    }
    if (h->type == APDU_SEGMENT_ACK) {
        h->negative = is_set(first, kFlagNegative);
        h->window = apdu[3];
        h->sequence = apdu[2];
    }
    // For the other types server keeps the false set by the reset above.
    if (h->type == APDU_SEGMENT_ACK || h->type == APDU_ABORT)
        h->server = is_set(first, kFlagServer);
    // In a Confirmed-Request octet 1 holds the two maximum codes, which moves the invoke ID to
    // octet 2.
    if (h->type != APDU_UNCONFIRMED_REQUEST)
        h->invoke_id = apdu[request ? 2 : 1];
    if (h->segmented) {
        // Counting back from the end serves both segmented types: sequence and window are octets 3
        // and 4 of a six-octet request head, and octets 2 and 3 of a five-octet ComplexACK head.
        h->sequence = apdu[head - 3];
        h->window = apdu[head - 2];
    }
    // The third octet is the reason in a Reject or Abort but the service choice in a SimpleACK or
    // Error. SegmentACK has neither, so its service_choice stays 0.
    if (h->type == APDU_REJECT || h->type == APDU_ABORT)
        h->reason = apdu[2];
    else if (h->type != APDU_SEGMENT_ACK)
        h->service_choice = apdu[head - 1];
    return ApduDecode::Ok;
}
