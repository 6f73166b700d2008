// The choice of a file that goes with an alarm (printer, fax and e-mail, or
// voice): it must have the expected extension and lie in the host's working
// folder, where a file from elsewhere is copied.
#pragma once

#include <optional>
#include <string>

#include "plx_prompt.h"

namespace dmq::alarms {

struct AlarmFileChoice {
    const char* filter;      // "Kind (*.ext)"
    const char* extension;   // upper case, without the dot
    const char* copyFailure; // the message when the copy fails
    std::string title;       // of the message boxes
    std::string workingFolder;
};

// The chosen file's name without its folder, or nothing when the user gave
// up. start is the name shown first.
std::optional<std::string> ChooseAlarmFileName(const AlarmFileChoice& choice,
                                               const std::string& start,
                                               plxprompt::FileChooser& files,
                                               plxprompt::MessageBox& messages);

} // namespace dmq::alarms
