// The data-link tests' name for the shared network-namespace runner.
#pragma once

#include "plx_netns.h"
