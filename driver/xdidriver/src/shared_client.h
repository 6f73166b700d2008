// The client object is one per process and shared by the running driver and
// the browse functions. Each user holds it while it works and starts the
// client layer for itself (InitClient and CloseInstance are counted); the
// object is deleted only when its last holder lets it go, so a browse
// session never ends the layer or the object the driver is using.
#pragma once

class CBacGeneral;

namespace xdi {

// The process's client object, counted as held; null when it cannot be made.
CBacGeneral* HoldClient();
// Gives one hold back; the last deletes the object.
void DropClient(CBacGeneral* client);

} // namespace xdi
