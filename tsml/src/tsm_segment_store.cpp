// The segment store of a transaction.
#include <algorithm>
#include <cstring>

#include "osa.h"
#include "tsm_apdu.h"
#include "tsm_segment.h"

namespace {

// Upper limit for the room of all reassembly buffers together, in octets of data without their
// heads.
uint32_t g_shared_room = UINT32_MAX;
// The sum of counted over all stores. reserve adds a store's room and StoreRelease takes it off
// again, so overwriting a store without StoreFree would lose its share for good. Messages taken
// over by StoreHold count as 0.
uint32_t g_shared_used = 0;

uint8_t* data_of(void* msg) {
    return static_cast<uint8_t*>(msg) + kStoreHead;
}

// Makes room for need octets of data; false without memory or shared room.
// The first buffer holds what came; each growth doubles it, never beyond the
// capacity.
bool reserve(TSM_STORE* s, uint32_t need) {
    const uint32_t have = s->msg != nullptr ? OSAGetAllocSize(s->msg) - kStoreHead : 0;
    if (need <= have)
        return true;
    // Doubling is done in 64 bits so that it cannot wrap. With 1000 octets held and 1400 needed,
    // 2000 are wanted; a capacity of 1800 cuts that to 1800.
    const uint64_t wanted = std::max<uint64_t>(need, uint64_t{have} * 2);
    const uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(wanted, s->capacity));
    // The store's old share is left out of the sum because the new buffer replaces the old one.
    if (uint64_t{g_shared_used} - s->counted + room > g_shared_room)
        return false;
    void* bigger = OSAAllocPipeBuf(kStoreHead + room);
    if (bigger == nullptr)
        return false;
    g_shared_used = g_shared_used - s->counted + room;
    s->counted = room;
    if (s->msg != nullptr) {
        std::memcpy(data_of(bigger), data_of(s->msg), s->length);
        OSAFreePipeBuf(s->msg);
    }
    s->msg = bigger;
    return true;
}

uint32_t data_size(PDU_HANDLE pdu) {
    const int32_t size = PDUGetDataSize(pdu);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

} // namespace

void StoreHold(TSM_STORE* store, void* msg, uint32_t length, uint32_t seg_size) {
    StoreFree(store);
    *store = TSM_STORE{msg, length, length, seg_size, 0, 0};
}

void StoreOpen(TSM_STORE* store, uint32_t capacity, uint32_t seg_size) {
    StoreFree(store);
    *store = TSM_STORE{nullptr, 0, capacity, seg_size, 0, 0};
}

bool StoreFits(const TSM_STORE* store, PDU_HANDLE pdu) {
    // length never exceeds capacity, so the difference cannot wrap, as a sum of the two sizes
    // could.
    return data_size(pdu) <= store->capacity - store->length;
}

bool StoreAdd(TSM_STORE* store, PDU_HANDLE pdu) {
    const uint32_t add = data_size(pdu);
    // A failed add leaves the store unchanged, which lets TsmTakeSegment ask StoreFits afterwards
    // whether capacity or memory was lacking.
    if (!StoreFits(store, pdu) || !reserve(store, store->length + add))
        return false;
    // An empty first segment allocates nothing, so msg may still be null here.
    if (add != 0)
        std::memcpy(data_of(store->msg) + store->length, PDUGetDataPtr(pdu), add);
    store->length += add;
    return true;
}

void StorePosition(TSM_STORE* store, uint32_t sequence) {
    const uint64_t at = uint64_t{sequence} * store->seg_size;
    store->pos = static_cast<uint32_t>(std::min<uint64_t>(at, store->length));
}

PDU_HANDLE StoreCut(TSM_STORE* store, bool* last) {
    const uint32_t left = store->length - store->pos;
    const uint32_t take = std::min(left, store->seg_size);
    PDU_HANDLE pdu = ApduNewPdu(data_of(store->msg) + store->pos, take);
    // The position moves only after the PDU exists; a failed cut can be repeated from the same
    // place.
    if (pdu == PDU_NO_HANDLE)
        return pdu;
    store->pos += take;
    *last = take == left;
    return pdu;
}

uint32_t StoreSegmentCount(uint32_t length, uint32_t seg_size) {
    // Rounds up: 1000 octets in segments of 480 make 3, and no data makes 0.
    return seg_size == 0 ? 0 : (length + seg_size - 1) / seg_size;
}

uint32_t StoreSegmentsLeft(const TSM_STORE* store) {
    return StoreSegmentCount(store->length - store->pos, store->seg_size);
}

void* StoreRelease(TSM_STORE* store) {
    g_shared_used -= store->counted;
    void* msg = store->msg;
    if (msg != nullptr)
        OSASetDataSize(msg, kStoreHead + store->length);
    *store = TSM_STORE{};
    return msg;
}

void StoreFree(TSM_STORE* store) {
    OSAFreePipeBuf(StoreRelease(store));
}

void StoreSetSharedRoom(uint32_t octets) {
    g_shared_room = octets;
}

uint32_t StoreSharedRoomUsed(void) {
    return g_shared_used;
}
