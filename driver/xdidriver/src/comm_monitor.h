// CommMonitor: watches every known device. A device that stops answering
// raises one communication-error alert and its change-of-value tags go
// offline; when it answers again the alert ends, its subscriptions are
// renewed and its alarms reconciled. At its end the monitor cancels the
// subscriptions the driver made.
#pragma once

class CBacGeneral;

namespace xdi {

void CommMonitor(CBacGeneral& client);

// Cancels every change-of-value subscription of the tag list on devices
// that answer, and takes this computer out of their recipient lists.
void CancelSubscriptions(CBacGeneral& client);

} // namespace xdi
