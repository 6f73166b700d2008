// GetAlarmSummary for local devices: the objects in alarm, listed from the
// stored values of the database when the application's hook leaves it.
#include <algorithm>

#include "handler_steps.h"
#include "property_storage.h"
#include "server_handlers.h"

namespace {

// Five octets of object identifier (tag and four content), two of event state and three of
// acknowledged transitions: 5 + 2 + 3 = 10.
constexpr uint32_t kEntry = 10;

// The stored value of a property, read without callbacks.
bool stored(ApilObjectRecord* object, uint32_t property, uint8_t (&value)[32], uint32_t* length) {
    return ApilRetrievePropertyValue(object, property, -1, value, sizeof value, length, nullptr) ==
           APIL_RV_OK;
}

bool stored_enumerated(ApilObjectRecord* object, uint32_t property, uint32_t* out) {
    uint8_t value[32];
    uint32_t length = 0;
    IO_READER r{value, 0};
    if (!stored(object, property, value, &length))
        return false;
    // The length is known only after the retrieval, so the reader starts with nothing available
    // and is opened to exactly the stored octets here.
    r.avail = length;
    *out = 0;
    return IoGetAnyInteger(&r, sizeof *out, out, IO_TAG_ENUMERATED, FALSE) != FALSE;
}

// One entry of the summary: the object identifier (for an event
// enrollment the one its object-property-reference names), its event state
// and acknowledged transitions; false for an object not in alarm.
bool alarm_entry(ApilObjectRecord* object, uint8_t (&entry)[kEntry]) {
    uint32_t state = 0, notify = 0;
    // A missing or unreadable property counts as not in alarm. The state must fit one octet
    // because the entry's tag 0x91 announces a single content octet.
    if (!stored_enumerated(object, PLX_PROP_EVENT_STATE, &state) ||
        state == PLX_EVENT_STATE_NORMAL || state > 0xFF ||
        !stored_enumerated(object, PLX_PROP_NOTIFY_TYPE, &notify) || notify != PLX_NOTIFY_ALARM)
        return false;
    uint8_t value[32];
    uint32_t length = 0;
    const uint8_t* id = ApilGetObjectId(object);
    if (id != nullptr && ApilObjectTypeOfId(id) == PLX_OBJ_EVENT_ENROLLMENT) {
        // The reference must begin with context tag 0 of length 4 (0x0C), so five octets are the
        // least that hold an identifier.
        if (!stored(object, PLX_PROP_OBJECT_PROPERTY_REFERENCE, value, &length) || length < 5 ||
            value[0] != 0x0C)
            return false;
        id = value + 1;
    }
    // A separate buffer, since id may still point into value until the entry is built.
    uint8_t acked[32];
    uint32_t acked_length = 0;
    // Tag 0x82 announces two octets, the unused-bit count and the bits, which are copied
    // unchanged.
    if (id == nullptr || !stored(object, PLX_PROP_ACKED_TRANSITIONS, acked, &acked_length) ||
        acked_length != 3 || acked[0] != 0x82)
        return false;
    const uint8_t octets[kEntry] = {
        0xC4, id[0],    id[1],   id[2], id[3], 0x91, static_cast<uint8_t>(state),
        0x82, acked[1], acked[2]};
    std::memcpy(entry, octets, sizeof octets);
    return true;
}

} // namespace

uint32_t ApilHandleGetAlarmSummary(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    // The service has no parameters, so a request with any octets is rejected before the hook sees
    // it.
    if (b->length != 0)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_TOO_MANY_ARGUMENTS);
    uint32_t answer = ApilOffered(tsm, info, ApilNoInfo{}, b);
    if (answer != kApilGoOn)
        return answer;
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilDeviceRecord* device = nullptr;
    if (answer = ApilAddressedDevice(lock, info, b, &device); answer != kApilGoOn)
        return answer;
    if (!ApilEnsureAnswerRoom(tsm, info, b))
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    const uint32_t capacity = b->capacity, max_data = info->max_data;
    const uint32_t room = std::min(capacity, max_data);
    // With no object in alarm the length stays 0, and the empty list is still a normal
    // acknowledgement.
    b->length = 0;
    for (uint32_t i = 0; i < device->object_capacity; ++i) {
        ApilObjectRecord* object = &device->objects[i];
        uint8_t entry[kEntry];
        if (!ApilIsObjectValid(object) || !alarm_entry(object, entry))
            continue;
        // The length never exceeds room, so the unsigned subtraction cannot wrap. With room 25,
        // two entries fill 20 and a third finds 5 left: the whole answer is given up, not
        // shortened.
        if (room - b->length < kEntry)
            return ApilAnswerTooLong(info, b);
        std::memcpy(b->data + b->length, entry, kEntry);
        b->length += kEntry;
    }
    return HIGH_REQ_CONF_SERV_RESPONSE;
}
