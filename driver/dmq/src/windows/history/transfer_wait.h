// The History page's wait between two looks at a running manual transfer.
#pragma once

#include <functional>

// Runs the window's events until running answers false, the console is
// ending, or periodMs have passed, looking every periodMs / steps: the
// window thread never sleeps, and the transfer's end is seen within a step.
void WaitForTransferStep(const std::function<bool()>& running, int periodMs, int steps);
