// One element of any kind, with its opening and closing tags.
#include "prs_constructed.h"
#include "prs_engine.h"

namespace {

// Checks one encoded element of any kind and moves the cursor past it, together with the tags that
// wrap it. PrsCheckElement deals with the wrapping and CheckContent dispatches on the kind, which
// is the high octet of the type. Constructed kinds call back into PrsCheckElement for their parts,
// so nested data is handled by recursion on one shared PRS_CONTEXT. PrsCheckKeyed starts this walk
// from a service choice or similar key.
uint8_t KindOf(uint16_t type) {
    return static_cast<uint8_t>(type >> 8);
}

int32_t CheckContent(PRS_CONTEXT* ctx, int32_t tag, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                     uint32_t limit, uint8_t closing, uint32_t run, bool opened) {
    if (PrsIsPrimitive(type))
        return PrsCheckPrimitiveElement(ctx, tag != PRS_APPLICATION, type, limit, run);
    // These kinds are dispatched ahead of the wrapper test below, so a context-tagged property
    // value or any-primitive is not refused there for lacking an opening tag.
    switch (KindOf(type)) {
    case PRS_ANY >> 8:
        return PrsSkipAny(ctx, closing);
    case PRS_PROPERTY_VALUE_OF >> 8:
        return PrsCheckPropertyValue(ctx, type, sub, limit, closing);
    case PRS_ANY_PRIMITIVE >> 8:
        return PrsCheckAnyPrimitive(ctx);
    default:
        break;
    }
    // A context-tagged construct is always wrapped in its opening and closing tags.
    if (tag != PRS_APPLICATION && !opened)
        return PrsFail(ctx, PRS_BAD_TAG);
    switch (KindOf(type)) {
    case PRS_SEQUENCE >> 8:
        return PrsCheckSequence(ctx, sub, closing);
    case PRS_CHOICE >> 8:
        return PrsCheckChoice(ctx, sub, closing);
    case PRS_SEQUENCE_OF >> 8:
        return PrsCheckSequenceOf(ctx, type, sub, limit, closing);
    case PRS_RAW >> 8:
        return PrsCheckRaw(ctx, closing);
    default:
        return PRS_INTERNAL;
    }
}

} // namespace

int32_t PrsCheckElement(PRS_CONTEXT* ctx, int32_t tag, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                        uint32_t limit, uint8_t closing, uint32_t run) {
    const bool opened =
        tag != PRS_APPLICATION && ctx->remaining > 0 && PrsIsOpeningTag(ctx->data[0]);
    if (opened) {
        // A primitive is never wrapped, and a wrapped element needs at least its opening and
        // closing octets.
        if (PrsIsPrimitive(type) || ctx->remaining < 2)
            return PrsFail(ctx, PRS_BAD_TAG);
        if (ctx->depth >= PRS_MAX_DEPTH)
            return PrsFail(ctx, PRS_OUT_OF_RANGE);
        // Setting the lowest bit turns an opening tag into its closing tag, 0x3E into 0x3F. It
        // replaces the outer closing tag while the content is checked.
        closing = ctx->data[0] | 0x01;
        PrsAdvance(ctx, 1);
    } else if (KindOf(type) == PRS_ANY >> 8) {
        return PrsFail(ctx, PRS_BAD_TAG); // any content must be wrapped
    }
    ctx->depth += opened ? 1 : 0;
    const int32_t result = CheckContent(ctx, tag, type, sub, limit, closing, run, opened);
    ctx->depth -= opened ? 1 : 0;
    if (result != 0 || !opened)
        return result;
    // Content routines stop in front of the closing tag. Octets left between the last known entry
    // and that tag therefore fail here.
    if (ctx->remaining == 0 || ctx->data[0] != closing)
        return PrsFail(ctx, PRS_BAD_TAG);
    PrsAdvance(ctx, 1);
    return 0;
}

int32_t PrsCheckKeyed(PRS_CONTEXT* ctx, uint32_t key, const PRS_KEYED_TABLE* table,
                      uint8_t closing) {
    for (uint32_t i = 0; i < table->count; ++i) {
        const PRS_SERVICE_DESC& entry = table->entries[i];
        if (entry.key == key)
            return PrsCheckElement(ctx, PRS_APPLICATION, entry.type, entry.sub, entry.limit,
                                   closing, PRS_SINGLE);
    }
    return table->fallback(ctx);
}
