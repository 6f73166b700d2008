// The transaction messages of the service, taken by the read thread. Each
// returns false when the message does not fit the transaction and the link
// must end; the caller then frees it. On true the message was kept or freed.
#pragma once

#include <cinttypes>

#include "link.h"

namespace apil {

// False, with the log line, for an index beyond the table.
bool index_in_range(const Link& l, uint32_t index, uint32_t count);

// The record at the index whose identifier the message names; the caller
// holds the table's lock.
template <typename Tsm>
Tsm* find_tsm(const Link& l, Tsm* table, uint32_t count, uint32_t index, uint32_t id) {
    if (!index_in_range(l, index, count))
        return nullptr;
    if (table[index].id != id) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): Unexpected TSM identifier = %" PRIu32, id);
        return nullptr;
    }
    return &table[index];
}

bool take_confirmation(Link& l, void* msg);
bool take_peer_abort(Link& l, void* msg);
bool take_indication(Link& l, void* msg);

} // namespace apil
