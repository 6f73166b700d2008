// The single-instance mark "XdiDriverStarted": a lock file of that name in
// the run directory, held with flock while the driver runs, so that a second
// start in this or another process of the installation is refused.
#pragma once

#include <string>

namespace xdi {

enum class InstanceLock { kTaken, kHeldElsewhere, kUnavailable };

// Takes the lock; on kUnavailable, why into reason.
InstanceLock TakeInstanceLock(std::string* reason);
// Gives it back; nothing when this process does not hold it.
void ReleaseInstanceLock();

} // namespace xdi
