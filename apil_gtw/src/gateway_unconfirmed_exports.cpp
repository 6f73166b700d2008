// Who-Is, Who-Has and the time synchronisations sent from one of the
// gateway's virtual devices, with the limits checked as the gateway's callers
// give them.
#include "apil_rv.h"
#include "core_state.h"
#include "plxgateway.h"
#include "request_frame.h"
#include "unconfirmed_senders.h"

namespace {

// Checks a caller's arguments and sends an unconfirmed request in the name of one virtual device.
// Each path holds the library, reduces the request's own rules to one boolean and passes it with
// both addresses to ApilCheckRequest, which fills the route. Sending then uses the source and
// destination of the route, not the caller's pointers. A refusal by the check is returned as it
// is, while the sender's result goes through RVRecode. The two time exports share send_time and
// differ only in the sender they hand it.
constexpr int32_t kNoLimit = -1;

// Both limits absent, or a low limit that names an instance and a high one
// not below it.
bool who_is_ok(const PELORIX_WHO_IS_INFO* limits) {
    // Refusing null here is what lets PelorixWhoIsEx read the limits once the check has passed.
    if (limits == nullptr)
        return false;
    const auto low = static_cast<uint32_t>(limits->FilterMin);
    const auto high = static_cast<uint32_t>(limits->FilterMax);
    if (limits->FilterMin == kNoLimit && limits->FilterMax == kNoLimit)
        return true;
    // Only the low limit is held to the largest instance, so 10 to 5000000 is accepted and 10 to 5
    // is not. A high limit of -1 needs its own test: as an unsigned number it is the largest value
    // and would pass high >= low.
    return low <= PELORIX_MAX_INSTANCE && limits->FilterMax != kNoLimit && high >= low;
}

bool who_has_ok(const PELORIX_WHO_HAS_INFO* request) {
    // One limit without the other is refused: with -1 and 20 the two comparisons give true and
    // false, which differ.
    if (request == nullptr || (request->FilterMin == kNoLimit) != (request->FilterMax == kNoLimit))
        return false;
    // A name is checked together with its character type. A search by identifier needs nothing
    // more here, and any other type is refused.
    if (request->Type == PELORIX_WHO_HAS_BY_NAME)
        return ApilTextOk(request->NameType, request->Name);
    return request->Type == PELORIX_WHO_HAS_BY_ID;
}

PELORIX_STATUS send_time(ApilTimeSender send, const PELORIX_ADDRESS* source,
                         const PELORIX_ADDRESS* destination, const PELORIX_DATE_TIME* date_time,
                         const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    // The date and time are only tested for presence; their contents reach the sender as the
    // caller gave them.
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, date_time != nullptr, &route);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(send(route.from(), &route.destination, 0, date_time, apdu));
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixWhoIsEx(const PELORIX_ADDRESS* source,
                                         const PELORIX_ADDRESS* destination,
                                         const PELORIX_WHO_IS_INFO* limits,
                                         const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, who_is_ok(limits), &route);
        s != PELORIX_STATUS_OK)
        return s;
    return RVRecode(ApilSendWhoIs(route.from(), &route.destination, 0, limits->FilterMin,
                                  limits->FilterMax, apdu));
}

PLX_EXPORT PELORIX_STATUS PelorixWhoHasEx(const PELORIX_ADDRESS* source,
                                          const PELORIX_ADDRESS* destination,
                                          const PELORIX_WHO_HAS_INFO* request,
                                          const PELORIX_APDU_PROP* apdu) {
    APIL_HOLD_LIBRARY(PELORIX_STATUS_NOT_INITIALIZED);
    ApilRoute route;
    if (PELORIX_STATUS s = ApilCheckRequest(source, destination, who_has_ok(request), &route);
        s != PELORIX_STATUS_OK)
        return s;
    PELORIX_WHO_HAS_PARAM param{};
    param.Type = request->Type;
    param.NameType = request->NameType;
    // who_has_ok has let through only the two known types, so the else branch can only be a search
    // by identifier.
    if (request->Type == PELORIX_WHO_HAS_BY_NAME)
        param.Name = request->Name;
    else
        param.ID = request->ID;
    return RVRecode(ApilSendWhoHas(route.from(), &route.destination, 0, request->FilterMin,
                                   request->FilterMax, &param, apdu));
}

PLX_EXPORT PELORIX_STATUS PelorixTimeSynchronizationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_DATE_TIME* dateTime,
                                                       const PELORIX_APDU_PROP* apdu) {
    return send_time(ApilSendTimeSynchronization, source, destination, dateTime, apdu);
}

PLX_EXPORT PELORIX_STATUS PelorixUTCTimeSynchronizationEx(const PELORIX_ADDRESS* source,
                                                          const PELORIX_ADDRESS* destination,
                                                          const PELORIX_DATE_TIME* dateTime,
                                                          const PELORIX_APDU_PROP* apdu) {
    return send_time(ApilSendUTCTimeSynchronization, source, destination, dateTime, apdu);
}

} // extern "C"
