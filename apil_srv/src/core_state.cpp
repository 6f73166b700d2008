// The one state of the core in this library.
#include "core_state.h"

ApilCoreState& ApilCore() {
    static ApilCoreState state;
    return state;
}
