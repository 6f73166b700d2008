// The state of the API core inside one library: the init flag, the settings
// it keeps, the init guard, its three private locks and the device table.
// Each of plxserver, plxclient and plxgateway carries its own copy.
#pragma once

#include <atomic>
#include <cstdint>

#include "osa.h"
#include "plxapicore.h"
#include "plxcommon.h"
#include "plxenums.h"

// What differs between the libraries that carry the core; each defines it.
struct ApilLibraryProfile {
    const char* group;                 // registry group: "Srv\\", "Cli\\" or "Gtw\\"
    void (*services)(uint8_t bits[5]); // services it registers with the service
    bool compares_network;             // device addresses compared with their network
    // The library's handlers of incoming services by choice (30 confirmed,
    // 10 unconfirmed), beside the core's own; NULL where it has none.
    uint32_t (*const* conf_handlers)(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
    void (*const* unconf_handlers)(uint32_t tsm, TL_BUFFER* request, TSM_INFO* info);
    // Where an accepted DeviceCommunicationControl puts its value: the
    // service's value of the library, or of the addressed device (given by
    // its address); NULL where the library holds no local device.
    APIL_RV (*set_dcc)(const NADDRESS* device, uint32_t value);
    // Requests leave from the device the caller names as their source (one
    // of the library's own); otherwise the source parameter is not used.
    bool sends_from_source;
};

// The library-wide value, whatever the device.
APIL_RV ApilSetLibraryDcc(const NADDRESS* device, uint32_t value);

// A communication control value as the started library's version knows
// it: applications written for versions before 4.1 know no
// disable-initiation, and their 2 means disable.
uint32_t ApilDccValueOfVersion(uint32_t value);

// A link address in the API's form, the octets it does not use zero.
void ApilDecodeAddress(const NADDRESS& in, PELORIX_ADDRESS& out);
extern const ApilLibraryProfile ApilLibrary;

// A core export that a library may replace with a form of its own: the
// library's definition is the one linked.
#define APIL_REPLACEABLE __attribute__((weak))

struct ApilDeviceRecord;

struct ApilCoreState {
    std::atomic<uint8_t> initialised{0};
    OSA_HANDLE data_mutex = nullptr;
    uint32_t object_db_timeout = 1000;
    uint8_t all_process_ids = 0;
    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    std::atomic<int32_t> init_guard{1};
    std::atomic<uint32_t> starts{0}; // successful starts so far
    std::atomic<uint32_t> exports_running{0};
    OSA_PRIVATE_MUTEX hook_lock = nullptr;
    OSA_PRIVATE_MUTEX cli_tsm_lock = nullptr;
    OSA_PRIVATE_MUTEX srv_tsm_lock = nullptr;
    PelorixHookProc conf_hooks[PLX_CONF_CHOICES] = {};
    PelorixHookProc unconf_hooks[PLX_UNCONF_CHOICES] = {};
    ApilDeviceRecord* devices = nullptr;
    uint32_t device_count = 0;
};

ApilCoreState& ApilCore();

inline bool ApilIsInitialised() {
    return ApilCore().initialised.load() != 0;
}

// An export's hold on the started library: a close waits for every hold to
// end before it frees what the export may be using.
class ApilExportScope {
public:
    ApilExportScope() : held_(enter()) {}
    ~ApilExportScope() {
        if (held_)
            ApilCore().exports_running.fetch_sub(1);
    }
    ApilExportScope(const ApilExportScope&) = delete;
    ApilExportScope& operator=(const ApilExportScope&) = delete;
    // False when the library is not started (the export returns at once).
    bool held() const { return held_; }

private:
    static bool enter() {
        ApilCoreState& core = ApilCore();
        core.exports_running.fetch_add(1);
        if (core.initialised.load() != 0)
            return true;
        core.exports_running.fetch_sub(1);
        return false;
    }
    bool held_;
};

// The first statement of an export (or of the helper that is its whole
// body): holds the started library until the export returns, or returns
// `not_started` at once when the library is not started.
#define APIL_HOLD_LIBRARY(not_started)                                                             \
    ApilExportScope apil_library_hold;                                                             \
    if (!apil_library_hold.held())                                                                 \
    return not_started

// The data lock the calling thread holds for the application, taken with
// PelorixLockData or kept by a start that returns holding it: its unlock
// releases it even while a close waits for it (the close cannot go on
// before), never a lock of an earlier start.
void ApilNoteApplicationLock();
// One such hold of the calling thread in the current start given up; false
// when it has none.
bool ApilDropApplicationLock();

// For a close, once the init flag is clear and the link stopped: returns
// when no export holds the library any more.
void ApilWaitForExports();

// A private lock held for a scope.
class ApilLocked {
public:
    explicit ApilLocked(OSA_PRIVATE_MUTEX m) : m_(m) { OSAWaitForPrivateMutex(m_); }
    ~ApilLocked() { OSAReleasePrivateMutex(m_); }
    ApilLocked(const ApilLocked&) = delete;
    ApilLocked& operator=(const ApilLocked&) = delete;

private:
    OSA_PRIVATE_MUTEX m_;
};

// The data mutex held for a scope: without limit, or for a bounded wait
// whose outcome held() tells.
class ApilDataLock {
public:
    explicit ApilDataLock(int32_t ms = OSA_INFINITE)
        : held_(OSAWaitForMutex(ApilCore().data_mutex, ms) == OSA_WAIT_OK) {}
    ~ApilDataLock() {
        if (held_)
            OSAReleaseMutex(ApilCore().data_mutex);
    }
    ApilDataLock(const ApilDataLock&) = delete;
    ApilDataLock& operator=(const ApilDataLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_;
};
