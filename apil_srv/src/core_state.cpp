// The one state of the core in this library.
#include "core_state.h"

#include <chrono>
#include <thread>

ApilCoreState& ApilCore() {
    static ApilCoreState state;
    return state;
}

void ApilWaitForExports() {
    while (ApilCore().exports_running.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
