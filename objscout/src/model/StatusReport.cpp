/*
 * Builds the text shown for a finished operation and keeps the last outcome. ErrorText stacks up
 * to four parts: the operation, the status with its number, the BACnet detail and a plain
 * explanation. StatusReporter stores the outcome on each call, success included, and opens a box
 * only for failures whose caller wants one.
 */
#include "StatusReport.h"

#include <cstdio>

#include "BacGeneral.h"
#include "ErrorMeaning.h"

namespace objscout {
namespace {

std::string Line(const char* format, const char* text, int64_t number) {
    char line[256];
    // The format must take the text first and then the number. snprintf cuts anything past 255
    // characters.
    std::snprintf(line, sizeof line, format, text, static_cast<int>(number));
    return line;
}

// The detail line of a BACnet error, reject or abort; empty otherwise.
std::string DetailLine(PELORIX_STATUS status, const PELORIX_ERROR& error) {
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        return Line("\r\n%s (%d)", CBacGeneral::GetErrorCodeString(&error),
                    PelorixGetErrorErrorCode(&error));
    case PELORIX_STATUS_BACNET_REJECT:
        return Line("\r\n%s (%d)", CBacGeneral::GetRejectReasonString(&error),
                    PelorixGetErrorRejectReason(&error));
    case PELORIX_STATUS_BACNET_ABORT:
        return Line("\r\n%s (%d)", CBacGeneral::GetAbortReasonString(&error),
                    PelorixGetErrorAbortReason(&error));
    default:
        return {};
    }
}

} // namespace

std::string ErrorText(const std::string& operation, PELORIX_STATUS status,
                      const PELORIX_ERROR* detail) {
    std::string text =
        operation + ":" +
        Line("\r\n%s (%d)", CBacGeneral::GetStatusString(status), static_cast<int32_t>(status));
    if (detail != nullptr)
        text += DetailLine(status, *detail);
    if (const std::string meaning = ErrorMeaning(status, detail); !meaning.empty())
        text += "\r\n" + meaning;
    return text;
}

PELORIX_STATUS StatusReporter::Report(const std::string& operation, PELORIX_STATUS status,
                                      const PELORIX_ERROR* detail, bool show_box) {
    last_status_ = status;
    // Without a detail the record is zeroed, so that of an earlier failure does not linger.
    last_error_ = detail != nullptr ? *detail : PELORIX_ERROR{};
    last_text_ = ErrorText(operation, status, detail);
    if (show_box && status != PELORIX_STATUS_OK)
        ShowError(last_text_);
    // Handed back unchanged, so callers can test the call to Report itself.
    return status;
}

void StatusReporter::ShowError(const std::string& text) {
    box_.Ask(text, "Error", plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

} // namespace objscout
