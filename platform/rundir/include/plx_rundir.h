// The run directory of an installation: every process of one installation
// meets there (pipe sockets, lock files that stand for named objects, the
// service's status file).
#pragma once

#include <string>

namespace plxrun {

// $PELORIX_RUNDIR when set and not empty, else /run/pelorix.
std::string RunDirectory();

// True while a live process holds a lock on the file at path. A file that
// nobody holds was left behind by an owner that died, and counts as free.
bool LockFileHeld(const std::string& path);

} // namespace plxrun
