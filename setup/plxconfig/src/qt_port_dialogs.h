// The Qt dialogs of the ports and the port table, which the library uses
// unless a test sets dialogs of its own (SetDialogs).
#pragma once

#include "port_dialogs.h"

namespace plxcfg {

PortDialogs& QtDialogs();

} // namespace plxcfg
