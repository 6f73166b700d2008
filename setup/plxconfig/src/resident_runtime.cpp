// The OpenMP runtime stays loaded once this library has brought it in.
//
// Qt's core library depends on libgomp (through its BLAKE2 hashing). When
// libgomp loads, it allocates the process's CPU affinity mask and keeps it for
// the life of the process: nothing frees it when the runtime is unloaded. A
// host that loads and unloads this library again and again would lose that
// mask on every round, so the runtime is kept loaded after the first, as it is
// in a program that links it from the start.
#include <dlfcn.h>

namespace {

constexpr const char* kOpenMpRuntime = "libgomp.so.1";

__attribute__((constructor)) void keep_openmp_runtime_loaded() {
    // Marks the runtime only if it is already loaded; without it there is
    // nothing to keep.
    void* runtime = dlopen(kOpenMpRuntime, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    if (runtime != nullptr)
        dlclose(runtime);
}

} // namespace
