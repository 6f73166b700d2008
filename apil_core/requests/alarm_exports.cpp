// Requests of the alarm and event services: AcknowledgeAlarm,
// GetAlarmSummary, GetEnrollmentSummary, GetEventInformation and
// LifeSafetyOperation.
#include "apil_rv.h"
#include "request_frame.h"
#include "service_acks.h"

namespace {

// Offers five alarm services as exported C functions that share one pattern. Each export checks
// its own arguments, packs the callback, the caller's buffers and a constant operations table into
// an ApilAsyncRequest, and leaves the rest to ApilCheckAndIssue. The table ties the service to the
// decoder for its answer and to the function that calls the user back. Decoder and notifier get
// their typed pointers back from the untyped result and extra members, so a table and the export
// that uses it must agree on what those hold.
const ApilServiceOps kAcknowledgeAlarmOps = {
    PLX_CONF_ACKNOWLEDGE_ALARM, kApilPlainAnswer, false, nullptr, nullptr, ApilNotifyPlain};
const ApilServiceOps kLifeSafetyOps = {
    PLX_CONF_LIFE_SAFETY_OPERATION, kApilPlainAnswer, false, nullptr, nullptr, ApilNotifyPlain};

// The summary lists: array in call.result, its capacity, the count in
// call.extra.
APIL_RV decode_alarm_summaries(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // The casts undo what PelorixGetAlarmSummaryEx stored: result is the summaries array and extra
    // the count. The decoder writes straight through both, so the caller's memory must still be
    // valid when the answer is decoded.
    return ApilDecodeAlarmSummaryAck(data, length, static_cast<PELORIX_ALARM_SUMMARY*>(call.result),
                                     call.capacity, static_cast<DWORD*>(call.extra));
}

APIL_RV decode_enrollment_summaries(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeEnrollmentSummaryAck(data, length,
                                          static_cast<PELORIX_ENRL_SUMMARY*>(call.result),
                                          call.capacity, static_cast<DWORD*>(call.extra));
}

void notify_summaries(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                      const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    // The callback travels as a PelorixConfirmProc but is called here with the longer argument
    // list of PelorixConfirmSummaries. The user's function must really have that type, since
    // calling it through any other is undefined. The count it receives can exceed the capacity,
    // for example 12 with room for 10, and then only the first 10 elements are filled.
    reinterpret_cast<PelorixConfirmSummaries>(call.callback)(
        handle, responder, own, status, call.result, call.capacity, static_cast<DWORD*>(call.extra),
        call.error);
}

const ApilServiceOps kAlarmSummaryOps = {PLX_CONF_GET_ALARM_SUMMARY, 0,       false,
                                         decode_alarm_summaries,     nullptr, notify_summaries};
const ApilServiceOps kEnrollmentSummaryOps = {
    PLX_CONF_GET_ENROLLMENT_SUMMARY, 0,       false,
    decode_enrollment_summaries,     nullptr, notify_summaries};

// No capacity is passed on, because the event result record carries its own in Count.
APIL_RV decode_event_information(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeEventInformationAck(data, length,
                                         static_cast<PELORIX_EVENT_INFO_ACK*>(call.result));
}

const ApilServiceOps kEventInformationOps = {
    PLX_CONF_GET_EVENT_INFORMATION, 0, false, decode_event_information, nullptr, ApilNotifyResult};

bool summaries_ok(const void* array, DWORD capacity, const DWORD* count) {
    // The count pointer is required whatever the capacity, because read_summaries stores through
    // it without a test.
    return ApilBufferConsistent(array, capacity) && count != nullptr;
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixAcknowledgeAlarmEx(const PELORIX_ADDRESS* source,
                                                    const PELORIX_ADDRESS* destination,
                                                    const PELORIX_ACK_ALARM* request,
                                                    PelorixConfirmProc callback,
                                                    const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                    PELORIX_ERROR* error) {
    // The null test must come first, as the text check reads the request. ApilTextOk gets the same
    // character set and text that the encoder later writes as field [4]. A failed check is not
    // returned from here but handed on as ok.
    const bool ok = request != nullptr && ApilTextOk(request->ParamNameType, request->AckSource);
    const ApilAsyncRequest call{callback, &kAcknowledgeAlarmOps, error, request, nullptr, nullptr,
                                0};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixLifeSafetyOperationEx(const PELORIX_ADDRESS* source,
                                                       const PELORIX_ADDRESS* destination,
                                                       const PELORIX_LSI* request,
                                                       PelorixConfirmProc callback,
                                                       const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                       PELORIX_ERROR* error) {
    // Same order as for AcknowledgeAlarm: null first, then the text that the encoder writes as
    // field [1].
    const bool ok = request != nullptr && ApilTextOk(request->CharacterSet, request->ReqSource);
    const ApilAsyncRequest call{callback, &kLifeSafetyOps, error, request, nullptr, nullptr, 0};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixGetAlarmSummaryEx(const PELORIX_ADDRESS* source,
                                                   const PELORIX_ADDRESS* destination,
                                                   PelorixConfirmProc callback,
                                                   const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                   PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                                   DWORD* count, PELORIX_ERROR* error) {
    // The request member is null because GetAlarmSummary has no parameters to encode.
    const ApilAsyncRequest call{callback, &kAlarmSummaryOps, error, nullptr, summaries,
                                count,    capacity};
    return ApilCheckAndIssue(source, destination, summaries_ok(summaries, capacity, count), nullptr,
                             apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixGetEnrollmentSummaryEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_ENRL_FILTER* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_ENRL_SUMMARY* summaries, DWORD capacity, DWORD* count,
    PELORIX_ERROR* error) {
    // Unlike GetEventInformation, this service needs its filter record, which its encoder reads
    // without a null test.
    const bool ok = request != nullptr && summaries_ok(summaries, capacity, count);
    const ApilAsyncRequest call{callback, &kEnrollmentSummaryOps, error, request, summaries, count,
                                capacity};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixGetEventInfoEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination, const PELORIX_EII* request,
    PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu, DWORD* handle,
    PELORIX_EVENT_INFO_ACK* result, PELORIX_ERROR* error) {
    // A null request is not refused, since the encoder then writes no parameters and the list
    // starts from the first event. The result record is input as well: Summary and Count must be
    // set before the call and left alone until the answer is decoded, because the decoder reads
    // Count again.
    const bool ok = result != nullptr && ApilBufferConsistent(result->Summary, result->Count);
    const ApilAsyncRequest call{callback, &kEventInformationOps, error, request, result, nullptr,
                                0};
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

} // extern "C"
