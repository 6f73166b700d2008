// Requests of AcknowledgeAlarm, GetEnrollmentSummary, GetEventInformation
// and LifeSafetyOperation.
#include "alarm_fields.h"
#include "apil_rv.h"
#include "request_encoders.h"
#include "request_fields.h"

namespace {

using apil::kAckAlarmHead;
using apil::kAckAlarmTail;
using apil::kEnrollmentHead;
using apil::kEnrollmentTail;
using apil::kEventInformation;
using apil::kLifeSafetyTail;

// Writes the parameters of four alarm requests in ascending tag order. Runs of plain fields come
// from the shared tables through put, whose table must hold offsets into the same Record type;
// texts and the priority filter are written by hand between a head and a tail table. Each step
// runs only if the one before it succeeded, so the first failure is what the caller gets, possibly
// with part of the request already in the writer.
template <typename Record>
APIL_RV put(ApilWriter& w, std::span<const apil::Field> fields, const Record& r) {
    return ApilPutFields(w, fields, &r, sizeof r);
}

APIL_RV put_text(ApilWriter& w, uint32_t context, uint32_t set, const void* text) {
    return ApilPutContextString(w, context, set, text, ApilTextArea(set, text)) ? APIL_RV_OK
                                                                                : APIL_RV_TOO_SMALL;
}

// [4] priority filter: its minimum and maximum as one-octet unsigned values.
APIL_RV put_priority_filter(ApilWriter& w, const PELORIX_ENRL_FILTER& r) {
    // The filter is optional: without its Mask bit nothing is written, not even an empty pair of
    // tags.
    if ((r.Mask & PELORIX_ENRL_PRIORITY) == 0)
        return APIL_RV_OK;
    // A range of 10 to 200 becomes 4E 09 0A 19 C8 4F: opening tag 4, minimum, maximum, closing tag
    // 4.
    const bool ok = ApilPutOpening(w, 4) && ApilPutContextUnsigned(w, 0, r.MinPriority) &&
                    ApilPutContextUnsigned(w, 1, r.MaxPriority) && ApilPutClosing(w, 4);
    return ok ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

} // namespace

APIL_RV ApilEncodeAcknowledgeAlarm(ApilWriter& w, const void* request) {
    // The record is dereferenced unchecked, so request must not be null here; only
    // ApilEncodeEventInformation accepts null.
    const auto& r = *static_cast<const PELORIX_ACK_ALARM*>(request);
    APIL_RV rv = put(w, kAckAlarmHead, r);
    if (rv == APIL_RV_OK)
        rv = put_text(w, 4, r.ParamNameType, r.AckSource);
    return rv == APIL_RV_OK ? put(w, kAckAlarmTail, r) : rv;
}

APIL_RV ApilEncodeEnrollmentSummary(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_ENRL_FILTER*>(request);
    APIL_RV rv = put(w, kEnrollmentHead, r);
    if (rv == APIL_RV_OK)
        rv = put_priority_filter(w, r);
    return rv == APIL_RV_OK ? put(w, kEnrollmentTail, r) : rv;
}

// Without a record the request asks from the first event on.
APIL_RV ApilEncodeEventInformation(ApilWriter& w, const void* request) {
    if (request == nullptr)
        return APIL_RV_OK;
    return put(w, kEventInformation, *static_cast<const PELORIX_EII*>(request));
}

APIL_RV ApilEncodeLifeSafetyOperation(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_LSI*>(request);
    APIL_RV rv = ApilPutContextUnsigned(w, 0, r.ProcessID) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
    if (rv == APIL_RV_OK)
        rv = put_text(w, 1, r.CharacterSet, r.ReqSource);
    return rv == APIL_RV_OK ? put(w, kLifeSafetyTail, r) : rv;
}
