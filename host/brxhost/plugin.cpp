/*
 * Loads the driver plug-in as a shared library and passes operations to it. The file's path and
 * mode are tested before dlopen, because a library's initialisers already run while it loads; the
 * exports are then looked up by name. A separate function loads the extended alarm library that
 * lies beside the host runtime.
 */
#include "plugin.h"

#include <filesystem>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Group or world write access lets others than the owner and root replace the code.
bool safe_to_load(const std::string& path, std::string* error) {
    if (path.empty() || path[0] != '/') {
        *error = "the plug-in path must be absolute: " + path;
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "no plug-in file at " + path;
        return false;
    }
    // Mode 0775 carries the group write bit 0020 and is refused; 0755 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *error = "refusing the plug-in " + path + ": others than its owner and root may write it";
        return false;
    }
    return true;
}

template <typename Fn> Fn bind(void* handle, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(handle, name));
}

} // namespace

std::unique_ptr<Plugin> Plugin::load(const std::string& path, uint32_t driver, std::string* error) {
    if (!safe_to_load(path, error))
        return nullptr;
    std::unique_ptr<Plugin> p(new Plugin);
    // RTLD_NOW makes an unresolved function fail here, with a message, and not at its first call.
    p->handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p->handle_ == nullptr) {
        *error = std::string("cannot load the plug-in: ") + ::dlerror();
        return nullptr;
    }
    p->driver_ = driver;
    p->main_ = bind<XdiMainFn>(p->handle_, "XdiMain");
    p->browse_ = bind<XdiBrowseExFn>(p->handle_, "XdiBrowseEx");
    p->browse_free_ = bind<XdiBrowseFreeFn>(p->handle_, "XdiBrowseFree");
    p->xref_ = bind<BrxXRefGetXdiBcnDataFn>(p->handle_, "BrxXRefGetXdiBcnData");
    p->xref_release_ = bind<BrxXRefReleaseXdiBcnDataFn>(p->handle_, "BrxXRefReleaseXdiBcnData");
    // Only XdiMain is required. The other pointers stay null when an export is absent, so users of
    // the accessors must test them first.
    if (p->main_ == nullptr) {
        *error = "the plug-in has no XdiMain: " + path;
        return nullptr;
    }
    return p;
}

// The call record is new and zeroed each time, but context_ is the same object throughout, so what
// the plug-in stores there at one operation is there at the next.
int Plugin::call(uint32_t operation, void* data) {
    XDI_CALL c{};
    c.context = &context_;
    c.operation = operation;
    c.driverNumber = driver_;
    c.data = data;
    return main_(&c);
}

bool load_alarm_ex(std::string* error) {
    // dladdr names the library that holds BrxMkClient; from /a/libbrxsim.so the path becomes
    // /a/libbrxsimex.so.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&BrxMkClient), &info) == 0 || info.dli_fname == nullptr) {
        *error = "cannot find the host runtime library's folder";
        return false;
    }
    auto path = std::filesystem::path(info.dli_fname).parent_path() / "libbrxsimex.so";
    if (::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        *error = std::string("cannot load libbrxsimex.so: ") + ::dlerror();
        return false;
    }
    return true;
}
