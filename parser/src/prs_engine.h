// The engine that walks encoded octets along the descriptor tables.
#pragma once

#include "prs_types.h"

// Writes the reject reason or the error that the failure kind means in the
// context's mode and returns the matching negative result.
int32_t PrsFail(PRS_CONTEXT* ctx, uint32_t kind);

// Writes a reject reason without a failure kind (too-many-arguments).
int32_t PrsReject(PRS_CONTEXT* ctx, uint8_t reason);

// Checks one element at the cursor and moves the cursor past it. closing is
// the closing-tag octet of the enclosing construct (0 when there is none).
int32_t PrsCheckElement(PRS_CONTEXT* ctx, int32_t tag, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                        uint32_t limit, uint8_t closing, uint32_t run);

// Checks the element that the keyed table gives for the key, or returns the
// table's fallback result when no entry has it.
int32_t PrsCheckKeyed(PRS_CONTEXT* ctx, uint32_t key, const PRS_KEYED_TABLE* table,
                      uint8_t closing);

// One application- or context-tagged primitive at the cursor.
int32_t PrsCheckPrimitiveElement(PRS_CONTEXT* ctx, bool contextTagged, uint16_t type,
                                 uint32_t limit, uint32_t run);

// Exactly one application-tagged primitive, checked by the rules of its tag.
int32_t PrsCheckAnyPrimitive(PRS_CONTEXT* ctx);

// Tagged content of any form up to the expected closing-tag octet, which is
// left at the cursor.
int32_t PrsSkipAny(PRS_CONTEXT* ctx, uint8_t closing);

// Steps the cursor over n octets the caller has checked are there.
inline void PrsAdvance(PRS_CONTEXT* ctx, uint32_t n) {
    ctx->data += n;
    ctx->remaining -= n;
}

inline bool PrsIsOpeningTag(uint8_t octet) {
    return (octet & 0x0F) == 0x0E;
}
inline bool PrsIsClosingTag(uint8_t octet) {
    return (octet & 0x0F) == 0x0F;
}
