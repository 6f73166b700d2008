// The service manager's notification protocol: one datagram of
// newline-separated assignments to the unix socket NOTIFY_SOCKET names.
#pragma once

#include <string>
#include <string_view>

#include "plx_service.h"

namespace plxsvc::detail {

// The socket is a path ("/...") or an abstract name ("@..."); any other name
// is refused.
bool SendNotify(const std::string& socket_name, std::string_view message);

// What the service manager hears about a reported state.
std::string NotifyMessage(State state, uint32_t exit_code, pid_t pid);

} // namespace plxsvc::detail
