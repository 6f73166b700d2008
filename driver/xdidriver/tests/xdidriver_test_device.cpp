// The plug-in tests' device of the server library (device 1, its objects in
// data/xdidriver_device.tpi), served until SIGTERM. Reads and writes are
// logged by the shared hooks ("Device: write 1:3 property 85 priority 8 type
// 4"), subscriptions as "Device: SubscribeCOV 5:2 process 1 confirmed 0",
// cancellations as "Device: SubscribeCOV 5:2 process 1 cancel",
// acknowledgements as "Device: AcknowledgeAlarm 0:3 state 2 source xdidriver".
// A write of 1001 to 1004 to analog-output 3 makes the device send, to the
// writer, an event notification (see Trigger): the writer's host tags drive
// the device's alarms.
#include <chrono>
#include <thread>

#include "osa.h"
#include "plxaccess.h"
#include "plxenums.h"
#include "plxserver.h"
#include "plxserver_notifications.h"
#include "test_device_support.h"

// Starts a server with the library, installs one hook per service of interest and then sleeps
// until the stop signal; from there on the work happens in the hooks. Each write passes through
// TriggerWriteHook, which may start a delayed SendEvent on a thread of its own and then leaves the
// write itself to the shared WriteHook. The acknowledge and subscribe hooks log and answer the
// request themselves, while the two list hooks log and hand it back to the library. The hooks
// share no mutable state of this file: what the delayed thread needs is copied into it.
extern "C" TEMPLATE_DEVICE XdiDriverDevice;

namespace {
constexpr DWORD kInstance = 1;
constexpr WORD kObjectCapacity = 16;

constexpr DWORD kSubscriber = 2;
constexpr DWORD kAlarmPriority = 120;
// The wait is in the started thread, not in the hook, so the answer to the triggering write can go
// out before the event arrives at the writer.
constexpr auto kAfterTheAnswer = std::chrono::milliseconds(200);

// What a write of 1001 to 1004 sends: an off-normal alarm of analog-input 3
// (sequence number 0), its acknowledgement notification, its return to
// normal, and a buffer-ready notification of trend-log 7.
enum Trigger { kOffNormal = 1001, kAckNotification, kToNormal, kBufferReady };

// Fills one out-of-range event that fits three of the triggers, varying only notify type and
// states, then replaces the parts that differ for kBufferReady. The address comes by value because
// this runs after the write hook has returned.
void SendEvent(PELORIX_ADDRESS to, int trigger) {
    PELORIX_EN_MANDATORY mandatory{};
    mandatory.ProcessID = kSubscriber;
    mandatory.Stamp.Tag = PELORIX_TIME_STAMP_SEQ_NUMBER;
    mandatory.Stamp.SeqNumber = 0;
    mandatory.NotClass = 1;
    mandatory.Priority = kAlarmPriority;
    mandatory.EventType = PLX_EVENT_TYPE_OUT_OF_RANGE;
    mandatory.NotifyType =
        trigger == kAckNotification ? PLX_NOTIFY_ACK_NOTIFICATION : PLX_NOTIFY_ALARM;
    PELORIX_EN_COND cond{};
    cond.AckRequired = TRUE;
    // The pairs are: 1001 and 1002 go from normal to off-normal, 1003 from off-normal to normal,
    // 1004 from normal to normal.
    cond.FromState = trigger == kToNormal ? PLX_EVENT_STATE_OFFNORMAL : PLX_EVENT_STATE_NORMAL;
    cond.ToState = trigger == kOffNormal || trigger == kAckNotification ? PLX_EVENT_STATE_OFFNORMAL
                                                                        : PLX_EVENT_STATE_NORMAL;
    cond.Values.Tag = PLX_EVENT_TYPE_OUT_OF_RANGE;
    // The figures agree with each other for an alarm: 31.5 is 1.5 above the limit of 30.0, more
    // than the deadband of 0.5.
    cond.Values.OutOfRange.ExceedingValue = 31.5;
    // The zeroed record has a bit count of 0, so the four status flags need their length set.
    PelorixSetBitStringBitCount(&cond.Values.OutOfRange.StatusFlags, 4);
    cond.Values.OutOfRange.Deadband = 0.5;
    cond.Values.OutOfRange.ExceededLimit = 30.0;
    PELORIX_EVENT_INFO event{};
    event.InitDevice = {PLX_OBJ_DEVICE, kInstance};
    event.InitObject = {PLX_OBJ_ANALOG_INPUT, 3};
    if (trigger == kBufferReady) {
        mandatory.EventType = PLX_EVENT_TYPE_BUFFER_READY;
        // Clears the out-of-range figures first, so that none of them remain beside the
        // buffer-ready members; the tag here and the event type above must name the same kind.
        cond.Values = {};
        cond.Values.Tag = PLX_EVENT_TYPE_BUFFER_READY;
        cond.Values.BufferReady.BufferProp.ObjID = {PLX_OBJ_TREND_LOG, 7};
        cond.Values.BufferReady.BufferProp.PropID = PLX_PROP_LOG_BUFFER;
        cond.Values.BufferReady.BufferProp.Index = -1;
        event.InitObject = {PLX_OBJ_TREND_LOG, 7};
    }
    event.MessageTextType = PELORIX_NO_MESSAGE_TEXT;
    // The event refers to the two records by pointer, so both have to stay in scope until the send
    // call below has returned.
    event.MandParams = &mandatory;
    event.CondParams = &cond;
    PELORIX_ERROR error{};
    const PELORIX_STATUS s =
        PelorixConfEventNotificationEx(nullptr, &to, &event, nullptr, nullptr, nullptr, &error);
    OSALogMessage(OSA_LOG_INFO, "Device: sent event %d, status %u", trigger, s);
}

// Adds to the shared WriteHook without replacing it: a trigger value is still logged and handled
// like any other write, and the return value is always that of WriteHook.
DWORD TriggerWriteHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                       void* info) {
    const auto* w = static_cast<const PELORIX_WRITE_INFO*>(info);
    // The null and type checks stand before PelorixGetContentsReal, which is to be called on a
    // REAL value only. Writes to other objects or properties skip the trigger.
    if (w->ObjectID.Type == PLX_OBJ_ANALOG_OUTPUT && w->ObjectID.InstNum == 3 &&
        w->PropID == PLX_PROP_PRESENT_VALUE && w->Value != nullptr &&
        w->Value->Type == PELORIX_DT_REAL) {
        // The cast drops the fraction, so 1002.7 counts as 1002, and 1000.9 becomes 1000 and
        // triggers nothing.
        const int trigger = static_cast<int>(PelorixGetContentsReal(w->Value));
        if (trigger >= kOffNormal && trigger <= kBufferReady) {
            // The thread outlives this call, so it captures a copy of the address and not the
            // requester pointer.
            const PELORIX_ADDRESS to = *requester;
            std::thread([to, trigger] {
                std::this_thread::sleep_for(kAfterTheAnswer);
                SendEvent(to, trigger);
            }).detach();
        }
    }
    return WriteHook(handle, requester, own, info);
}

DWORD AckHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_ACK_ALARM*>(info);
    // The source may be null, and printing a null pointer with %s is undefined, hence the empty
    // text in the log call.
    const char* source = static_cast<const char*>(r->AckSource);
    OSALogMessage(OSA_LOG_INFO, "Device: AcknowledgeAlarm %u:%u state %u source %s",
                  r->ObjectID.Type, r->ObjectID.InstNum, r->EventState,
                  source != nullptr ? source : "");
    // The hook answers the request itself and returns 0, in contrast to the list hooks, which send
    // nothing and return kHandBack.
    PelorixSrvcResponse(handle);
    return 0;
}

// Changes of a list (the recipient list of notification-class 1) are logged
// ("Device: AddListElement 15:1 property 102") and answered from the
// database.
constexpr DWORD kHandBack = 1;
// Serves both list services, which deliver the same record type; it gets no request handle and so
// leaves the answer to the library.
DWORD ListHook(const char* kind, void* info) {
    const auto* r = static_cast<const PELORIX_ARLE_HOOK_INFO*>(info);
    OSALogMessage(OSA_LOG_INFO, "Device: %s %u:%u property %u", kind, r->ObjectID.Type,
                  r->ObjectID.InstNum, r->PropID);
    return kHandBack;
}
DWORD AddListHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return ListHook("AddListElement", info);
}
DWORD RemoveListHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return ListHook("RemoveListElement", info);
}

DWORD SubscribeHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(info);
    // One hook receives both subscriptions and cancellations; this flag tells them apart, and both
    // are answered the same way below.
    if (r->Subscription)
        OSALogMessage(OSA_LOG_INFO, "Device: SubscribeCOV %u:%u process %u confirmed %u",
                      r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID, r->NotifType);
    else
        OSALogMessage(OSA_LOG_INFO, "Device: SubscribeCOV %u:%u process %u cancel",
                      r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID);
    PelorixSrvcResponse(handle);
    return 0;
}
} // namespace

// Exits with 1 when the OSA layer does not start, 2 when the server does not, and 0 after a
// regular stop.
int main() {
    SetReadHookLog("Device", 0);
    // Done before anything that may start threads, since a new thread inherits the signal mask of
    // its creator; the stop signal is then left for WaitForStopSignal.
    BlockStopSignal();
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &XdiDriverDevice, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK) {
        OSALogMessage(OSA_LOG_ERROR, "Device: PelorixServerInit status %u", s);
        // Only the OSA layer is up at this point, so it alone is closed.
        OSAClose();
        return 2;
    }
    PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, ReadHook);
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, TriggerWriteHook);
    PelorixSetHook(PELORIX_HOOK_ACKNOWLEDGE_ALARM, AckHook);
    PelorixSetHook(PELORIX_HOOK_ADD_LIST_ELEMENT, AddListHook);
    PelorixSetHook(PELORIX_HOOK_REMOVE_LIST_ELEMENT, RemoveListHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, SubscribeHook);
    // Follows the hook installation, so that requests find the hooks in place; the "serves" line
    // comes after both and can be waited for.
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
