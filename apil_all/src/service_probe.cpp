// Telling a missing service from one of another version: such a service holds
// a lock on "Pelorix Semaphore 1004" in the run directory while it lives. No
// program of this system takes it.
#include <new>
#include <string>

#include "link_ops.h"
#include "plx_rundir.h"

namespace apil {

APIL_RV probe_service() {
    try {
        std::string path = plxrun::RunDirectory() + "/Pelorix Semaphore 1004";
        return plxrun::LockFileHeld(path) ? APIL_RV_INCONSISTENT_VERSIONS : APIL_RV_NO_LINK;
    } catch (const std::bad_alloc&) {
        return APIL_RV_NO_LINK;
    }
}

} // namespace apil
