/*
 * Forwards each call to the PELORIX C library: references become pointers, BOOL results become
 * bool, and status codes come back unchanged. The methods hold no state, do not check whether the
 * library has been started and do not repeat a failed call. ServiceLink offers the same calls with
 * a restart of a lost link in front of them.
 */
#include "ClientStack.h"

namespace objscout {

// Passes the address of the caller's init, and 0 as the second argument. The status tells whether
// the start worked; nothing about it is remembered here.
PELORIX_STATUS ClientStack::ClientInit(const CliInit& init) {
    return PelorixClientInit(&init, 0);
}

// Returns the library's own result, an int and not a PELORIX_STATUS.
int ClientStack::Close() {
    return PelorixClose();
}

// A null hook is passed on like any other. ServiceLink uses that to remove one.
PELORIX_STATUS ClientStack::SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) {
    return PelorixSetHook(kind, hook);
}

// Comparing with FALSE makes any nonzero BOOL count as success.
bool ClientStack::GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) {
    return PelorixGetDefaultAPDUProperties(&props) != FALSE;
}

bool ClientStack::SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) {
    return PelorixSetDefaultAPDUProperties(&props) != FALSE;
}

bool ClientStack::LinkLost() {
    return PelorixLinkLost() != FALSE;
}

// The range goes through unchanged and unchecked, so the caller is responsible for low and high
// making sense together.
PELORIX_STATUS ClientStack::WhoIs(const PELORIX_ADDRESS& destination, int32_t low, int32_t high) {
    return PelorixWhoIs(&destination, low, high);
}

PELORIX_STATUS ClientStack::WhoHas(const PELORIX_ADDRESS& destination, int32_t low, int32_t high,
                                   const PELORIX_WHO_HAS_PARAM& param) {
    return PelorixWhoHas(&destination, low, high, &param);
}

// UTC and local time are two separate library calls. The flag just picks one and does not convert
// time, which must already be in the chosen form.
PELORIX_STATUS ClientStack::TimeSynchronization(const PELORIX_ADDRESS& destination,
                                                const PELORIX_DATE_TIME& time, bool utc) {
    return utc ? PelorixUTCTimeSynchronization(&destination, &time)
               : PelorixTimeSynchronization(&destination, &time);
}

// Arguments this program does not use go as null. The library gets the addresses of the caller's
// value and error, so the caller must look at the status before using either.
PELORIX_STATUS ClientStack::ReadProperty(const PELORIX_ADDRESS& destination,
                                         const PELORIX_OBJ_PROP_REFERENCE& request,
                                         PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error) {
    return PelorixReadPropertyEx(nullptr, &destination, &request, nullptr, nullptr, nullptr, &value,
                                 &error);
}

PELORIX_STATUS ClientStack::WriteProperty(const PELORIX_ADDRESS& destination,
                                          const PELORIX_WRITE_INFO& request, PELORIX_ERROR& error) {
    return PelorixWritePropertyEx(nullptr, &destination, &request, nullptr, nullptr, nullptr,
                                  &error);
}

// results is handed on as the caller's own pointer, unlike the references around it, and is not
// tested for null here.
PELORIX_STATUS ClientStack::ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                                 const PELORIX_RPM_HOOK_INFO& request,
                                                 PELORIX_RPM_RAW_RESULT_LIST* results,
                                                 PELORIX_ERROR& error) {
    return PelorixReadPropertyMultipleEx(nullptr, &destination, &request, nullptr, nullptr, nullptr,
                                         results, &error);
}

// Takes two output records: error, and first_failed for the library's reference to a property.
PELORIX_STATUS ClientStack::WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                                  const PELORIX_WPM_HOOK_INFO& request,
                                                  PELORIX_ERROR& error,
                                                  PELORIX_OBJ_PROP_REFERENCE& first_failed) {
    return PelorixWritePropertyMultipleEx(nullptr, &destination, &request, nullptr, nullptr,
                                          nullptr, &error, &first_failed);
}

// summaries and capacity are passed side by side unchecked, so the array must have room for
// capacity entries. count is a separate output.
PELORIX_STATUS ClientStack::GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                            PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                            DWORD& count, PELORIX_ERROR& error) {
    return PelorixGetAlarmSummaryEx(nullptr, &destination, nullptr, nullptr, nullptr, summaries,
                                    capacity, &count, &error);
}

// Works like GetAlarmSummary with a filter added. The same rule for summaries and capacity holds.
PELORIX_STATUS ClientStack::GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                                 const PELORIX_ENRL_FILTER& filter,
                                                 PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                                 DWORD& count, PELORIX_ERROR& error) {
    return PelorixGetEnrollmentSummaryEx(nullptr, &destination, &filter, nullptr, nullptr, nullptr,
                                         summaries, capacity, &count, &error);
}

// Runs a request the caller has already filled. The handle is neither created nor released here,
// so the caller can read the answer from it afterwards.
PELORIX_STATUS ClientStack::IoctlExec(PELORIX_IOREQ request) {
    return PelorixIoctlExec(request);
}

PELORIX_STATUS ClientStack::IoctlRemoteExec(PELORIX_IOREQ request,
                                            const PELORIX_ADDRESS& destination) {
    return PelorixIoctlRemoteExec(request, nullptr, &destination, nullptr);
}

} // namespace objscout
