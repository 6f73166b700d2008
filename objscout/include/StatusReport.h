// The browser's error reporting: every stack call is reported by operation
// name and status; the last status, error record and text are kept, and a
// box (caption "Error", stop icon) is shown where the caller asks for one and
// the status is not 0.
#pragma once

#include <string>

#include "pelorix_status.h"
#include "plx_prompt.h"
#include "plxaccess.h"

namespace objscout {

// "%s:\r\n%s (%d)" with the operation, the status text and the status; with
// detail and status 64, 65 or 66 "\r\n%s (%d)" with the error-code, reject
// or abort text and number of the error record; then, on a line of its own,
// what the failure means in words (ErrorMeaning), where there is more to say
// than the codes.
std::string ErrorText(const std::string& operation, PELORIX_STATUS status,
                      const PELORIX_ERROR* detail);

class StatusReporter {
public:
    explicit StatusReporter(plxprompt::MessageBox& box) : box_(box) {}

    // Records the outcome and returns status. detail null: no detail line.
    PELORIX_STATUS Report(const std::string& operation, PELORIX_STATUS status,
                          const PELORIX_ERROR* detail, bool show_box);
    // A box with text, caption "Error" and the stop icon.
    void ShowError(const std::string& text);

    PELORIX_STATUS LastStatus() const { return last_status_; }
    const PELORIX_ERROR& LastError() const { return last_error_; }
    const std::string& LastText() const { return last_text_; }
    plxprompt::MessageBox& Box() { return box_; }

private:
    plxprompt::MessageBox& box_;
    PELORIX_STATUS last_status_ = PELORIX_STATUS_OK;
    PELORIX_ERROR last_error_{};
    std::string last_text_;
};

} // namespace objscout
