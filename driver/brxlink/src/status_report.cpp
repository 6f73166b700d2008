// A status report on the standard output, for console tools and traces.
#include <cinttypes>
#include <cstdio>

#include "BacTexts.h"

namespace {

// Prints a status to the standard output and flushes it, so the report appears at once even when
// the output is buffered. The optional caption and the status line come first; the switch here
// then adds the class and code or the reason, but only when an error record was passed.
void print_failure(PELORIX_STATUS status, const PELORIX_ERROR* error) {
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        std::printf("BACnet Error Class, Code %" PRId32 ", %" PRId32 ": %s, %s\n",
                    static_cast<int32_t>(PelorixGetErrorErrorClass(error)),
                    static_cast<int32_t>(PelorixGetErrorErrorCode(error)),
                    TxtErrorClassString(error), CBacGeneral::GetErrorCodeString(error));
        break;
    case PELORIX_STATUS_BACNET_REJECT:
        std::printf("BACnet Reject Reason %" PRId32 ": %s\n\n",
                    static_cast<int32_t>(PelorixGetErrorRejectReason(error)),
                    CBacGeneral::GetRejectReasonString(error));
        break;
    case PELORIX_STATUS_BACNET_ABORT:
        std::printf("BACnet Abort Reason %" PRId32 ": %s\n",
                    static_cast<int32_t>(PelorixGetErrorAbortReason(error)),
                    CBacGeneral::GetAbortReasonString(error));
        break;
    // Other statuses get no detail line; the status line printed before stands alone.
    default:
        break;
    }
}

} // namespace

void TxtPrintStatus(PELORIX_STATUS status, const PELORIX_ERROR* error, const char* caption) {
    if (caption != nullptr)
        std::printf("%s\n", caption);
    std::printf("Pelorix Status Code %" PRId32 ": %s\n", static_cast<int32_t>(status),
                CBacGeneral::GetStatusString(status));
    if (error != nullptr)
        print_failure(status, error);
    // Runs on each path, with or without an error record.
    std::fflush(stdout);
}
