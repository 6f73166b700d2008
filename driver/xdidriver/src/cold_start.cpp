// The driver's start: every step in order; a failure returns 2 at once and
// leaves what exists for the end of the driver.
#include <cinttypes>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "AlarmRules.h"
#include "BacGeneral.h"
#include "DmqManager.h"
#include "DriverJobs.h"
#include "TagList.h"
#include "alarm_start.h"
#include "comm_monitor.h"
#include "discovery_thread.h"
#include "driver_log.h"
#include "driver_state.h"
#include "driver_threads.h"
#include "message_thread.h"
#include "operations.h"
#include "shared_client.h"
#include "single_instance.h"

namespace xdi {

namespace {

constexpr int kStarted = 0;
constexpr int kStartFailed = 2;
constexpr uint32_t kAlertSeverityTo = 50000;
constexpr uint32_t kAlertZoneTo = 50000;
constexpr int32_t kEveryTarget = -1;
constexpr uint32_t kFirstManagerWaitMs = 10000;
constexpr uint32_t kSecondManagerWaitMs = 5000;
constexpr uint32_t kNetworkControlSelector = 13;
// The default APDU time-out in ms is ten times the host's communication time-out.
constexpr uint32_t kTimeoutToMs = 10;

// Log flag bits of the console's log page.
constexpr uint32_t kLogOnline = 1u << 0;
constexpr uint32_t kLogOnlineBySize = 1u << 1;
constexpr uint32_t kLogHistorical = 1u << 2;
constexpr uint32_t kLogHistoricalBySize = 1u << 3;
constexpr uint32_t kLogBySessions = 1u << 4;

// Works on one copy of the settings, so all setters see the same state. Each limit is passed with
// its own on/off bit: flags of 5 turn on the online and the historical log and leave both size
// limits and the session limit off.
void ApplyLogSettings(CBacGeneral& client) {
    const LogSettings s = DmqManager.CopyLogSettings();
    CBrxBAC_ErrLog& log = client.GetLog();
    log.EnableLog((s.flags & kLogOnline) != 0);
    log.SetLogSizeLimit((s.flags & kLogOnlineBySize) != 0, static_cast<int>(s.onlineSizeLimit));
    log.EnableHisLog((s.flags & kLogHistorical) != 0);
    log.SetHisLogSizeLimit((s.flags & kLogHistoricalBySize) != 0,
                           static_cast<int>(s.historicalSizeLimit));
    log.SetHisLogSessionLimit((s.flags & kLogBySessions) != 0, static_cast<int>(s.sessionLimit));
    log.SetLevel(static_cast<LEVEL>(s.level));
    log.SetFilter(static_cast<uint16_t>(s.logFilter));
}

// A network-control tag holding 0 keeps its network's devices out of the
// handle table, before the first discovery.
void ApplyNetworkControlTags(CBacGeneral& client, uint8_t hostClient) {
    const GeneralSettings general = DmqManager.CopyGeneralSettings();
    for (const NetworkControlTag& entry : general.networkTags) {
        // The settings file keeps the tag's name; its id is the host's.
        uint32_t tagId = entry.hostTagId;
        // The stored id is the starting value, and the lookup by name may replace it with the
        // host's current one.
        BrxGetGateId(hostClient, entry.tagName.c_str(), &tagId);
        double value = 0;
        const uint16_t rc = BrxGetGateVal(hostClient, kNetworkControlSelector, tagId, &value, 0, 0);
        // A tag that cannot be read leaves its network enabled, and the loop goes on with the next
        // tag.
        if (rc != BRX_OK) {
            BrxErr(kErrCode,
                   "BACnet: Error, Cannot get network control tag value, netId = %d, tagId = "
                   "%" PRIu32 ", rc = %d",
                   static_cast<int>(entry.network), tagId, static_cast<int>(rc));
            continue;
        }
        if (value == 0.0) {
            client.DisableNetwork(entry.network);
            LogDebugInfo("BACnet: Info, XDIDRIVER, ColdStart, disable network %" PRIu32,
                         entry.network);
        }
    }
}

// Steps 3 to 5: the single instance, the host client and the host process.
// Returns -1 to go on, else the result of the start.
int ConnectToHost(XDI_DRIVER_CONTEXT* context) {
    std::string reason;
    // The lock comes before the host client is made, so a second instance ends here without
    // registering one.
    switch (TakeInstanceLock(&reason)) {
    case InstanceLock::kTaken:
        State().owner = context;
        break;
    case InstanceLock::kHeldElsewhere:
        LogDebugInfo("BACnet: Error, XDIDRIVER, Second call of ColdStart");
        BrxErr(kErrCode, "BACnet: Error, Only one instance of driver allowed");
        return kStartFailed;
    case InstanceLock::kUnavailable:
        LogDebugInfo("BACnet: Error, XDIDRIVER, Cannot create XdiDriverStarted: %s",
                     reason.c_str());
        BrxErr(kErrCode, "BACnet: Error, Cannot create the single-instance mark %s",
               reason.c_str());
        return kStartFailed;
    }
    uint8_t id = BRX_NO_CLIENT;
    const uint16_t rc = BrxMkClient("__XDIDRIVER_", 1, 0, &id);
    if (rc != BRX_OK) {
        BrxErr(kErrCode, "BACnet: Error, Cannot connect to BrxPro, rc = %hu", rc);
        return kStartFailed;
    }
    // Kept in two places: ColdStart goes on with the context's copy, while the alarm and monitor
    // code reads State().
    context->hostClientId = id;
    State().hostClient = id;
    uint32_t pid = 0;
    uint32_t second = 0;
    // The client's process must be this one. Otherwise the start ends with the success code but
    // without a client object or threads, and MarkStarted is not reached.
    if (BrxGetClientPID(id, 0, &pid, &second) != BRX_OK ||
        pid != static_cast<uint32_t>(::getpid())) {
        LogDebugInfo("BACnet: Info, XDIDRIVER, ColdStart has been called not from Brxpro");
        return kStarted;
    }
    // Lies outside the start results, which are 0 and 2, so ColdStart can test for a value of at
    // least 0 to stop.
    return -1;
}

// Steps 7 to 12: tag list, client object, its files and the client layer.
bool StartClient(XDI_DRIVER_CONTEXT* context, uint32_t commTimeout) {
    auto* tags = new CTagList;
    // The list is entered in the context and in State() before the next step can fail, so it can
    // still be found after a failed start. The monitor takes it from State().
    context->tags = tags;
    State().tags = tags;
    CBacGeneral* client = HoldClient();
    context->client = client;
    if (client == nullptr)
        return false;
    char intFile[32];
    // Driver number 3 gives "XDIBCN03.INT". The name is set ahead of InitClient.
    std::snprintf(intFile, sizeof intFile, "XDIBCN%02u.INT", context->driverNumber);
    client->SetConfigFileName(intFile);
    // Alarm rules are optional: a failed load is logged and the start continues.
    if (!AlarmRules.Load(CAlarmRules::DefaultFileName))
        client->LogErr("AlarmRules: Failed to load file AlarmRules.csv");
    if (client->InitClient() != PELORIX_STATUS_OK) {
        BrxErr(kErrCode, "BACnet: Error, BACnet client initialization failed, err = %s",
               client->GetBacLastErrorString());
        return false;
    }
    // A communication time-out of 300 becomes 3000 ms; a start without data passes 0.
    client->SetAPDUProps(commTimeout * kTimeoutToMs);
    return true;
}

void StartThreads(CBacGeneral& client, uint8_t hostClient, CTagList* tags) {
    PluginThreads& threads = Threads();
    // The thread bodies capture the client by reference, so the client has to outlive the threads.
    threads.message = std::make_unique<DriverThread>("XDIThread", [&client] { XdiThread(client); });
    DmqStartDriverJobs(client, tags);
    // The manager is started twice, with waits of 10000 and 5000 ms. The log settings are copied
    // from it after the first call and the network tags after the second, so the order of these
    // four lines matters.
    DmqManager.Start(hostClient, tags, kFirstManagerWaitMs);
    ApplyLogSettings(client);
    DmqManager.Start(hostClient, tags, kSecondManagerWaitMs);
    ApplyNetworkControlTags(client, hostClient);
    // The first discovery runs before the host's first read, so the tags of
    // the devices present read at once.
    client.DiscoverDevices();
    // Created after the discovery above has returned, because CommMonitor begins with a discovery
    // of its own.
    threads.monitor =
        std::make_unique<DriverThread>("CommMonitor", [&client] { CommMonitor(client); });
    threads.discovery =
        std::make_unique<DriverThread>("DiscoverDevice", [&client] { DiscoverDevice(client); });
}

} // namespace

int ColdStart(XDI_CALL* call) {
    LogDebugInfo("BACnet: Info, XDIDRIVER, ColdStart enter");
    XDI_DRIVER_CONTEXT* context = call->context;
    if (context == nullptr)
        return kStartFailed;
    // Cleared before the first step that can fail, so an early return leaves null pointers and no
    // client id in the context rather than old values.
    context->tags = nullptr;
    context->client = nullptr;
    context->hostClientId = BRX_NO_CLIENT;
    context->driverNumber = call->driverNumber;
    const int connected = ConnectToHost(context);
    if (connected >= 0)
        return connected;
    // Stored before any thread exists, so the threads find the choice already made.
    State().alarmStart = ChooseAlarmStart();
    const auto* start = static_cast<const XDI_COLD_START*>(call->data);
    const uint32_t commTimeout = start != nullptr ? start->commTimeout : 0;
    if (!StartClient(context, commTimeout))
        return kStartFailed;
    auto* client = static_cast<CBacGeneral*>(context->client);
    const uint8_t hostClient = context->hostClientId;
    // Alerts are requested before the message thread is created; if the host refuses, the start
    // fails with no thread running.
    const uint16_t rc =
        BrxRqAlertMsg(hostClient, 1, 0, 0, kAlertSeverityTo, kEveryTarget, 0, kAlertZoneTo, 0, 0);
    if (rc != BRX_OK) {
        BrxErr(kErrCode, "BrxAct: Error, BrxRqAlertMsg failed, rc = %d", static_cast<int>(rc));
        return kStartFailed;
    }
    StartThreads(*client, hostClient, static_cast<CTagList*>(context->tags));
    // Reached when every step has succeeded; the early returns above leave the driver unmarked.
    MarkStarted(context, true);
    BrxErr(kErrCode, "BACnet: Info, Init completed successfuly");
    return kStarted;
}

} // namespace xdi
