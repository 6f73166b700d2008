// Sequences, choices, lists, array values and raw octets.
#include "prs_constructed.h"

#include "prs_engine.h"

namespace {

bool ContextTagMatches(uint8_t octet, int32_t tag) {
    return (octet & 0x08) != 0 && static_cast<int32_t>(octet >> 4) == tag;
}

// An optional application-tagged entry is tried: when it fails, the check
// goes on from where it stood before, as if the entry were absent, and
// nothing of the attempt is reported.
void TryOptional(PRS_CONTEXT* ctx, const PRS_ELEMENT_DESC& entry, uint8_t closing) {
    const PRS_CONTEXT before = *ctx;
    ctx->area = nullptr;
    if (PrsCheckElement(ctx, entry.tag, entry.type, entry.sub, entry.limit, closing, PRS_SINGLE) !=
        0) {
        *ctx = before;
        return;
    }
    ctx->area = before.area;
}

bool AlternativeMatches(const PRS_ELEMENT_DESC& alternative, uint8_t octet) {
    if (alternative.tag != PRS_APPLICATION)
        return (octet & 0xF8) == static_cast<uint32_t>(alternative.tag * 16 + 8);
    return !PrsIsPrimitive(alternative.type) || (octet & 0xF8) == (alternative.type >> 8);
}

// Elements of one kind one after another, up to the end of the data or the
// closing tag that wraps them. Each element may set the context's object
// type for its own content; the next starts from the type of the list.
int32_t CheckRun(PRS_CONTEXT* ctx, uint16_t elementType, const PRS_ELEMENT_TABLE* sub,
                 uint32_t limit, uint8_t closing) {
    const uint32_t objectType = ctx->objectType;
    for (uint32_t count = 0;; ++count) {
        if (ctx->remaining == 0)
            return closing != 0 ? PrsFail(ctx, PRS_BAD_TAG) : 0;
        if (closing != 0 && ctx->data[0] == closing)
            return 0;
        if (count == PRS_MAX_RUN)
            return PrsFail(ctx, PRS_OUT_OF_RANGE);
        const uint32_t run = count == 0 ? PRS_RUN_FIRST : PRS_RUN_NEXT;
        const int32_t result =
            PrsCheckElement(ctx, PRS_APPLICATION, elementType, sub, limit, closing, run);
        ctx->objectType = objectType;
        if (result != 0)
            return result;
    }
}

} // namespace

int32_t PrsCheckSequence(PRS_CONTEXT* ctx, const PRS_ELEMENT_TABLE* table, uint8_t closing) {
    if (table == nullptr)
        return PRS_INTERNAL;
    for (uint32_t i = 0; i < table->count; ++i) {
        const PRS_ELEMENT_DESC& entry = table->entries[i];
        const bool matches =
            ctx->remaining > 0 && !PrsIsClosingTag(ctx->data[0]) &&
            (entry.tag == PRS_APPLICATION || ContextTagMatches(ctx->data[0], entry.tag));
        if (!matches) {
            if (!entry.optional)
                return PrsFail(ctx, PRS_MISSING);
            if (entry.type == PRS_ARRAY_INDEX)
                ctx->arrayIndex = -1;
            continue;
        }
        if (entry.optional && entry.tag == PRS_APPLICATION) {
            TryOptional(ctx, entry, closing);
            continue;
        }
        if (int32_t result = PrsCheckElement(ctx, entry.tag, entry.type, entry.sub, entry.limit,
                                             closing, PRS_SINGLE))
            return result;
    }
    return 0;
}

int32_t PrsCheckChoice(PRS_CONTEXT* ctx, const PRS_ELEMENT_TABLE* table, uint8_t closing) {
    if (table == nullptr)
        return PRS_INTERNAL;
    if (ctx->remaining == 0 || PrsIsClosingTag(ctx->data[0]))
        return PrsFail(ctx, PRS_WRONG_TYPE);
    for (uint32_t i = 0; i < table->count; ++i) {
        const PRS_ELEMENT_DESC& alternative = table->entries[i];
        if (AlternativeMatches(alternative, ctx->data[0]))
            return PrsCheckElement(ctx, alternative.tag, alternative.type, alternative.sub,
                                   alternative.limit, closing, PRS_SINGLE);
    }
    return PrsFail(ctx, PRS_WRONG_TYPE);
}

int32_t PrsCheckSequenceOf(PRS_CONTEXT* ctx, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                           uint32_t limit, uint8_t closing) {
    return CheckRun(ctx, PrsElementType(type), sub, limit, closing);
}

// The context's array index selects the form: 0 the array's size, n one
// element, -1 the whole array.
int32_t PrsCheckPropertyValue(PRS_CONTEXT* ctx, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                              uint32_t limit, uint8_t closing) {
    const uint32_t objectType = ctx->objectType;
    int32_t result;
    if (ctx->arrayIndex == 0)
        result =
            PrsCheckElement(ctx, PRS_APPLICATION, PRS_UNSIGNED, nullptr, 0, closing, PRS_SINGLE);
    else if (ctx->arrayIndex > 0)
        result = PrsCheckElement(ctx, PRS_APPLICATION, PrsElementType(type), sub, limit, closing,
                                 PRS_SINGLE);
    else
        result = CheckRun(ctx, PrsElementType(type), sub, limit, closing);
    ctx->objectType = objectType;
    return result;
}

int32_t PrsCheckRaw(PRS_CONTEXT* ctx, uint8_t closing) {
    if (ctx->remaining == 0 || ctx->data[ctx->remaining - 1] != closing)
        return PrsFail(ctx, PRS_BAD_TAG);
    PrsAdvance(ctx, ctx->remaining - 1);
    return 0;
}
