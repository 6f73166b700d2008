// The driver plug-in brxhost loads and the calls it makes into it.
#pragma once

#include <memory>
#include <string>

#include "brx_host.h"

class Plugin {
public:
    // Loads an absolute path that only its owner and root may write; nullptr
    // with the reason in error otherwise.
    static std::unique_ptr<Plugin> load(const std::string& path, uint32_t driver,
                                        std::string* error);
    // The library stays loaded until the process ends: its threads may outlive a failed end.
    ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // XdiMain with the driver's context and number.
    int call(uint32_t operation, void* data);
    XdiBrowseExFn browse() const { return browse_; }
    XdiBrowseFreeFn browse_free() const { return browse_free_; }
    BrxXRefGetXdiBcnDataFn xref() const { return xref_; }
    BrxXRefReleaseXdiBcnDataFn xref_release() const { return xref_release_; }

private:
    Plugin() = default;
    void* handle_ = nullptr;
    uint32_t driver_ = 0;
    XDI_DRIVER_CONTEXT context_{};
    XdiMainFn main_ = nullptr;
    XdiBrowseExFn browse_ = nullptr;
    XdiBrowseFreeFn browse_free_ = nullptr;
    BrxXRefGetXdiBcnDataFn xref_ = nullptr;
    BrxXRefReleaseXdiBcnDataFn xref_release_ = nullptr;
};

// Loads libbrxsimex.so from libbrxsim.so's folder with its symbols global,
// so that the plug-in finds BrxStartAlarmEx among the loaded libraries.
bool load_alarm_ex(std::string* error);
