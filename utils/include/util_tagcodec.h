/* The tag codec: BACnet tags and the primitive values that
 * follow them, in the encoding of clause 20 of ANSI/ASHRAE 135, written
 * through a writer object and read through a reader cursor.
 *
 * Tag word (u16), used by both directions: tag number in bits 4 to 15, class
 * in bit 3 (0 application, 1 context), bits 0 to 2 zero except for booleans
 * (the value) and opening (6) and closing (7) tags. */
#ifndef UTIL_TAGCODEC_H
#define UTIL_TAGCODEC_H

#include "plxtypes.h"

PLX_BEGIN_C

/* Tag words of the application tags this codec writes itself. */
#define IO_TAG_NULL 0x00u
#define IO_TAG_BOOLEAN 0x10u
#define IO_TAG_UNSIGNED 0x20u
#define IO_TAG_SIGNED 0x30u
#define IO_TAG_OCTET_STRING 0x60u
#define IO_TAG_CHARACTER_STRING 0x70u
#define IO_TAG_BIT_STRING 0x80u
#define IO_TAG_ENUMERATED 0x90u
/* The class bit and the opening/closing marks in bits 0 to 2. */
#define IO_TAG_CONTEXT 0x08u
#define IO_TAG_OPENING 0x06u
#define IO_TAG_CLOSING 0x07u
/* Tag word of context tag n, and of its opening and closing forms. */
#define IO_CONTEXT_TAG(n) ((uint16_t)(((uint16_t)(n) << 4) | IO_TAG_CONTEXT))
#define IO_OPENING_TAG(n) ((uint16_t)(IO_CONTEXT_TAG(n) | IO_TAG_OPENING))
#define IO_CLOSING_TAG(n) ((uint16_t)(IO_CONTEXT_TAG(n) | IO_TAG_CLOSING))

typedef struct IO_WRITER IO_WRITER;

/* Appends count octets to whatever the writer stands for; FALSE when they do
 * not fit (nothing of them is then taken). Called on the encoding caller's
 * thread, octet by octet; the octets belong to the caller and are only read
 * during the call; the function must not call back into the codec with the
 * same writer. */
typedef BOOLEAN (*IO_WRITE_FUNC)(IO_WRITER* writer, const uint8_t* octets, uint32_t count);

/* The writer: its first field is the write function; an owner puts this record
 * first in a record of its own and keeps the rest there. */
struct IO_WRITER {
    IO_WRITE_FUNC write;
};

/* The reader cursor: the next octet and the octets still available. */
typedef struct IO_READER {
    const uint8_t* next;
    uint32_t avail;
} IO_READER;

/* Writers: each returns FALSE at the first refusal of the writer; octets
 * already written stay written. */
PLX_EXPORT BOOLEAN IoPutTag(IO_WRITER* writer, uint16_t tag, uint32_t length);
PLX_EXPORT BOOLEAN IoPutAnyInteger(IO_WRITER* writer, uint32_t n, const void* value, uint16_t tag,
                                   BOOLEAN is_signed);
PLX_EXPORT BOOLEAN IoPutAsciiStr(IO_WRITER* writer, uint32_t length, const char* chars);
PLX_EXPORT BOOLEAN IoPutOctetStr(IO_WRITER* writer, uint32_t length, const uint8_t* octets);
PLX_EXPORT BOOLEAN IoPutBitStr(IO_WRITER* writer, uint32_t count, uint8_t unused_bits,
                               const uint8_t* bits);

/* Readers: on any failure the cursor is where it was before the call and the
 * results are untouched. Strings are returned as pointers into the input. */
PLX_EXPORT BOOLEAN IoGetTag(IO_READER* reader, uint16_t* tag, uint32_t* length);
PLX_EXPORT BOOLEAN IoGetBoolean(IO_READER* reader, uint8_t* value);
PLX_EXPORT BOOLEAN IoGetAnyInteger(IO_READER* reader, uint32_t n, void* value, uint16_t tag,
                                   BOOLEAN is_signed);
PLX_EXPORT BOOLEAN IoGetAsciiStr(IO_READER* reader, uint32_t* length, const char** chars);
PLX_EXPORT BOOLEAN IoGetOctetStr(IO_READER* reader, uint32_t* length, const uint8_t** octets);
PLX_EXPORT BOOLEAN IoGetBitStr(IO_READER* reader, uint32_t* count, uint8_t* unused_bits,
                               const uint8_t** bits);
PLX_EXPORT BOOLEAN IoGetRejectOrAbortReason(IO_READER* reader, uint8_t* reason);

PLX_END_C

#endif
