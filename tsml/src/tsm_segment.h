// The data a transaction holds: a request or answer that it sends in
// segments, or one it reassembles. Either way the octets sit in a pipe buffer
// behind the 68 octets of a message head, so that they reach the application
// or go out without another copy.
#pragma once

#include <cstdint>

#include "util_pdu.h"

struct TSM_STORE {
    void* msg;         // pipe buffer, data from kStoreHead on; null: nothing held
    uint32_t length;   // octets held
    uint32_t capacity; // reassembly: the most octets it may come to
    uint32_t seg_size; // octets of data per segment
    uint32_t pos;      // sending: the next octet to cut
    uint32_t counted;  // reassembly: octets of room counted against the shared bound
};

// The message head kept in front of the data.
constexpr uint32_t kStoreHead = 68;

// Holds an application's message (head and length octets of data) to send in
// segments of seg_size octets.
void StoreHold(TSM_STORE* store, void* msg, uint32_t length, uint32_t seg_size);
// Opens an empty reassembly of at most capacity octets; the buffer grows as
// segments arrive.
void StoreOpen(TSM_STORE* store, uint32_t capacity, uint32_t seg_size);
// Appends the PDU's data; false (nothing changed) when it would pass the
// capacity, the room all reassemblies share, or no memory is left.
bool StoreAdd(TSM_STORE* store, PDU_HANDLE pdu);
// True when the PDU's data fits in the store's capacity.
bool StoreFits(const TSM_STORE* store, PDU_HANDLE pdu);

// The octets all reassemblies of the service may hold together, so that a
// flood of first segments cannot take the memory; counted is what they hold.
void StoreSetSharedRoom(uint32_t octets);
uint32_t StoreSharedRoomUsed(void);

// Positions the next cut at the segment of this number.
void StorePosition(TSM_STORE* store, uint32_t sequence);
// Copies the next segment into a new PDU with the header room of an
// outgoing APDU; *last tells whether the rest of the data fitted in it.
// PDU_NO_HANDLE when no PDU is left.
PDU_HANDLE StoreCut(TSM_STORE* store, bool* last);
// Segments from the current position to the end.
uint32_t StoreSegmentsLeft(const TSM_STORE* store);
// Segments the whole data needs.
uint32_t StoreSegmentCount(uint32_t length, uint32_t seg_size);

// Hands the message (data size set to head plus data) over and empties the
// store; null when it holds none.
void* StoreRelease(TSM_STORE* store);
void StoreFree(TSM_STORE* store);
