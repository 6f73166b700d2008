// This computer as a recipient of the notification classes of a device, and
// the acknowledgement of alarms that the host operator acknowledged.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BacGeneral.h"
#include "BacTexts.h"
#include "client_numbers.h"
#include "notification_queue.h"

namespace {

// What a recipient list is read into: a list longer than this cannot be
// read and is left unchanged.
constexpr WORD kRecipientListRoom = 20;
constexpr DWORD kWeekDays = 7;
constexpr DWORD kTransitions = 3;
// Start and end of day together make a destination valid round the clock, to the last hundredth.
constexpr PELORIX_TIME kStartOfDay{0, 0, 0, 0};
constexpr PELORIX_TIME kEndOfDay{23, 59, 59, 99};
constexpr uint32_t kNoDeviceRecipient = PELORIX_MAX_INSTANCE;
constexpr char kAckSource[] = "xdidriver";

bool SameTime(const PELORIX_TIME& a, const PELORIX_TIME& b) {
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second &&
           a.Hundredths == b.Hundredths;
}

bool SameBits(const PELORIX_BIT_STRING& a, const PELORIX_BIT_STRING& b) {
    // Strings of different length differ even when their common bits agree.
    if (a.BitCount != b.BitCount)
        return false;
    for (DWORD bit = 0; bit < a.BitCount; ++bit)
        if (CBacGeneral::TestBitStringBit(&a, bit) != CBacGeneral::TestBitStringBit(&b, bit))
            return false;
    return true;
}

// An address is the same by its MAC alone: the network number and the
// remote flag depend on where the list is read from.
bool SameRecipient(const PELORIX_RECIPIENT& a, const PELORIX_RECIPIENT& b) {
    // The tag says which of Device and Address holds the recipient, so it is compared before
    // either is read.
    if (a.Tag != b.Tag)
        return false;
    if (a.Tag == PELORIX_RECIPIENT_DEVICE)
        return a.Device.Type == b.Device.Type && a.Device.InstNum == b.Device.InstNum;
    const DWORD length = a.Address.MACLength;
    // The length comes from the entry, so it is held to the size of the MAC array before the bytes
    // are compared.
    if (length != b.Address.MACLength || length > PELORIX_MAC_SIZE)
        return false;
    return std::equal(a.Address.MAC, a.Address.MAC + length, b.Address.MAC);
}

bool SameDestination(const PELORIX_DESTINATION& a, const PELORIX_DESTINATION& b) {
    // All fields count, the process identifier included: an entry for this computer under another
    // process identifier is a different destination and is left alone.
    return a.ProcessID == b.ProcessID && SameTime(a.FromTime, b.FromTime) &&
           SameTime(a.ToTime, b.ToTime) && a.ConfFlag == b.ConfFlag && SameBits(a.Days, b.Days) &&
           SameBits(a.TransBits, b.TransBits) && SameRecipient(a.Recipient, b.Recipient);
}

// The recipient list of a notification class, read whole.
struct RecipientList {
    // The contents in value are set up on this array, so both must stay together while a list is
    // read, changed and written.
    PELORIX_DESTINATION entries[kRecipientListRoom];
    PELORIX_PROPERTY_CONTENTS value;

    WORD Count() const {
        const WORD held = value.ElementsNum;
        // The element count is cut to the room, so that no loop over the entries runs past the
        // array.
        return std::min<WORD>(held, kRecipientListRoom);
    }
    // The first entry equal to destination, or Count().
    WORD Find(const PELORIX_DESTINATION& destination) const {
        // Count() doubles as the mark for not found, so callers test the result against the count
        // before they use it as an index.
        WORD i = 0;
        while (i < Count() && !SameDestination(entries[i], destination))
            ++i;
        return i;
    }
};

} // namespace

PELORIX_DESTINATION CBacGeneral::ThisDestination(PELORIX_HDEVICE device) {
    // Subscribing and unsubscribing both build their entry here. The fields must come out the same
    // each time, or SameDestination will not find the entry to remove.
    PELORIX_RECIPIENT recipient{};
    // The highest instance number does not name a real device in BACnet, so it is not used as a
    // recipient. A negative number becomes a large unsigned one and also takes the address branch.
    if (static_cast<uint32_t>(DeviceInstNum) < kNoDeviceRecipient) {
        const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, static_cast<uint32_t>(DeviceInstNum)};
        PelorixInitRecipientDevice(&recipient, &self);
    } else {
        // Without a usable instance number this computer is named by its own address, as it
        // applies to the given device.
        PELORIX_ADDRESS address{};
        GetLocalAddressFor(device, address);
        PelorixInitRecipientAddress(&recipient, &address);
    }
    PELORIX_DESTINATION destination{};
    PelorixInitDestination(&destination, &kStartOfDay, &kEndOfDay, &recipient, GetProcessId(),
                           TRUE);
    // The bit strings get their lengths first, then each bit is set: all seven days and all three
    // transitions.
    PelorixInitBitString(&destination.Days, kWeekDays);
    PelorixInitBitString(&destination.TransBits, kTransitions);
    for (DWORD day = 0; day < kWeekDays; ++day)
        SetBitStringBit(&destination.Days, day, TRUE);
    for (DWORD transition = 0; transition < kTransitions; ++transition)
        SetBitStringBit(&destination.TransBits, transition, TRUE);
    return destination;
}

namespace {

PELORIX_STATUS ReadRecipients(CBacGeneral& self, PELORIX_HDEVICE device,
                              const PELORIX_OBJECT_ID& object, RecipientList& list) {
    list.value = {};
    PelorixInitContentsToBuf(&list.value, list.entries, sizeof list.entries);
    return self.ReadProperty(device, object, PLX_PROP_RECIPIENT_LIST, brxlink::kWholeValue,
                             list.value, nullptr);
}

PELORIX_STATUS WriteRecipients(CBacGeneral& self, PELORIX_HDEVICE device,
                               const PELORIX_OBJECT_ID& object, RecipientList& list, WORD count) {
    PelorixInitContentsToVar(&list.value, PELORIX_DT_DESTINATION, list.entries,
                             sizeof list.entries);
    // The array has room for 20 entries, but only the first count of them belong to the new list.
    PelorixSetContentsElementsNum(&list.value, count);
    return self.WriteProperty(device, object, PLX_PROP_RECIPIENT_LIST, brxlink::kWholeValue,
                              brxlink::kNoPriority, list.value, nullptr);
}

} // namespace

namespace {

// Adds destination to the recipient list, or removes it, by AddListElement
// or RemoveListElement, or where the device refuses them by rewriting the
// whole list.
PELORIX_STATUS ChangeRecipients(CBacGeneral& self, PELORIX_HDEVICE device,
                                const PELORIX_OBJECT_ID& notificationClass,
                                PELORIX_DESTINATION destination, bool add) {
    // The element refers to the local copy of destination, which lives until both the direct call
    // and the rewrite are done.
    PELORIX_PROPERTY_CONTENTS element{};
    PelorixInitContentsToVar(&element, PELORIX_DT_DESTINATION, &destination, sizeof destination);
    const PELORIX_STATUS direct =
        add ? self.AddListElement(device, notificationClass, PLX_PROP_RECIPIENT_LIST,
                                  brxlink::kWholeValue, &element, nullptr, nullptr)
            : self.RemoveListElement(device, notificationClass, PLX_PROP_RECIPIENT_LIST,
                                     brxlink::kWholeValue, &element, nullptr, nullptr);
    // Any status other than OK leads on to the rewrite, whatever the cause. The outcome of that
    // second way is what the caller gets.
    if (direct == PELORIX_STATUS_OK)
        return PELORIX_STATUS_OK;
    RecipientList list;
    const PELORIX_STATUS read = ReadRecipients(self, device, notificationClass, list);
    // Nothing may be written after a failed read: the rewrite replaces the whole list, and the
    // other recipients in it would be lost.
    if (read != PELORIX_STATUS_OK)
        return read;
    const WORD count = list.Count();
    const WORD found = list.Find(destination);
    if (add) {
        // An entry that is already there needs no write, so subscribing twice leaves one entry.
        if (found < count)
            return PELORIX_STATUS_OK;
        // With 20 entries the next index would lie past the array.
        if (count >= kRecipientListRoom)
            return PELORIX_STATUS_OUT_OF_MEMORY;
        // The new entry goes behind the others: with 3 held it takes index 3, and 4 are written.
        list.entries[count] = destination;
        return WriteRecipients(self, device, notificationClass, list, count + 1);
    }
    // An absent entry is already the wanted result. This return also keeps an empty list from
    // reaching the copy and the count - 1 below.
    if (found >= count)
        return PELORIX_STATUS_OK;
    // The later entries move down by one and keep their order. With 4 entries and a match at 1,
    // entries 2 and 3 move to 1 and 2, and 3 are written back.
    std::copy(list.entries + found + 1, list.entries + count, list.entries + found);
    return WriteRecipients(self, device, notificationClass, list, count - 1);
}

} // namespace

PELORIX_STATUS CBacGeneral::EventSubscribe(PELORIX_HDEVICE device,
                                           const PELORIX_OBJECT_ID& notificationClass) {
    return ChangeRecipients(*this, device, notificationClass, ThisDestination(device), true);
}

PELORIX_STATUS CBacGeneral::EventUnSubscribe(PELORIX_HDEVICE device,
                                             const PELORIX_OBJECT_ID& notificationClass) {
    return ChangeRecipients(*this, device, notificationClass, ThisDestination(device), false);
}

PELORIX_STATUS CBacGeneral::SubscribeEventsFromDevice(uint32_t device, bool subscribe) {
    const PELORIX_HDEVICE handle = GetDeviceHandle(device);
    if (handle == nullptr)
        return PELORIX_STATUS_ERROR;
    std::vector<PELORIX_OBJECT_ID> classes;
    GetObjLst(device, classes, PLX_OBJ_NOTIFICATION_CLASS);
    // This value stands when the device has no notification classes, so that case reports an
    // error.
    PELORIX_STATUS status = PELORIX_STATUS_ERROR;
    for (const PELORIX_OBJECT_ID& object : classes) {
        // A class that fails is logged and the loop goes on, so one refusal does not keep the
        // others from being changed. The returned status is that of the last class handled.
        status = subscribe ? EventSubscribe(handle, object) : EventUnSubscribe(handle, object);
        if (status == PELORIX_STATUS_OK)
            continue;
        char line[128];
        std::snprintf(line, sizeof line,
                      "Event subscription/unsubscription failure on device %d, "
                      "notification-class %u",
                      static_cast<int>(device), object.InstNum);
        LogErr(line);
    }
    return status;
}

BYTE CBacGeneral::SendAcknowledgeAlarm(BACnetMessage_alarm* alarm) {
    if (alarm == nullptr)
        return FALSE;
    // Two time stamps go out: the alarm's own, which tells the device which event is meant, and
    // this one, the time of the acknowledgement.
    PELORIX_TIME_STAMP now{};
    brxlink::CurrentTimeStamp(now);
    PELORIX_ACK_ALARM request{};
    PelorixInitAckAlarm(&request, alarm->process, &alarm->object,
                        static_cast<DWORD>(alarm->toState), &alarm->stamp, kAckSource, &now);
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        PelorixAcknowledgeAlarm(GetDeviceHandle(alarm->device), &request, &error);
    if (status == PELORIX_STATUS_OK)
        return TRUE;
    // The failure is printed with the device's error details; the caller sees only FALSE.
    TxtPrintStatus(status, &error, "Acknowledge alarm failed");
    return FALSE;
}
