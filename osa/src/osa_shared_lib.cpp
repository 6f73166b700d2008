// Loadable libraries (the data links the service loads by name). Only an
// absolute path is loaded, and only a file that nobody but its owner and root
// can change: the library runs with the service's rights.
#include <dlfcn.h>
#include <sys/stat.h>

#include "osa.h"
#include "osa_pipe_frame.h"

namespace {

// Group or world write access lets others than the owner and root replace the code.
bool writable_by_others(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool safe_to_load(const char* file) {
    if (file[0] != '/') {
        OSALogMessage(OSA_LOG_ERROR, "OSAOpenDl: %s refused: not an absolute path", file);
        errno = EINVAL;
        return false;
    }
    struct stat st;
    if (stat(file, &st) != 0)
        return false;
    if (writable_by_others(st)) {
        OSALogMessage(OSA_LOG_ERROR,
                      "OSAOpenDl: %s refused: others than its owner and root may write it", file);
        errno = EACCES;
        return false;
    }
    return true;
}

} // namespace

extern "C" PLX_EXPORT void* OSAOpenDl(const char* file) {
    if (file == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    if (!safe_to_load(file))
        return nullptr;
    void* module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        OSALogMessage(OSA_LOG_WARNING, "OSAOpenDl: %s", dlerror());
        errno = ENOEXEC;
    }
    return module;
}

extern "C" PLX_EXPORT void* OSAGetProcAddress(void* module, const char* name) {
    if (module == nullptr || name == nullptr)
        return osa::invalid_argument<void*>(nullptr);
    return dlsym(module, name);
}

extern "C" PLX_EXPORT int32_t OSACloseDl(void* module) {
    if (module == nullptr)
        return osa::invalid_argument<int32_t>(0);
    return dlclose(module) == 0 ? 1 : 0;
}
