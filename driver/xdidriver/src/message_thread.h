// XdiThread: the plug-in's message thread. One loop serves the host client's
// messages (the shutdown order, control-tag changes, alert changes) and the
// notification queue (changed values and alarms).
#pragma once

class CBacGeneral;

namespace xdi {

void XdiThread(CBacGeneral& client);

} // namespace xdi
