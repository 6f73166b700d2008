// A device of the server library for the client layer's tests, served until
// SIGTERM with the logging ReadProperty and WriteProperty hooks; the first
// argument is the read hook's delay in milliseconds; the modes after it:
// "refuse-lists" rejects AddListElement and RemoveListElement, "slow-name"
// answers the object name of analog-value 25 5 s late.
// Reads of the description of some analog-values make it send notifications
// to the reader (see kTriggers); it takes COV subscriptions and
// AcknowledgeAlarm, and logs time synchronisations. It takes writes of the
// status-flags of binary-input 1 and of max-master that its database
// would refuse.
// Built twice: with the template brxlink_device.tpi (device 1001,
// analog-output 1 commandable, 28 objects in all, notification-class 1 with
// an empty recipient list), and with brxlink_schedule_device.tpi (the same
// instance with commandable objects, a calendar, a schedule, binary-input 1,
// local date and time 2004-03-07 14:05:00.50 and utc-offset -60) as
// brxlink_test_tag_device.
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
constexpr DWORD kSlowName = 25;
constexpr auto kSlowNameDelay = std::chrono::seconds(5);
// A SubscribeCOV of this analog-value is followed by an unconfirmed
// notification to the subscribing process.
constexpr DWORD kNotifiedOnSubscription = 23;
bool g_refuseLists = false;
bool g_slowName = false;

// A change-of-value notification of analog-value instance to the reader:
// present-value 21.5, status-flags with fault set, a 6-bit string
// (event-enable, bits 0 and 5 set) and object-name; with count 1 the present
// value alone. Returns the status of the send.
PELORIX_STATUS SendCov(PELORIX_ADDRESS to, DWORD instance, bool confirmed,
                       DWORD process = kSubscriber, DWORD count = 4) {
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
    PelorixInitCOVNotification(&notification, process, &device, &object, 0, values, count);
    PELORIX_ERROR error{};
    return confirmed ? PelorixConfCOVNotificationEx(nullptr, &to, &notification, nullptr, nullptr,
                                                    nullptr, &error)
                     : PelorixUnconfCOVNotificationEx(nullptr, &to, &notification, nullptr);
}

void SendLoggedCov(PELORIX_ADDRESS to, DWORD instance, bool confirmed) {
    const PELORIX_STATUS s = SendCov(to, instance, confirmed);
    OSALogMessage(OSA_LOG_INFO, "Device: sent COV notification of 2:%u, status %u", instance, s);
}

// An out-of-range alarm of analog-value instance, from normal to high limit
// (present value 31.5, deadband 0.5, limit 30), or with ack an acknowledgement
// notification of its off-normal state, as if sent by device from.
PELORIX_STATUS SendEvent(PELORIX_ADDRESS to, DWORD instance, bool confirmed, bool ack = false,
                         DWORD from = kInstance) {
    PELORIX_EN_MANDATORY mandatory{};
    mandatory.ProcessID = kSubscriber;
    mandatory.Stamp.Tag = 1;
    mandatory.Stamp.SeqNumber = 7;
    mandatory.NotClass = 1;
    mandatory.Priority = 100;
    mandatory.EventType = PLX_EVENT_TYPE_OUT_OF_RANGE;
    mandatory.NotifyType = ack ? PLX_NOTIFY_ACK_NOTIFICATION : PLX_NOTIFY_ALARM;
    PELORIX_EN_COND cond{};
    cond.AckRequired = TRUE;
    cond.FromState = PLX_EVENT_STATE_NORMAL;
    cond.ToState = ack ? PLX_EVENT_STATE_OFFNORMAL : PLX_EVENT_STATE_HIGH_LIMIT;
    cond.Values.Tag = PLX_EVENT_TYPE_OUT_OF_RANGE;
    cond.Values.OutOfRange.ExceedingValue = 31.5;
    PelorixSetBitStringBitCount(&cond.Values.OutOfRange.StatusFlags, 4);
    PelorixSetBitStringBit(&cond.Values.OutOfRange.StatusFlags, 0, TRUE);
    cond.Values.OutOfRange.Deadband = 0.5;
    cond.Values.OutOfRange.ExceededLimit = 30.0;
    PELORIX_EVENT_INFO event{};
    event.InitDevice = {PLX_OBJ_DEVICE, from};
    event.InitObject = {PLX_OBJ_ANALOG_VALUE, instance};
    event.MessageTextType = PELORIX_NO_MESSAGE_TEXT;
    event.MandParams = &mandatory;
    event.CondParams = &cond;
    PELORIX_ERROR error{};
    return confirmed ? PelorixConfEventNotificationEx(nullptr, &to, &event, nullptr, nullptr,
                                                      nullptr, &error)
                     : PelorixUnconfEventNotificationEx(nullptr, &to, &event, nullptr);
}

long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
}

// A confirmed event notification of analog-value 25, whose name the device
// answers late, then meanwhile a confirmed change of value of analog-value
// 22; both logged with the time their answer took.
void SendSlowEventAndCov(PELORIX_ADDRESS to) {
    auto start = std::chrono::steady_clock::now();
    PELORIX_STATUS s = SendEvent(to, 25, true);
    OSALogMessage(OSA_LOG_INFO, "Device: event of 2:25 answered, status %u, after %ld ms", s,
                  MillisecondsSince(start));
    std::this_thread::sleep_for(kAfterTheAnswer);
    start = std::chrono::steady_clock::now();
    s = SendCov(to, kConfirmedNotifier, true);
    OSALogMessage(OSA_LOG_INFO, "Device: COV of 2:22 answered, status %u, after %ld ms", s,
                  MillisecondsSince(start));
}

// A flood of unconfirmed changes of value of analog-value 23, paced so that
// the receive buffers on the way keep up.
void SendFlood(PELORIX_ADDRESS to) {
    constexpr int kFlood = 20000, kBurst = 50;
    int sent = 0;
    for (int i = 0; i < kFlood; ++i) {
        if (SendCov(to, 23, false, kSubscriber, 1) == PELORIX_STATUS_OK)
            ++sent;
        if (i % kBurst == kBurst - 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    OSALogMessage(OSA_LOG_INFO, "Device: flood of %d notifications sent", sent);
}

// What a read of the description of analog-value instance makes the device
// send, after the answer.
struct Trigger {
    DWORD instance;
    void (*send)(PELORIX_ADDRESS to);
};
const Trigger kTriggers[] = {
    {kUnconfirmedNotifier,
     [](PELORIX_ADDRESS to) { SendLoggedCov(to, kUnconfirmedNotifier, false); }},
    {kConfirmedNotifier, [](PELORIX_ADDRESS to) { SendLoggedCov(to, kConfirmedNotifier, true); }},
    {40, [](PELORIX_ADDRESS to) { SendEvent(to, 24, true); }},
    {41, [](PELORIX_ADDRESS to) { SendEvent(to, 2, true, true); }},
    {42, SendSlowEventAndCov},
    {43, SendFlood},
    {44, [](PELORIX_ADDRESS to) { SendEvent(to, 2, false, false, 4242); }},
    {45, [](PELORIX_ADDRESS to) { SendEvent(to, 2, false); }},
};

DWORD NotifyingReadHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                        void* info) {
    const auto* read = static_cast<const PELORIX_READ_INFO*>(info);
    if (read->ObjectID.Type == PLX_OBJ_ANALOG_VALUE && read->PropID == PLX_PROP_DESCRIPTION)
        for (const Trigger& t : kTriggers)
            if (t.instance == read->ObjectID.InstNum) {
                const PELORIX_ADDRESS to = *requester;
                std::thread([to, send = t.send] {
                    std::this_thread::sleep_for(kAfterTheAnswer);
                    send(to);
                }).detach();
            }
    if (g_slowName && read->ObjectID.Type == PLX_OBJ_ANALOG_VALUE &&
        read->ObjectID.InstNum == kSlowName && read->PropID == PLX_PROP_OBJECT_NAME) {
        std::this_thread::sleep_for(kSlowNameDelay);
        OSALogMessage(OSA_LOG_INFO, "Device: name of 2:25 answered late");
    }
    return ReadHook(handle, requester, own, info);
}

// A SubscribeCOV of analog-value 23 is followed by a notification to the
// subscribing process; every subscription is logged and accepted.
DWORD SubscribeHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                    void* info) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(info);
    if (r->Subscription && r->ObjectID.Type == PLX_OBJ_ANALOG_VALUE &&
        r->ObjectID.InstNum == kNotifiedOnSubscription) {
        const PELORIX_ADDRESS to = *requester;
        const DWORD process = r->ProcessID;
        std::thread([to, process] {
            std::this_thread::sleep_for(kAfterTheAnswer);
            SendCov(to, kNotifiedOnSubscription, false, process, 1);
        }).detach();
    }
    return SubscribeCovHook(handle, requester, own, info);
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

// AddListElement and RemoveListElement are logged ("Device: AddListElement
// 15:1 property 102") and answered from the database, or rejected when the
// device refuses them.
DWORD ListHook(const char* kind, DWORD handle, void* info) {
    const auto* r = static_cast<const PELORIX_ARLE_HOOK_INFO*>(info);
    OSALogMessage(OSA_LOG_INFO, "Device: %s %u:%u property %u%s", kind, r->ObjectID.Type,
                  r->ObjectID.InstNum, r->PropID, g_refuseLists ? " refused" : "");
    if (!g_refuseLists)
        return 1;
    PelorixSrvcReject(handle, PLX_REJECT_UNRECOGNIZED_SERVICE);
    return 0;
}
DWORD AddListHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return ListHook("AddListElement", handle, info);
}
DWORD RemoveListHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    return ListHook("RemoveListElement", handle, info);
}

// AcknowledgeAlarm is logged ("Device: AcknowledgeAlarm 2:24 process 2 state
// 3 stamp 1/7 source xdidriver") and accepted for the objects the device
// has, refused with unknown-object for others.
DWORD AckHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    const auto* r = static_cast<const PELORIX_ACK_ALARM*>(info);
    const char* source = static_cast<const char*>(r->AckSource);
    OSALogMessage(OSA_LOG_INFO,
                  "Device: AcknowledgeAlarm %u:%u process %u state %u stamp %u/%u source %s",
                  r->ObjectID.Type, r->ObjectID.InstNum, r->ProcessID, r->EventState,
                  r->TimeStamp.Tag, r->TimeStamp.SeqNumber, source != nullptr ? source : "");
    if (r->ObjectID.Type == PLX_OBJ_ANALOG_VALUE && r->ObjectID.InstNum <= kSlowName)
        PelorixSrvcResponse(handle);
    else
        PelorixSrvcError(handle, PLX_ERR_CLASS_OBJECT, PLX_ERR_UNKNOWN_OBJECT);
    return 0;
}

// The device has no max-master of its own: the value comes as its encoded
// octets (a PELORIX_RAW_ASN1 record), logged with their application tag ("Device: max-master tag 2
// value 64").
void LogRawUnsigned(const PELORIX_PROPERTY_CONTENTS* value) {
    constexpr unsigned kShortLengthMax = 4;
    if (value == nullptr || value->Type != PELORIX_DT_RAW_ASN1 || value->Buffer == nullptr ||
        value->BufferSize < sizeof(PELORIX_RAW_ASN1))
        return;
    PELORIX_RAW_ASN1 raw{};
    std::memcpy(&raw, value->Buffer, sizeof raw);
    if (raw.Data == nullptr || raw.DataLength == 0)
        return;
    const uint8_t* octets = raw.Data;
    const unsigned length = octets[0] & 0x07;
    if (length > kShortLengthMax || length + 1 > raw.DataLength)
        return;
    unsigned number = 0;
    for (unsigned i = 1; i <= length; ++i)
        number = (number << 8) | octets[i];
    OSALogMessage(OSA_LOG_INFO, "Device: max-master tag %u value %u", octets[0] >> 4, number);
}

// Writes are logged; the device also takes writes that its database refuses:
// the status-flags of binary-input 1, logged with their bits ("Device:
// flags of 3:1 set to (F,F,F,T)"), and max-master of the device.
DWORD AcceptingWriteHook(DWORD handle, const PELORIX_ADDRESS* requester, const PELORIX_ADDRESS* own,
                         void* info) {
    const DWORD handBack = WriteHook(handle, requester, own, info);
    const auto* w = static_cast<const PELORIX_WRITE_INFO*>(info);
    const bool flags = w->ObjectID.Type == PLX_OBJ_BINARY_INPUT && w->ObjectID.InstNum == 1 &&
                       w->PropID == PLX_PROP_STATUS_FLAGS;
    const bool maxMaster = w->ObjectID.Type == PLX_OBJ_DEVICE && w->PropID == PLX_PROP_MAX_MASTER;
    if (!flags && !maxMaster)
        return handBack;
    const PELORIX_BIT_STRING* bits =
        w->Value != nullptr ? PelorixGetContentsBitStrPtr(w->Value) : nullptr;
    if (flags && bits != nullptr && bits->BitCount == 4) {
        char shown[] = "(F,F,F,F)";
        for (DWORD bit = 0; bit < 4; ++bit)
            if (PelorixTestBitStringBit(bits, bit))
                shown[1 + 2 * bit] = 'T';
        OSALogMessage(OSA_LOG_INFO, "Device: flags of 3:1 set to %s", shown);
    }
    if (maxMaster)
        LogRawUnsigned(w->Value);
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
    for (int i = 2; i < argc; ++i) {
        g_refuseLists = g_refuseLists || std::strcmp(argv[i], "refuse-lists") == 0;
        g_slowName = g_slowName || std::strcmp(argv[i], "slow-name") == 0;
    }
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
    PelorixSetHook(PELORIX_HOOK_WRITE_PROPERTY, AcceptingWriteHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV, SubscribeHook);
    PelorixSetHook(PELORIX_HOOK_SUBSCRIBE_COV_PROPERTY, SubscribePropertyHook);
    PelorixSetHook(PELORIX_HOOK_UTC_TIME_SYNCHRONIZATION, UtcTimeHook);
    PelorixSetHook(PELORIX_HOOK_TIME_SYNCHRONIZATION, LocalTimeHook);
    PelorixSetHook(PELORIX_HOOK_ADD_LIST_ELEMENT, AddListHook);
    PelorixSetHook(PELORIX_HOOK_REMOVE_LIST_ELEMENT, RemoveListHook);
    PelorixSetHook(PELORIX_HOOK_ACKNOWLEDGE_ALARM, AckHook);
    PelorixUnlockData();
    OSALogMessage(OSA_LOG_INFO, "Device: serves");
    WaitForStopSignal();
    PelorixClose();
    OSAClose();
    return 0;
}
