/* The PDU pool: one process-wide pool of fixed-size protocol data
 * units, addressed by PDU_HANDLE, reference counted, with free room in front of
 * the data for the headers of the layers and copy on write for shared PDUs.
 *
 * Locking: the pool's mutex guards the free list, the counters, the reference
 * counts and the header-locked flag. The data functions (pointers, sizes,
 * headers, the overflow flag) take no lock: the caller holds the PDU. */
#ifndef UTIL_PDU_H
#define UTIL_PDU_H

#include "plxtypes.h"

PLX_BEGIN_C

/* The byte offset of the item from the first item of the pool; meaningful only
 * in the process that created the pool. */
typedef int32_t PDU_HANDLE;
#define PDU_NO_HANDLE ((PDU_HANDLE)-1)

/* Header space -1 in PDUAlloc and PDUReAlloc: all S octets are header room. */
#define PDU_ALL_HEADER_SPACE (-1)

/* Creates the pool of count items of max_size (S) data octets each, with open
 * count 1. FALSE when a pool exists already, memory is short, or the pool would
 * not fit in one block whose offsets are PDU handles. */
PLX_EXPORT BOOLEAN PDUFirstInit(uint32_t count, uint32_t max_size);
/* One more user; FALSE when there is no pool. */
PLX_EXPORT BOOLEAN PDUOpen(void);
/* One user less; the last close frees the pool. */
PLX_EXPORT BOOLEAN PDUClose(void);

/* A PDU with reference count 1 and no data; -1 when the pool is empty (or the
 * header space is neither -1 nor 0 to S). */
PLX_EXPORT PDU_HANDLE PDUAlloc(int32_t header_space);
/* Resets a PDU that the caller holds alone, for reuse: the data area is filled
 * with 0xCD, header space as asked, no data, flags 0, reference count 1. */
PLX_EXPORT BOOLEAN PDUReAlloc(PDU_HANDLE pdu, int32_t header_space);
/* A copy with reference count 1; -1 when the PDU holds no data (header space
 * S) or the pool is empty. */
PLX_EXPORT PDU_HANDLE PDUClone(PDU_HANDLE pdu);
/* Copy on write: a PDU held by others is replaced in *pdu by a private copy
 * (one reference to the shared PDU dropped); FALSE when no copy can be made. */
PLX_EXPORT BOOLEAN PDUMakePrivate(PDU_HANDLE* pdu);
/* Locks the header of a PDU before changing the octets in front of its data;
 * when another holder has it locked, *pdu becomes a locked private copy. */
PLX_EXPORT BOOLEAN PDULockHdr(PDU_HANDLE* pdu);
PLX_EXPORT BOOLEAN PDUUnlockHdr(PDU_HANDLE pdu);

/* The first data octet; NULL when the header space is S (no data room). */
PLX_EXPORT uint8_t* PDUGetDataPtr(PDU_HANDLE pdu);
PLX_EXPORT int32_t PDUGetDataSize(PDU_HANDLE pdu);
/* FALSE, nothing changed, when header space + size exceeds S. */
PLX_EXPORT BOOLEAN PDUSetDataSize(PDU_HANDLE pdu, uint32_t size);
/* Octets free behind the data, and in front of it. */
PLX_EXPORT int32_t PDUGetDataSpace(PDU_HANDLE pdu);
PLX_EXPORT int32_t PDUGetHeaderSpace(PDU_HANDLE pdu);
/* Moves the data start n octets forward into the header room (the data grows
 * by n) and returns the new start; NULL when the header room is smaller. */
PLX_EXPORT uint8_t* PDUAddHeader(PDU_HANDLE pdu, uint32_t n);
/* Drops n octets from the front of the data; NULL when the data is shorter. */
PLX_EXPORT uint8_t* PDURemoveHeader(PDU_HANDLE pdu, uint32_t n);
PLX_EXPORT void PDUSetOverflowFlag(PDU_HANDLE pdu);
PLX_EXPORT uint8_t PDUGetOverflowFlag(PDU_HANDLE pdu);

PLX_EXPORT BOOLEAN PDUReference(PDU_HANDLE pdu);
/* One reference less; at 0 the item goes back to the free list. */
PLX_EXPORT BOOLEAN PDUDereference(PDU_HANDLE pdu);

/* stat[0]: successful allocations, stat[1]: failed ones (PDUAlloc and
 * PDUClone), since the pool was created. */
PLX_EXPORT BOOLEAN PDUGetStat(uint32_t stat[2]);
PLX_EXPORT uint32_t PDUGetCount(void);
PLX_EXPORT uint32_t PDUGetFreeCount(void);

PLX_END_C

#endif
