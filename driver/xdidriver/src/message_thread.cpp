#include "message_thread.h"

#include "BacGeneral.h"
#include "SingleEvent.h"
#include "alarm_routing.h"
#include "control_tags.h"
#include "cov_update.h"
#include "driver_log.h"
#include "driver_state.h"
#include "driver_threads.h"

namespace xdi {

namespace {

constexpr uint32_t kWaitMs = 50;

// What ended a wait: pending notifications, the host's shutdown order, or
// nothing (no message, or the shutdown flag).
enum class Woken { kNotifications, kShutdown, kNone };

class MessageLoop {
public:
    explicit MessageLoop(CBacGeneral& client) : client_(client) {}

    // Host messages and the notification event, 50 ms each, until
    // notifications are pending, the host orders a shutdown or the
    // shutdown flag is set.
    Woken Wait() {
        CSingleEvent* event = CSingleEvent::GetInstance();
        while (!ShutdownRequested()) {
            // The settings are loaded once the cold start has gone through.
            if (!controls_.Resolved() && Started(State().owner.load()))
                controls_.Resolve(State().hostClient);
            if (HostMessage() == Woken::kShutdown)
                return Woken::kShutdown;
            if (event != nullptr && event->Wait(kWaitMs) == CSingleEvent::kSignalled)
                return Woken::kNotifications;
            if (event == nullptr)
                WaitForShutdown(kWaitMs);
        }
        return Woken::kNone;
    }

    void Drain() {
        BACnetMessage_common record{};
        while (!ShutdownRequested() && client_.GetBACMsgParam(&record) != 0)
            HandleRecord(client_, record);
    }

private:
    // One host message, or none within 50 ms.
    Woken HostMessage() {
        const uint8_t host = State().hostClient;
        if (host == BRX_NO_CLIENT)
            return Woken::kNone;
        BRX_MSG message{};
        const uint16_t rc = BrxWaitMsg(host, &message, kWaitMs);
        if (rc == 0)
            return Woken::kShutdown;
        if (rc != BRX_MSG_DELIVERED)
            return Woken::kNone;
        switch (message.code) {
        case BRX_MSG_SHUTDOWN:
            return Woken::kShutdown;
        case BRX_MSG_TAG_VALUE:
            controls_.Changed(client_, message.id, message.value);
            break;
        case BRX_MSG_ALERT:
        case BRX_MSG_ALERT_ERASED:
            HandleAlertMessage(client_, message);
            break;
        default:
            break;
        }
        return Woken::kNone;
    }

    CBacGeneral& client_;
    ControlTags controls_;
};

// The host ordered a shutdown: its client goes now, and the driver's end
// will not remove it again.
void RemoveHostClient(CBacGeneral& client) {
    BrxErr(kErrCode, "BACnet: Info, XdiThread received shutdown signal, remove client...");
    const uint8_t host = State().hostClient.exchange(BRX_NO_CLIENT);
    if (host == BRX_NO_CLIENT)
        return;
    if (XDI_DRIVER_CONTEXT* owner = State().owner.load())
        owner->hostClientId = BRX_NO_CLIENT;
    BrxRmClient(host);
    BrxErr(kErrCode, "BACnet: Info, XdiThread client removed");
    SignalShutdown(&client);
}

} // namespace

void HandleRecord(CBacGeneral& client, const BACnetMessage_common& record) {
    if (record.kind == BACnetMessage_common::kValue) {
        CTagList* tags = State().tags;
        if (tags != nullptr && client.isDeviceEnable(record.value.device))
            CovUpdate(*tags, record.value);
    } else if (record.kind == BACnetMessage_common::kAlarm) {
        if (client.isDeviceEnable(record.alarm.device))
            StoreAlarm(client, record.alarm);
    }
}

void XdiThread(CBacGeneral& client) {
    BrxErr(kErrCode, "BACnet: Info, XdiThread started successfully");
    MessageLoop loop(client);
    while (!ShutdownRequested()) {
        const Woken woken = loop.Wait();
        if (woken == Woken::kNotifications)
            loop.Drain();
        else if (woken == Woken::kShutdown)
            RemoveHostClient(client);
    }
    BrxErr(kErrCode, "BACnet: Info, XdiThread has been stopped successfully");
}

} // namespace xdi
