// The object's life and the start and stop of the client layer.
#include <cstdio>
#include <new>

#include "BacGeneral.h"
#include "BacTexts.h"
#include "ObjTree.h"
#include "client_containers.h"
#include "client_numbers.h"
#include "cov_intake.h"
#include "created_once.h"
#include "event_intake.h"
#include "notification_queue.h"
#include "process_id.h"

namespace {

brxlink::CreatedOnce<CBacGeneral> g_client;

constexpr char kDefaultConfigFile[] = "XDIBCN01.INT";

} // namespace

CBacGeneral* CBacGeneral::GetInstance() {
    return g_client.Get([] { return new (std::nothrow) CBacGeneral(); });
}

CBacGeneral::CBacGeneral() : objTree_(std::make_unique<CObjTree>()) {
    // Each parameter gets its initial value here, before StartClientLayer reads the configuration
    // file.
    for (const CParamDesc& row : ConfigParamDesc)
        this->*row.value = row.initial;
    std::snprintf(configFileName_, sizeof configFileName_, "%s", kDefaultConfigFile);
    brxlink::Notifications().SetLogger([this](const std::string& line) { LogErr(line.c_str()); });
}

CBacGeneral::~CBacGeneral() {
    g_client.Forget(this);
    // The logger captured this object in the constructor, so it has to be removed before the
    // object is gone.
    brxlink::Notifications().SetLogger(nullptr);
    // Gives back only this object's references: with 2 of its own out of 3 in the layer, the loop
    // ends with 1 left and the layer still open.
    while (clientRefs_ > 0)
        CloseInstance();
}

// The first reference over all objects starts the layer; later ones are only counted, in the layer
// and in this object. The lock is held during the start, so a second caller waits for its outcome.
// A failed start changes neither count, so no CloseInstance is owed for it.
PELORIX_STATUS CBacGeneral::InitClient() {
    brxlink::ClientLayer& layer = brxlink::ClientLayerState();
    std::lock_guard<std::mutex> hold(layer.lock);
    if (layer.references == 0) {
        const PELORIX_STATUS status = StartClientLayer();
        if (status != PELORIX_STATUS_OK)
            return status;
    }
    ++layer.references;
    ++clientRefs_;
    return PELORIX_STATUS_OK;
}

// Runs with the layer's lock held by InitClient, so nothing called from here may enter InitClient
// or CloseInstance.
PELORIX_STATUS CBacGeneral::StartClientLayer() {
    CliInit init{};
    PelorixInitCliInit(&init, brxlink::kLibraryMajor, brxlink::kLibraryMinor);
    PelorixSetCliInitMaxDevices(&init, brxlink::kDeviceImages);
    PelorixSetCliInitMaxObjects(&init, brxlink::kObjectsPerImage);
    PelorixSetCliInitDeviceProps(&init, nullptr, 0);
    const PELORIX_STATUS started = PelorixClientInit(&init, 0);
    if (started != PELORIX_STATUS_OK) {
        // The library's own status is recorded here, while the caller gets the same result
        // whatever the cause.
        SetErrorStatus(started, nullptr);
        return PELORIX_STATUS_SERVICE_NOT_FOUND;
    }
    // A name given to SetConfigFileName while the layer runs is read here at the next start from
    // zero references.
    LoadConfigFile(configFileName_);
    LoadDir();
    std::string failure;
    const PELORIX_STATUS registered = brxlink::RegisterProcessIdentifier(ProcessId, failure);
    if (registered != PELORIX_STATUS_OK) {
        // Without an identifier of its own the driver would run without
        // notifications; the layer is not left half started.
        LogErr(failure.c_str());
        SetErrorStatus(registered, nullptr);
        PelorixClose();
        return registered;
    }
    LogDebugInfo("BACnet: Info, BRXLINK, Process ID = %d", ProcessId);
    // The intake is started before the first hook is set, so a notification that arrives at once
    // finds it running.
    brxlink::StartEventIntake();
    PelorixSetHook(PELORIX_HOOK_CONF_EVENT_NOTIFICATION, brxlink::ConfirmedEventHook);
    PelorixSetHook(PELORIX_HOOK_UNCONF_EVENT_NOTIFICATION, brxlink::UnconfirmedEventHook);
    PelorixSetHook(PELORIX_HOOK_CONF_COV_NOTIFICATION, brxlink::ConfirmedCovHook);
    PelorixSetHook(PELORIX_HOOK_UNCONF_COV_NOTIFICATION, brxlink::UnconfirmedCovHook);
    return PELORIX_STATUS_OK;
}

void CBacGeneral::CloseInstance() {
    brxlink::ClientLayer& layer = brxlink::ClientLayerState();
    std::lock_guard<std::mutex> hold(layer.lock);
    // A surplus close ends here and cannot take away a reference that belongs to another object.
    if (clientRefs_ == 0)
        return;
    --clientRefs_;
    // With two objects holding one reference each, the first close goes from 2 to 1 and returns;
    // the second reaches 0 and shuts the layer down, still under the lock, so a concurrent
    // InitClient waits and then starts afresh.
    if (--layer.references > 0)
        return;
    // The intake thread ends first: it reads from devices through the link.
    brxlink::StopEventIntake();
    // Give the identifier back before the link goes, so that a new start
    // of this process finds it free.
    PelorixUnregisterProcessID(static_cast<DWORD>(ProcessId));
    PelorixClose();
}

void CBacGeneral::SetConfigFileName(const char* name) {
    // snprintf cuts a name that is too long and still terminates it; a null pointer must not reach
    // %s.
    std::snprintf(configFileName_, sizeof configFileName_, "%s", name != nullptr ? name : "");
}

uint32_t CBacGeneral::GetProcessId() const {
    return static_cast<uint32_t>(ProcessId);
}

void CBacGeneral::LogErr(const char* text) {
    log_.Log(0, 0xFFFF, CBrxBAC_ErrLog::kError, 0, text);
}

void CBacGeneral::LogInf(const char* text) {
    log_.Log(0, 0xFFFF, CBrxBAC_ErrLog::kInfo, 0, text);
}

CBrxBAC_ErrLog& CBacGeneral::GetLog() {
    return log_;
}

const PELORIX_PROPERTY_ID* CBacGeneral::GetObjectPropList(PELORIX_OBJECT_TYPE type) {
    return TxtObjectPropList(type);
}

unsigned CBacGeneral::GetObjectPropsNumber(PELORIX_OBJECT_TYPE type) {
    return TxtObjectPropsNumber(type);
}
