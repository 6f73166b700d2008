/* Decoding of the content octets of an Unsigned or Enumerated value, shared
 * by the checker and the API libraries. Header-only on purpose: every library
 * that includes it carries, and binds to, its own copy. */
#ifndef PLX_DECODE_UNSIGNED_H
#define PLX_DECODE_UNSIGNED_H

#include "plxtypes.h"

/* The octets read most significant first; of more than four octets only the
 * last four count. */
static inline DWORD ParserDecodeUnsigned(WORD count, const BYTE* octets) {
    DWORD value = 0;
    for (WORD i = 0; i < count; ++i)
        value = (value << 8) | octets[i];
    return value;
}

#endif
