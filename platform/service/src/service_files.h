// The files one service instance keeps in the run directory: the status file
// and the instance lock.
#pragma once

#include <string>

#include <sys/types.h>

#include "plx_service.h"

namespace plxsvc::detail {

enum class ReadResult { Ok, Missing, Failed };

// Writes the status file through a temporary file and a rename, so readers
// see the old text or the new one, never a part.
bool WriteStatusFile(const std::string& rundir, const Status& status);
// Reads at most limit octets; a longer file fails.
ReadResult ReadSmallFile(const std::string& path, size_t limit, std::string& text);

// The lock a live instance holds on the run directory's lock file. Returns
// the descriptor, or -1 (errno EWOULDBLOCK when another instance holds it).
int TakeInstanceLock(const std::string& rundir);

struct InstanceProbe {
    bool failed = false;  // the lock file exists but cannot be examined
    bool running = false; // somebody holds the lock
    pid_t holder = 0;     // its pid, 0 when it cannot be seen from here
};
InstanceProbe ProbeInstance(const std::string& rundir);

} // namespace plxsvc::detail
