// The plug-in loaded into the test process beside the host runtime, as the
// host loads it, with its exports bound.
#pragma once

#include <dlfcn.h>

#include <dirent.h>

#include <fstream>
#include <set>
#include <string>

#include "brx_host.h"
#include "plx_testenv.h"

namespace xditest {

// Opens the plug-in's shared library from the build's bin directory and binds its entry points by
// name, so that a test drives it with plain calls in its own process. A test checks loaded() first
// and takes the loader's text from error() if it is false; call() goes straight through the bound
// main entry and so needs loaded() to be true. thread_names() shows from outside whether the
// plug-in's threads run.
class LoadedPlugin {
public:
    LoadedPlugin() {
        const std::string path = (plxtest::build_dir() / "bin" / "xdidriver.so").string();
        // RTLD_NOW resolves the library's function references here, so an unresolved one fails the
        // load and not a later call.
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr)
            return;
        main_ = reinterpret_cast<XdiMainFn>(::dlsym(handle_, "XdiMain"));
        browse_ = reinterpret_cast<XdiBrowseExFn>(::dlsym(handle_, "XdiBrowseEx"));
        browse_free_ = reinterpret_cast<XdiBrowseFreeFn>(::dlsym(handle_, "XdiBrowseFree"));
        xref_ = reinterpret_cast<BrxXRefGetXdiBcnDataFn>(::dlsym(handle_, "BrxXRefGetXdiBcnData"));
        xref_release_ = reinterpret_cast<BrxXRefReleaseXdiBcnDataFn>(
            ::dlsym(handle_, "BrxXRefReleaseXdiBcnData"));
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // False after a failed dlopen as well as after a missing XdiMain; it says nothing about the
    // other four entry points.
    bool loaded() const { return main_ != nullptr; }
    std::string error() const {
        // dlerror clears its message when read, so a second call returns "".
        const char* e = ::dlerror();
        return e != nullptr ? e : "";
    }

    int call(XDI_DRIVER_CONTEXT* context, uint32_t operation, void* data, uint32_t driver = 1) {
        XDI_CALL c{};
        c.context = context;
        c.operation = operation;
        c.driverNumber = driver;
        c.data = data;
        return main_(&c);
    }
    XdiBrowseExFn browse() const { return browse_; }
    XdiBrowseFreeFn browse_free() const { return browse_free_; }
    BrxXRefGetXdiBcnDataFn xref() const { return xref_; }
    BrxXRefReleaseXdiBcnDataFn xref_release() const { return xref_release_; }

private:
    // Never unloaded: the plug-in's statics live to the end of the process,
    // as they do in the host.
    void* handle_ = nullptr;
    XdiMainFn main_ = nullptr;
    XdiBrowseExFn browse_ = nullptr;
    XdiBrowseFreeFn browse_free_ = nullptr;
    BrxXRefGetXdiBcnDataFn xref_ = nullptr;
    BrxXRefReleaseXdiBcnDataFn xref_release_ = nullptr;
};

// The names of this process's threads.
inline std::multiset<std::string> thread_names() {
    // A multiset, since several threads may carry the same name.
    std::multiset<std::string> names;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (const dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.')
            continue;
        // A thread can end after its entry was listed; the open then fails and an empty name is
        // inserted.
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    ::closedir(tasks);
    return names;
}

} // namespace xditest
