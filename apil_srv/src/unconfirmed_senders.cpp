// The unconfirmed senders and the exports that check their parameters.
#include "unconfirmed_senders.h"

#include "apil_rv.h"
#include "core_state.h"
#include "request_writer.h"

namespace {

constexpr uint8_t kWhoIs = 8;

using ParamWriter = bool (*)(ApilWriter& w, const void* params);

// Opens the transaction, encodes into a buffer of its largest APDU and
// sends; the transaction closes whatever the send gave.
APIL_RV send_unconfirmed(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                         uint8_t choice, const PELORIX_APDU_PROP* apdu, ParamWriter write,
                         const void* params, APIL_RV too_long) {
    uint32_t tsm = 0;
    TSM_INFO info{};
    // The transaction is opened first because it supplies max_apdu, the size of the buffer. If
    // opening fails there is nothing to close; every later path closes the transaction.
    APIL_RV rv = TSMCliUnconfOpen(source, destination, priority, choice, apdu, &tsm, &info);
    if (rv != APIL_RV_OK)
        return rv;
    TL_BUFFER b;
    if (!TlBufferAlloc(info.max_apdu, &b)) {
        TSMCliUnconfClose(tsm);
        return APIL_RV_NO_MEMORY;
    }
    ApilWriter w = ApilMakeWriter(b.data, info.max_apdu);
    if (write(w, params)) {
        b.length = w.length;
        rv = TlTransmit(tsm, HIGH_REQ_UNCONF_SERV, &b);
    } else {
        // The encoder ran out of room, so the buffer never reaches TlTransmit and has to be freed
        // here. The caller's `too_long` code is returned in place of a send result.
        TlBufferFree(&b);
        rv = too_long;
    }
    TSMCliUnconfClose(tsm);
    return rv;
}

struct Range {
    int32_t low;
    int32_t high;
};

bool put_range(ApilWriter& w, const Range& r) {
    // Without limits no parameters are written, and such a Who-Is asks all devices to answer. With
    // 100 and 200, context tag 0 carries 100 and context tag 1 carries 200.
    if (r.low == -1 && r.high == -1)
        return true;
    return ApilPutContextUnsigned(w, 0, static_cast<uint32_t>(r.low)) &&
           ApilPutContextUnsigned(w, 1, static_cast<uint32_t>(r.high));
}

bool write_who_is(ApilWriter& w, const void* params) {
    return put_range(w, *static_cast<const Range*>(params));
}

bool range_ok(int32_t low, int32_t high) {
    // Both limits are given or neither is: -1 with 5 fails on low >= 0, and 5 with -1 fails on low
    // <= high. Equal limits such as 7 and 7 pass and ask for a single instance.
    return (low == -1 && high == -1) ||
           (low >= 0 && low <= high && high <= static_cast<int32_t>(PELORIX_MAX_INSTANCE));
}

} // namespace

APIL_RV ApilSendWhoIs(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                      int32_t low, int32_t high, const PELORIX_APDU_PROP* apdu) {
    // The range lives on this stack frame, which is enough because it is encoded before
    // send_unconfirmed returns. The limits are not checked here, so callers must pass a pair that
    // range_ok would accept; a lone -1 would be cast to 0xFFFFFFFF.
    const Range range{low, high};
    return send_unconfirmed(source, destination, priority, kWhoIs, apdu, write_who_is, &range,
                            APIL_RV_REQUEST_TOO_LONG);
}

extern "C" PLX_EXPORT PELORIX_STATUS PelorixWhoIs(const PELORIX_ADDRESS* destination, int32_t low,
                                                  int32_t high) {
    if (!ApilIsInitialised())
        return PELORIX_STATUS_NOT_INITIALIZED;
    NADDRESS to{};
    // The null test has to come before the address is encoded, and nothing is opened until the
    // limits have passed too.
    if (destination == nullptr || !EncodeNetworkAddress(destination, &to) || !range_ok(low, high))
        return PELORIX_STATUS_INVALID_PARAMETER;
    return RVRecode(ApilSendWhoIs(nullptr, &to, 0, low, high, nullptr));
}
