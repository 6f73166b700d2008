// Process-wide start and end of the system layer. Only the first OSAInit of a
// process does the work and only the last OSAClose undoes it; the init lock is
// held throughout, so a second caller never sees a half-initialised layer.
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/utsname.h>

#include "osa.h"
#include "osa_internal.h"

namespace {

std::mutex g_init_lock;
int32_t g_init_count = 0;

bool platform_supported() {
    struct utsname name;
    if (uname(&name) == 0 && std::strcmp(name.sysname, "Linux") == 0)
        return true;
    std::fputs("Unsupported operating system platform\n", stderr);
    return false;
}

bool first_init() {
    if (!platform_supported())
        return false;
    osa::reset_counters();
    if (!osa::log_open())
        return false;
    if (!osa::config_open()) {
        osa::log_close();
        return false;
    }
    return true;
}

} // namespace

extern "C" PLX_EXPORT BOOLEAN OSAInit(void) {
    std::lock_guard lock(g_init_lock);
    if (g_init_count++ > 0)
        return TRUE;
    if (first_init())
        return TRUE;
    --g_init_count;
    return FALSE;
}

extern "C" PLX_EXPORT BOOLEAN OSAClose(void) {
    std::lock_guard lock(g_init_lock);
    if (g_init_count <= 0 || --g_init_count > 0)
        return TRUE;
    osa::heap_destroy();
    osa::config_close();
    osa::log_close();
    return TRUE;
}
