// The restart of the stack service after a change of its configuration.
#pragma once

#include "messages.h"
#include "plx_prompt.h"
#include "plx_service_control.h"

namespace plxcfg {

// Asks whether to restart now; true on Yes.
bool ConfirmRestart(plxprompt::MessageBox& box);

// Stops the service (one that is not running is not stopped) and starts it
// again, each with a wait of at most the options' limit; a failure is shown
// in a box and ends the restart.
void RestartStack(plxprompt::MessageBox& box, const plxsvc::ControlOptions& options);

} // namespace plxcfg
