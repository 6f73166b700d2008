// Where the sockets and lock files of one installation live.
#include <cstdlib>

#include "osa_internal.h"

namespace osa {

std::string rundir() {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    if (dir != nullptr && dir[0] != '\0')
        return dir;
    return "/run/pelorix";
}

} // namespace osa
