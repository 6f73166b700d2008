// Routines of the constructed kinds; each is handed the closing-tag octet
// that ends its content (0 when it runs to the end of the data).
#pragma once

#include "prs_types.h"

int32_t PrsCheckSequence(PRS_CONTEXT* ctx, const PRS_ELEMENT_TABLE* table, uint8_t closing);
int32_t PrsCheckChoice(PRS_CONTEXT* ctx, const PRS_ELEMENT_TABLE* table, uint8_t closing);
int32_t PrsCheckSequenceOf(PRS_CONTEXT* ctx, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                           uint32_t limit, uint8_t closing);
int32_t PrsCheckPropertyValue(PRS_CONTEXT* ctx, uint16_t type, const PRS_ELEMENT_TABLE* sub,
                              uint32_t limit, uint8_t closing);
int32_t PrsCheckRaw(PRS_CONTEXT* ctx, uint8_t closing);
