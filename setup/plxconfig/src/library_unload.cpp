// The end of the shared library, when the process unloads it or exits; the
// port table goes with the library's state.
#include <cstdio>

namespace {

__attribute__((destructor)) void unload_plxconfig() {
    std::fputs("PLXCONFIG: cleaning up...\n", stderr);
}

} // namespace
