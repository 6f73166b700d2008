// The text of a failed service, for the driver log and the default report.
#include "BackupSeams.h"

std::string ServiceFailureText(const std::string& operation, PELORIX_STATUS status,
                               const PELORIX_ERROR& error) {
    std::string text = operation + ": " + CBacGeneral::GetStatusString(status);
    const char* reason = nullptr;
    if (status == PELORIX_STATUS_BACNET_ERROR)
        reason = CBacGeneral::GetErrorCodeString(&error);
    else if (status == PELORIX_STATUS_BACNET_REJECT)
        reason = CBacGeneral::GetRejectReasonString(&error);
    else if (status == PELORIX_STATUS_BACNET_ABORT)
        reason = CBacGeneral::GetAbortReasonString(&error);
    if (reason != nullptr)
        text += std::string(" (") + reason + ")";
    return text;
}
