// Content of any form (an abstract-syntax value) up to its closing tag: every
// tag header and length is checked, nothing is interpreted.
#include "plx_decode_unsigned.h"
#include "prs_engine.h"

namespace {

struct TagHeader {
    uint32_t number;
    uint32_t headerLength;
    uint32_t contentLength;
    bool opening;
    bool closing;
};

// Reads the extended length that follows the tag octet(s) at offset.
int32_t ReadExtendedLength(PRS_CONTEXT* ctx, TagHeader* tag) {
    const uint32_t at = tag->headerLength;
    if (ctx->remaining - at < 1)
        return PrsFail(ctx, PRS_MISSING);
    const uint8_t first = ctx->data[at];
    const uint32_t size = first < 254 ? 0 : (first == 254 ? 2 : 4);
    if (ctx->remaining - at - 1 < size)
        return PrsFail(ctx, PRS_MISSING);
    tag->headerLength = at + 1 + size;
    tag->contentLength = size == 0 ? first : ParserDecodeUnsigned(size, ctx->data + at + 1);
    return 0;
}

// The tag header at the cursor (data remains). Extended tag numbers take one
// more octet of 15 to 254.
int32_t ReadTagHeader(PRS_CONTEXT* ctx, TagHeader* tag) {
    const uint8_t octet = ctx->data[0];
    const bool contextClass = (octet & 0x08) != 0;
    const uint8_t lengthField = octet & 0x07;
    *tag = TagHeader{static_cast<uint32_t>(octet >> 4), 1, 0, false, false};
    if (tag->number == 15) {
        if (ctx->remaining < 2)
            return PrsFail(ctx, PRS_MISSING);
        if (ctx->data[1] < 15 || ctx->data[1] == 255)
            return PrsFail(ctx, PRS_BAD_TAG);
        tag->number = ctx->data[1];
        tag->headerLength = 2;
    }
    if (lengthField >= 6) {
        if (!contextClass)
            return PrsFail(ctx, PRS_BAD_TAG);
        tag->opening = lengthField == 6;
        tag->closing = lengthField == 7;
        return 0;
    }
    if (!contextClass && tag->number == 1)
        return 0; // an application Boolean holds its value in the length field
    if (lengthField == 5) {
        if (int32_t result = ReadExtendedLength(ctx, tag))
            return result;
    } else {
        tag->contentLength = lengthField;
    }
    if (tag->contentLength > ctx->remaining - tag->headerLength)
        return PrsFail(ctx, PRS_BAD_TAG);
    return 0;
}

// Skips tagged values until the closing tag numbered closingNumber, which is
// left at the cursor. Nested constructs recurse, at most PRS_MAX_DEPTH deep.
int32_t SkipRun(PRS_CONTEXT* ctx, uint32_t closingNumber) {
    for (uint32_t count = 0;; ++count) {
        if (ctx->remaining == 0)
            return PrsFail(ctx, PRS_MISSING);
        TagHeader tag{};
        if (int32_t result = ReadTagHeader(ctx, &tag))
            return result;
        if (tag.closing)
            return tag.number == closingNumber ? 0 : PrsFail(ctx, PRS_BAD_TAG);
        if (count == PRS_MAX_RUN)
            return PrsFail(ctx, PRS_OUT_OF_RANGE);
        if (!tag.opening) {
            PrsAdvance(ctx, tag.headerLength + tag.contentLength);
            continue;
        }
        if (ctx->depth >= PRS_MAX_DEPTH)
            return PrsFail(ctx, PRS_OUT_OF_RANGE);
        PrsAdvance(ctx, tag.headerLength);
        ++ctx->depth;
        const int32_t result = SkipRun(ctx, tag.number);
        --ctx->depth;
        if (result != 0)
            return result;
        PrsAdvance(ctx, tag.headerLength); // the matching closing tag
    }
}

} // namespace

int32_t PrsSkipAny(PRS_CONTEXT* ctx, uint8_t closing) {
    return SkipRun(ctx, closing >> 4);
}
