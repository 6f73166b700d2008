// The frame of the start and close exports of the libraries that hold local
// devices: the system layer, the init guard, the init flag and the data
// mutex around what each library builds.
#pragma once

#include <functional>

#include "plxcommon.h"

// Starts the system layer, runs start under the init guard and sets the init
// flag when it succeeds; a failure closes the system layer again.
PELORIX_STATUS ApilRunStart(const std::function<APIL_RV()>& start);

// Creates the data mutex and takes it without limit (-51 when it cannot be
// made); the drop releases and deletes it.
APIL_RV ApilCreateDataMutex();
void ApilDropDataMutex();

// Stops the link and its threads and waits for the exports that still hold
// the library, then, with the data mutex held, frees the library's devices
// and drops the mutex. 1 when the library was started,
// 0 when not, -10 while another start or close runs.
int ApilRunClose(const std::function<void()>& free_devices);
