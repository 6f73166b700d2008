// The unconfirmed senders and the exports that check their parameters.
#include "unconfirmed_senders.h"

#include "apil_rv.h"
#include "core_state.h"
#include "private_transfer_codec.h"
#include "request_fields.h"
#include "request_frame.h"
#include "request_writer.h"

namespace {

// Encodes and sends the unconfirmed requests, for which no caller waits: there is no handle,
// callback or result. Each sender passes its parameters as an untyped pointer along with the
// encoder that knows their type, and ApilSendUnconfirmed does the rest in a fixed order: open,
// allocate, encode, transmit, close. The exports check the destination and the parameters first,
// then send with priority 0 and recode the status. The senders themselves check no parameters, so
// whoever calls them directly must do so.
struct Range {
    int32_t low;
    int32_t high;
};

// Writes both limits or neither. The casts rely on limits checked beforehand: a pair such as -1
// and 5 would put 4294967295 on the wire as the low limit.
bool put_range(ApilWriter& w, const Range& r) {
    if (r.low == -1 && r.high == -1)
        return true;
    return ApilPutContextUnsigned(w, 0, static_cast<uint32_t>(r.low)) &&
           ApilPutContextUnsigned(w, 1, static_cast<uint32_t>(r.high));
}

APIL_RV write_who_is(ApilWriter& w, const void* params) {
    return put_range(w, *static_cast<const Range*>(params)) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

// The range is held by value and the object by pointer, so the caller's record must last until the
// encoder has run.
struct WhoHas {
    Range range;
    const PELORIX_WHO_HAS_PARAM* param;
};

// The range, then [2] the object's identifier or [3] its name.
APIL_RV write_who_has(ApilWriter& w, const void* params) {
    const auto& p = *static_cast<const WhoHas*>(params);
    const PELORIX_WHO_HAS_PARAM& q = *p.param;
    // Every type other than by-name is encoded as an identifier; who_has_ok lets only the two
    // known types through.
    const bool by_name = q.Type == PELORIX_WHO_HAS_BY_NAME;
    const bool ok =
        put_range(w, p.range) &&
        (by_name ? ApilPutContextString(w, 3, q.NameType, q.Name, ApilTextArea(q.NameType, q.Name))
                 : ApilPutContextObjectId(w, 2, q.ID));
    return ok ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

// Serves both time synchronisations, whose parameters are the same; they differ only in the
// service choice.
APIL_RV write_date_time(ApilWriter& w, const void* params) {
    return ApilPutCoded(w, PELORIX_DT_DATE_TIME, params, sizeof(PELORIX_DATE_TIME),
                        APIL_APPLICATION_TAG);
}

// A block that does not fit is a request too long; nothing else can fail.
APIL_RV write_private_transfer(ApilWriter& w, const void* params) {
    const APIL_RV rv = ApilEncodePrivateTransfer(w, params);
    // The lack of room is kept apart because ApilSendUnconfirmed gives it a meaning of its own.
    return rv == APIL_RV_OK || rv == APIL_RV_TOO_SMALL ? rv : APIL_RV_NOT_SUPPORTED;
}

} // namespace

// The pair -1 and -1 stands for no range. Otherwise 5 and 5 passes, while 5 and 3 or -1 and 5 are
// refused.
bool ApilWhoIsRangeOk(int32_t low, int32_t high) {
    return (low == -1 && high == -1) ||
           (low >= 0 && low <= high && high <= static_cast<int32_t>(PELORIX_MAX_INSTANCE));
}

// Opens the transaction, encodes into a buffer of its largest APDU and
// sends; the transaction closes whatever the send gave.
APIL_RV ApilSendUnconfirmed(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                            uint8_t choice, const PELORIX_APDU_PROP* apdu, ApilParamEncoder write,
                            const void* params) {
    uint32_t tsm = 0;
    TSM_INFO info{};
    APIL_RV rv = TSMCliUnconfOpen(source, destination, priority, choice, apdu, &tsm, &info);
    // Nothing was opened, so there is nothing to close.
    if (rv != APIL_RV_OK)
        return rv;
    TL_BUFFER b;
    // The buffer has the size of the largest APDU this transaction allows, known only after the
    // open. From here on every way out must close the transaction.
    if (!TlBufferAlloc(info.max_apdu, &b)) {
        TSMCliUnconfClose(tsm);
        return APIL_RV_NO_MEMORY;
    }
    // The capacity equals the allocated size, which keeps the encoder inside the buffer.
    ApilWriter w = ApilMakeWriter(b.data, info.max_apdu);
    rv = write(w, params);
    if (rv == APIL_RV_OK) {
        // Cuts the buffer down to what was written; without it the length would not match the
        // encoded octets.
        b.length = w.length;
        // The buffer is handed over here and not freed afterwards, even when the transmission
        // fails.
        rv = TlTransmit(tsm, HIGH_REQ_UNCONF_SERV, &b);
    } else {
        // The request never reached TlTransmit, so the buffer is still owned here. Parameters
        // beyond the largest APDU become a request that is too long; other codes pass unchanged.
        TlBufferFree(&b);
        rv = rv == APIL_RV_TOO_SMALL ? APIL_RV_REQUEST_TOO_LONG : rv;
    }
    TSMCliUnconfClose(tsm);
    return rv;
}

APIL_RV ApilSendWhoIs(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                      int32_t low, int32_t high, const PELORIX_APDU_PROP* apdu) {
    // A local is enough, as the encoder runs before ApilSendUnconfirmed returns.
    const Range range{low, high};
    return ApilSendUnconfirmed(source, destination, priority, PLX_UNCONF_WHO_IS, apdu, write_who_is,
                               &range);
}

APIL_RV ApilSendWhoHas(const NADDRESS* source, const NADDRESS* destination, uint8_t priority,
                       int32_t low, int32_t high, const PELORIX_WHO_HAS_PARAM* param,
                       const PELORIX_APDU_PROP* apdu) {
    const WhoHas who_has{{low, high}, param};
    return ApilSendUnconfirmed(source, destination, priority, PLX_UNCONF_WHO_HAS, apdu,
                               write_who_has, &who_has);
}

APIL_RV ApilSendTimeSynchronization(const NADDRESS* source, const NADDRESS* destination,
                                    uint8_t priority, const PELORIX_DATE_TIME* date_time,
                                    const PELORIX_APDU_PROP* apdu) {
    return ApilSendUnconfirmed(source, destination, priority, PLX_UNCONF_TIME_SYNCHRONIZATION, apdu,
                               write_date_time, date_time);
}

// Uses the encoder of the local time form and does not convert the time, so the caller must supply
// UTC.
APIL_RV ApilSendUTCTimeSynchronization(const NADDRESS* source, const NADDRESS* destination,
                                       uint8_t priority, const PELORIX_DATE_TIME* date_time,
                                       const PELORIX_APDU_PROP* apdu) {
    return ApilSendUnconfirmed(source, destination, priority, PLX_UNCONF_UTC_TIME_SYNCHRONIZATION,
                               apdu, write_date_time, date_time);
}

APIL_RV ApilSendUnconfPrivateTransfer(const NADDRESS* source, const NADDRESS* destination,
                                      uint8_t priority, const PELORIX_PT_INFO* info,
                                      const PELORIX_APDU_PROP* apdu) {
    return ApilSendUnconfirmed(source, destination, priority, PLX_UNCONF_PRIVATE_TRANSFER, apdu,
                               write_private_transfer, info);
}

namespace {

// Accepts 0 up to and with the largest instance. The constant is cast to signed so that both sides
// compare as signed numbers.
bool limit_ok(int32_t limit) {
    return limit >= 0 && limit <= static_cast<int32_t>(PELORIX_MAX_INSTANCE);
}

// Either both limits are -1 or each lies in the instance range; a single -1 is refused. A search
// by name also needs a text that is valid for its character set, while one by identifier needs no
// more than its type.
bool who_has_ok(int32_t low, int32_t high, const PELORIX_WHO_HAS_PARAM* param) {
    const bool limits = (low == -1 && high == -1) || (limit_ok(low) && limit_ok(high));
    if (!limits || param == nullptr)
        return false;
    if (param->Type == PELORIX_WHO_HAS_BY_NAME)
        return ApilTextOk(param->NameType, param->Name);
    return param->Type == PELORIX_WHO_HAS_BY_ID;
}

// The common body of the two time exports, which differ only in the sender they pass. A null date
// is refused along with a bad destination, before the sender can read it.
PELORIX_STATUS send_time(ApilTimeSender send, const PELORIX_ADDRESS* destination,
                         const PELORIX_DATE_TIME* date_time) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    if (PELORIX_STATUS s = ApilCheckDestination(destination, date_time != nullptr, &to);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(send(nullptr, &to, 0, date_time, nullptr));
}

} // namespace

extern "C" {

APIL_REPLACEABLE PLX_EXPORT PELORIX_STATUS PelorixWhoIs(const PELORIX_ADDRESS* destination,
                                                        int32_t low, int32_t high) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    // The range is checked here because ApilSendWhoIs does not do it, and put_range casts the
    // limits to unsigned.
    if (PELORIX_STATUS s = ApilCheckDestination(destination, ApilWhoIsRangeOk(low, high), &to);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(ApilSendWhoIs(nullptr, &to, 0, low, high, nullptr));
}

PLX_EXPORT PELORIX_STATUS PelorixWhoHas(const PELORIX_ADDRESS* destination, int32_t low,
                                        int32_t high, const PELORIX_WHO_HAS_PARAM* param) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    NADDRESS to{};
    // Also guards the parameter pointer, which write_who_has reads through without a test.
    if (PELORIX_STATUS s = ApilCheckDestination(destination, who_has_ok(low, high, param), &to);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(ApilSendWhoHas(nullptr, &to, 0, low, high, param, nullptr));
}

PLX_EXPORT PELORIX_STATUS PelorixTimeSynchronization(const PELORIX_ADDRESS* destination,
                                                     const PELORIX_DATE_TIME* date_time) {
    return send_time(ApilSendTimeSynchronization, destination, date_time);
}

PLX_EXPORT PELORIX_STATUS PelorixUTCTimeSynchronization(const PELORIX_ADDRESS* destination,
                                                        const PELORIX_DATE_TIME* date_time) {
    return send_time(ApilSendUTCTimeSynchronization, destination, date_time);
}

PLX_EXPORT PELORIX_STATUS PelorixUnconfPrivateTransferEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_PT_INFO* request,
                                                         const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    // This export takes a source address, so it needs a full route; the others here check a
    // destination only and send with a null source.
    ApilRoute route;
    if (PELORIX_STATUS s =
            ApilCheckRequest(source, destination, ApilPrivateTransferOk(request), &route);
        s != PELORIX_STATUS_OK)
        return s;
    // The route is a local that lends its addresses to the sender, which is done with the
    // transaction when it returns.
    return RVRecode(
        ApilSendUnconfPrivateTransfer(route.from(), &route.destination, 0, request, apdu));
}

} // extern "C"
