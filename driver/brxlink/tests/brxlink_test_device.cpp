// A device of the server library for the client layer's tests, served until
// SIGTERM with the logging ReadProperty and WriteProperty hooks; the first
// argument is the read hook's delay in milliseconds. Reads of the
// description of analog-value 21 and 22 make it send change-of-value
// notifications; it takes COV subscriptions and logs time synchronisations.
// Built twice: with the template brxlink_device.tpi (device 1001,
// analog-output 1 commandable, 25 objects in all), and with
// brxlink_schedule_device.tpi (the same instance with commandable objects, a
// calendar, a schedule and utc-offset -60) as brxlink_test_tag_device.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "osa.h"
#include "plxaccess.h"
#include "plxenums.h"
#include "plxserver.h"
#include "plxserver_notifications.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE BrxlinkDevice;

namespace {
constexpr DWORD kInstance = 1001;
constexpr WORD kObjectCapacity = 32;
constexpr DWORD kUnconfirmedNotifier = 21, kConfirmedNotifier = 22;
constexpr DWORD kSubscriber = 2;
constexpr auto kAfterTheAnswer = std::chrono::milliseconds(200);

// A change-of-value notification of analog-value instance to the reader:
// present-value 21.5, status-flags with fault set, a 6-bit string
// (event-enable, bits 0 and 5 set) and object-name.
void SendCov(PELORIX_ADDRESS to, DWORD instance, bool confirmed) {
    double present = 21.5;
    PELORIX_BIT_STRING flags{}, six{};
    PelorixSetBitStringBitCount(&flags, 4);
    PelorixSetBitStringBit(&flags, 1, TRUE);
    PelorixSetBitStringBitCount(&six, 6);
    PelorixSetBitStringBit(&six, 0, TRUE);
    PelorixSetBitStringBit(&six, 5, TRUE);
    char name[] = "Value";
    PELORIX_PROPERTY_VALUE values[4] = {};
    const DWORD properties[4] = {PLX_PROP_PRESENT_VALUE, PLX_PROP_STATUS_FLAGS,
                                 PLX_PROP_EVENT_ENABLE, PLX_PROP_OBJECT_NAME};
    for (int i = 0; i < 4; ++i) {
        values[i].PropID = properties[i];
        values[i].Index = -1;
        values[i].Priority = -1;
    }
    PelorixInitContentsToVar(&values[0].Value, PELORIX_DT_REAL, &present, sizeof present);
    PelorixInitContentsToVar(&values[1].Value, PELORIX_DT_BIT_STRING, &flags, sizeof flags);
    PelorixInitContentsToVar(&values[2].Value, PELORIX_DT_BIT_STRING, &six, sizeof six);
    PelorixInitContentsToVar(&values[3].Value, PELORIX_DT_STRING, name, sizeof name);
    const PELORIX_OBJECT_ID device{PLX_OBJ_DEVICE, kInstance};
    const PELORIX_OBJECT_ID object{PLX_OBJ_ANALOG_VALUE, instance};
    PELORIX_COV_NOTIF notification{};
    PelorixInitCOVNotification(&notification, kSubscriber, &device, &object, 0, values, 4);
    PELORIX_ERROR error{};
    const PELORIX_STATUS s =
        confirmed ? PelorixConfCOVNotificationEx(nullptr, &to, &notification, nullptr, nullptr,
                                                 nullptr, &error)
                  : PelorixUnconfCOVNotificationEx(nullptr, &to, &notification, nullptr);
    OSALogMessage(OSA_LOG_INFO, "Device: sent COV notification of 2:%u, status %u", instance, s);
}

// Reads of the description of analog-value 21 and 22 make the device send
// an unconfirmed and a confirmed notification to the reader, after the
// answer.
DWORD NotifyingReadHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                        void* info) {
    const auto* read = static_cast<const PELORIX_READ_INFO*>(info);
    const DWORD instance = read->ObjectID.InstNum;
    if (read->ObjectID.Type == PLX_OBJ_ANALOG_VALUE && read->PropID == PLX_PROP_DESCRIPTION &&
        (instance == kUnconfirmedNotifier || instance == kConfirmedNotifier)) {
        const PELORIX_ADDRESS to = *requester;
        std::thread([to, instance] {
            std::this_thread::sleep_for(kAfterTheAnswer);
            SendCov(to, instance, instance == kConfirmedNotifier);
        }).detach();
    }
    return ReadHook(handle, requester, own, info);
}

// Subscriptions are logged ("Device: SubscribeCOV 2:1 process 2 confirmed 0
// lifetime 0", "... SubscribeCOVProperty 2:1 property 28 ...", a
// cancellation as "cancel") and accepted.
DWORD SubscribeHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(info);
    if (r->Subscription)
        OSALogMessage(
            OSA_LOG_INFO, "Device: SubscribeCOV %u:%u process %u confirmed %u lifetime %u",
            r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID, r->NotifType, r->Lifetime);
    else
        OSALogMessage(OSA_LOG_INFO, "Device: SubscribeCOV %u:%u process %u cancel",
                      r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID);
    PelorixSrvcResponse(handle);
    return 0;
}

DWORD SubscribePropertyHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*,
                            void* info) {
    const auto* r = static_cast<const PELORIX_COVP_INFO*>(info);
    if (PelorixIsCOVPInfoSubscription(r))
        OSALogMessage(OSA_LOG_INFO,
                      "Device: SubscribeCOVProperty %u:%u property %u process %u confirmed %u "
                      "lifetime %u",
                      r->ObjectID.Type, r->ObjectID.InstNum, r->MonitoredProp.PropID, r->ProcessID,
                      r->ConfFlag, r->Lifetime);
    else
        OSALogMessage(OSA_LOG_INFO,
                      "Device: SubscribeCOVProperty %u:%u property %u process %u cancel",
                      r->ObjectID.Type, r->ObjectID.InstNum, r->MonitoredProp.PropID, r->ProcessID);
    PelorixSrvcResponse(handle);
    return 0;
}

// Time synchronisations are logged: "Device: UTC time synchronization
// 2004-3-7 14:5:0" or "Device: time synchronization ...".
DWORD TimeHook(const char* kind, void* info) {
    const PELORIX_DATE_TIME& t = static_cast<const PELORIX_TIME_SYNC_INFO*>(info)->DateTime;
    OSALogMessage(OSA_LOG_INFO, "Device: %s %u-%u-%u %u:%u:%u", kind, t.Date.Year,
                  static_cast<unsigned>(t.Date.Month), t.Date.DayOfMonth, t.Time.Hour,
                  t.Time.Minute, t.Time.Second);
    return 1;
}
DWORD UtcTimeHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return TimeHook("UTC time synchronization", info);
}
DWORD LocalTimeHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return TimeHook("time synchronization", info);
}
} // namespace

int main(int argc, char** argv) {
    SetReadHookLog("Device", argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0);
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &BrxlinkDevice, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "Device: PelorixServerInit status %u", s);
        OSAClose();
        return 2;
    }
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, NotifyingReadHook);
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, WriteHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, SubscribeHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY, SubscribePropertyHook);
    PelorixSetHook(PELORIX_HOOK_UTC_TIME_SYNCHRONIZATION, UtcTimeHook);
    PelorixSetHook(PELORIX_HOOK_TIME_SYNCHRONIZATION, LocalTimeHook);
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
