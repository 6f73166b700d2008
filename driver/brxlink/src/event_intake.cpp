#include "event_intake.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "BacGeneral.h"
#include "client_numbers.h"
#include "device_address.h"
#include "event_trace.h"
#include "notification_queue.h"
#include "tag_results.h"
#include "tag_text.h"

namespace brxlink {

namespace {

constexpr char kNameUnread[] = "<error reading object name>";

// An alarm record and what its texts are read from.
struct PendingAlarm {
    BACnetMessage_alarm record;
    PELORIX_OBJECT_ID eventObject;
    bool readTexts;
};

// Copies text into a field of room bytes, cut so that no UTF-8 sequence is
// split.
void CopyCut(const char* text, char* field, size_t room) {
    size_t length = strnlen(text, room - 1);
    if (text[length] != '\0')
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// A text property of the event object, whole, cut to the field.
bool ReadText(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, PELORIX_PROPERTY_ID property,
              char* field, size_t room) {
    std::vector<uint8_t> buffer(kReadBufferSize);
    PELORIX_PROPERTY_CONTENTS value{};
    if (!PelorixInitContentsToBuf(&value, buffer.data(), kReadBufferSize) ||
        ReadDeviceProperty(device, object, property, kWholeValue, value, nullptr) !=
            PELORIX_STATUS_OK)
        return false;
    char text[kTagTextMax + 1];
    TagText(value, property, text);
    CopyCut(text, field, room);
    return true;
}

// Name and description as the device gives them, when the layer has a
// handle for the device.
void ReadTexts(PendingAlarm& alarm) {
    BACnetMessage_alarm& r = alarm.record;
    if (r.device > PELORIX_MAX_INSTANCE)
        return;
    const PELORIX_HDEVICE device = PelorixDeviceInstNumToHandle(r.device);
    if (device == nullptr)
        return;
    if (!ReadText(device, alarm.eventObject, PLX_PROP_OBJECT_NAME, r.name, sizeof r.name))
        std::snprintf(r.name, sizeof r.name, "%s", kNameUnread);
    if (!ReadText(device, alarm.eventObject, PLX_PROP_DESCRIPTION, r.description,
                  sizeof r.description) ||
        r.description[0] == '\0')
        std::snprintf(r.description, sizeof r.description, "%s", r.name);
}

void Queue(const BACnetMessage_alarm& alarm) {
    BACnetMessage_common record{};
    record.kind = BACnetMessage_common::kAlarm;
    record.alarm = alarm;
    Notifications().Push(record);
    SetSingleEvent();
}

class EventIntake {
public:
    // A process that ends without closing the layer still has its thread
    // joined, never left running past the queue it fills.
    ~EventIntake() { Stop(); }

    void Start() {
        std::lock_guard<std::mutex> hold(runLock_);
        if (thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(lock_);
            running_ = true;
        }
        thread_ = std::thread([this] { Run(); });
    }

    void Stop() {
        std::lock_guard<std::mutex> hold(runLock_);
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(lock_);
            running_ = false;
        }
        wake_.notify_all();
        thread_.join();
    }

    // Hands a record to the thread; without a running thread, or with a
    // full backlog, it is queued at once without its texts.
    void Hand(const PendingAlarm& alarm) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (running_ && pending_.size() < NotificationQueue::kCapacity) {
                pending_.push_back(alarm);
                wake_.notify_one();
                return;
            }
        }
        Queue(alarm.record);
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            wake_.wait(lock, [this] { return !running_ || !pending_.empty(); });
            if (pending_.empty())
                return;
            PendingAlarm alarm = pending_.front();
            pending_.pop_front();
            const bool reading = running_ && alarm.readTexts;
            lock.unlock();
            if (reading)
                ReadTexts(alarm);
            Queue(alarm.record);
            lock.lock();
        }
    }

    std::mutex runLock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<PendingAlarm> pending_;
    bool running_ = false;
    std::thread thread_;
};

EventIntake& Intake() {
    static EventIntake intake;
    return intake;
}

// The object a buffer-ready notification is about, from its parameters.
void TakeBufferObject(const PELORIX_NOTIFICATION_PARAMETER& values, DWORD eventType,
                      PELORIX_OBJECT_ID& object) {
    if (values.Tag != eventType)
        return;
    if (eventType == PLX_EVENT_TYPE_BUFFER_READY_OLD)
        object = values.BufferReadyOld.BufferObj;
    else if (eventType == PLX_EVENT_TYPE_BUFFER_READY)
        object = values.BufferReady.BufferProp.ObjID;
}

PendingAlarm AlarmOf(const PELORIX_EVENT_INFO& event) {
    PendingAlarm alarm{};
    BACnetMessage_alarm& r = alarm.record;
    r.device = event.InitDevice.InstNum;
    r.object = event.InitObject;
    alarm.eventObject = event.InitObject;
    r.toState = -1;
    if (const PELORIX_EN_MANDATORY* m = event.MandParams) {
        r.process = m->ProcessID;
        r.stamp = m->Stamp;
        r.priority = m->Priority;
        r.eventType = m->EventType;
    }
    const PELORIX_EN_COND* c = event.CondParams;
    if (c == nullptr)
        return alarm;
    alarm.readTexts = true;
    const DWORD notifyType = event.MandParams != nullptr ? event.MandParams->NotifyType : 0;
    if (notifyType == PLX_NOTIFY_ACK_NOTIFICATION) {
        r.transition = 2;
        r.toState = 0;
    } else {
        r.transition = c->ToState != PLX_EVENT_STATE_NORMAL ? 1 : 0;
        r.ackRequired = c->AckRequired;
        r.toState = static_cast<int32_t>(c->ToState);
    }
    TakeBufferObject(c->Values, r.eventType, r.object);
    return alarm;
}

void TakeIn(const void* info, const char* tag) {
    const auto* event = static_cast<const PELORIX_EVENT_INFO*>(info);
    if (event == nullptr)
        return;
    WriteTrace(EventTrace(*event, tag));
    Intake().Hand(AlarmOf(*event));
}

} // namespace

void StartEventIntake() {
    Intake().Start();
}

void StopEventIntake() {
    Intake().Stop();
}

DWORD ConfirmedEventHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    // The record is the library's until the answer; nothing here waits for
    // a device, so the answer follows at once.
    TakeIn(info, "conf notif: ");
    PelorixSrvcResponse(handle);
    return kHookDone;
}

DWORD UnconfirmedEventHook(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    TakeIn(info, "unconf notif: ");
    return kHookDone;
}

} // namespace brxlink
