// The readable trace of an event notification on standard output.
#pragma once

#include <string>

#include "plxclient.h"

namespace brxlink {

// The trace of one notification, at most 1023 characters; tag is "conf
// notif: " or "unconf notif: ".
std::string EventTrace(const PELORIX_EVENT_INFO& event, const char* tag);

// Writes text to standard output in one write, so that traces of notifications
// taken on different threads never interleave.
void WriteTrace(const std::string& text);

} // namespace brxlink
