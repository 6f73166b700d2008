// The last-error text, one per thread, so that the host's threads, discovery
// and the monitor never read each other's failures.
#include <cstdio>

#include "BacGeneral.h"
#include "client_numbers.h"
#include "last_error_text.h"

namespace {

constexpr size_t kLastErrorSize = 12288;
thread_local char t_lastError[kLastErrorSize] = "";
thread_local PELORIX_STATUS t_lastStatus = PELORIX_STATUS_OK;
thread_local PELORIX_ERROR t_lastRecord{};

// The reason for an error, reject or abort lies in the error record, so without a record these
// three get a general text.
const char* FailureText(PELORIX_STATUS status, const PELORIX_ERROR* error) {
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        return error != nullptr ? CBacGeneral::GetErrorCodeString(error) : "Unknown error code";
    case PELORIX_STATUS_BACNET_REJECT:
        return error != nullptr ? CBacGeneral::GetRejectReasonString(error)
                                : "Unknown reject reason";
    case PELORIX_STATUS_BACNET_ABORT:
        return error != nullptr ? CBacGeneral::GetAbortReasonString(error) : "Unknown abort reason";
    case brxlink::kStatusNoCalendarEntry:
        return "The specified Calendar entry does not exist or entry type defined in BRELIX is "
               "not equal to the defined in BACnet device";
    case brxlink::kStatusIndexBeyondList:
        return "The index in property list defined in BRELIX overcomes the one defined in "
               "BACnet device or entry does not exist";
    case brxlink::kStatusAlarmQueue:
        return "Init alarm queue failed";
    default:
        return CBacGeneral::GetStatusString(status);
    }
}

} // namespace

void CBacGeneral::SetErrorStatus(PELORIX_STATUS status, const PELORIX_ERROR* error) {
    // Success does not clear an earlier failure: the stored text belongs to the last failure, not
    // to the last call.
    if (status == PELORIX_STATUS_OK)
        return;
    std::snprintf(t_lastError, sizeof t_lastError, "%s", FailureText(status, error));
    t_lastStatus = status;
    // Without a record the old one is cleared, so that details of an earlier failure never stand
    // beside the new status.
    t_lastRecord = error != nullptr ? *error : PELORIX_ERROR{};
}

char* CBacGeneral::GetBacLastErrorString() {
    // This is the thread's own buffer, not a copy. The next failure on the same thread overwrites
    // it, and it ends with the thread, so keep a copy if the text must last.
    return t_lastError;
}

PELORIX_STATUS CBacGeneral::GetBacLastErrorStatus(PELORIX_ERROR* error) const {
    if (error != nullptr)
        *error = t_lastRecord;
    return t_lastStatus;
}

void brxlink::SetLastErrorText(const char* text) {
    // The text must not be null or point into this buffer, as snprintf does not allow overlap.
    // Status and record are set with it so that all three describe the same failure.
    std::snprintf(t_lastError, sizeof t_lastError, "%s", text);
    t_lastStatus = PELORIX_STATUS_ERROR;
    t_lastRecord = PELORIX_ERROR{};
}
