// Starting programs from a tool: the service itself, detached, and short
// commands that are waited for.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace plxsvc::detail {

// Starts the program at an absolute path in a session of its own, no child
// of the caller, with standard input from /dev/null and its output appended
// to log_file (/dev/null when empty). The caller's NOTIFY_SOCKET is not
// passed on. True with the program's pid once it was executed.
bool SpawnDetached(const std::string& program, const std::string& log_file, pid_t& pid);

// Runs the command (argv[0] an absolute path) with its output discarded and
// gives its exit status; -1 when it could not run, died of a signal or took
// longer than the limit (it is killed then).
int RunCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

} // namespace plxsvc::detail
