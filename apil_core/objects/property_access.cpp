// Reading and writing properties the way requests do: through the read and
// write callbacks attached to a property, with its access right, its array
// index and the status-flags that follow event-state, out-of-service and
// reliability.
#include <cstring>
#include <memory>

#include "apil_codec.h"
#include "apil_rv.h"
#include "object_database.h"
#include "osa.h"
#include "plxparser.h"
#include "property_storage.h"

namespace {

// Masks for the single octet of status-flags bits, where the first flag is the highest bit:
// in-alarm, fault, overridden, out-of-service. Overridden (0x20) has no mask because nothing here
// changes it.
constexpr uint8_t kInAlarm = 0x80;
constexpr uint8_t kFault = 0x40;
constexpr uint8_t kOutOfService = 0x10;
// An application-tagged boolean carries its value in the tag octet, so TRUE is this one octet and
// FALSE is 0x10.
constexpr uint8_t kTrue = 0x11;
// Internal to this file: both read functions turn it into a read of the stored value, so callers
// never receive it.
constexpr APIL_RV APIL_RV_NOT_HANDLED = -110;

using HeapBlock = std::unique_ptr<uint8_t, ApilHeapDelete>;

// The error a callback's result stands for.
APIL_RV callback_error(int result, uint8_t* area) {
    switch (result) {
    case PELORIX_CB_DEVICE_BUSY:
        return ApilDbError(area, PLX_ERR_CLASS_DEVICE, PLX_ERR_DEVICE_BUSY);
    case PELORIX_CB_OPERATIONAL_PROBLEM:
        return ApilDbError(area, PLX_ERR_CLASS_DEVICE, PLX_ERR_OPERATIONAL_PROBLEM);
    case PELORIX_CB_VALUE_OUT_OF_RANGE:
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_VALUE_OUT_OF_RANGE);
    case PELORIX_CB_NO_SPACE:
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY);
    // Results without a case of their own, including ones the library does not define, become
    // device/other.
    default:
        return ApilDbError(area, PLX_ERR_CLASS_DEVICE, PLX_ERR_OTHER);
    }
}

PelorixPropertyProc attached(ApilObjectRecord* object, uint32_t property, uint32_t kind) {
    PelorixPropertyProc proc = ApilPropertyCallback(kind);
    ApilPropertySlot* slot =
        ApilIsObjectValid(object) ? ApilFindPropertySlot(object, property) : nullptr;
    const uint32_t bit =
        kind == PELORIX_CALLBACK_READ ? APIL_SLOT_READ_CALLBACK : APIL_SLOT_WRITE_CALLBACK;
    // The callback is one per kind for the whole library; the slot's flag decides whether it
    // applies to this property. NULL also results when the flag is set but no callback has been
    // registered.
    return slot != nullptr && (slot->flags & bit) != 0 ? proc : nullptr;
}

// Asks the read callback for the value, encoded into out. -110 when no
// callback is attached or it leaves the value to the database.
APIL_RV ask_read_callback(ApilObjectRecord* object, uint32_t property, int32_t index, uint8_t* out,
                          uint32_t capacity, uint32_t* length, uint8_t* area) {
    PelorixPropertyProc proc = attached(object, property, PELORIX_CALLBACK_READ);
    if (proc == nullptr)
        return APIL_RV_NOT_HANDLED;
    // The callback writes its decoded value into a temporary block of this size, which is released
    // on every return path.
    const uint32_t size = TlGetBlockMax();
    HeapBlock buffer(static_cast<uint8_t*>(OSAAlloc(size)));
    if (!buffer)
        return APIL_RV_NO_MEMORY;
    PELORIX_PROPERTY_CONTENTS contents{};
    contents.Buffer = buffer.get();
    contents.BufferSize = size;
    const int result = proc(object, property, index, &contents);
    // Not handled lets the caller fall back to the stored value, whereas no value now ends the
    // read without an answer.
    if (result == PELORIX_CB_NOT_HANDLED)
        return APIL_RV_NOT_HANDLED;
    if (result == PELORIX_CB_NO_VALUE_NOW)
        return APIL_RV_NO_VALUE_NOW;
    if (result != PELORIX_CB_DONE)
        return callback_error(result, area);
    // The area is filled as for a BACnet error, but the result is -109 instead of -71, so the
    // caller can tell an unencodable callback value from an error the callback reported.
    if (ApilEncodeValue(&contents, out, capacity, length) != APIL_RV_OK) {
        ApilDbError(area, PLX_ERR_CLASS_DEVICE, PLX_ERR_OTHER);
        return APIL_RV_CALLBACK_ENCODING;
    }
    return APIL_RV_OK;
}

bool same(const uint8_t* value, uint32_t length, std::initializer_list<uint8_t> octets) {
    // The length is compared first, so memcmp never reads past a short value.
    return length == octets.size() && std::memcmp(value, octets.begin(), length) == 0;
}

// The status-flags bit that follows the property, and whether it is now set.
bool status_bit(uint32_t property, const uint8_t* value, uint32_t length, uint8_t* bit) {
    // 91 00 is the enumerated value 0: normal for event-state, no fault detected for reliability.
    // Any other encoding sets the bit, so event-state 91 02 raises in-alarm. Out-of-service works
    // the other way round and sets its bit only on an exact TRUE. The default case relies on the
    // caller having let through nothing but reliability.
    switch (property) {
    case PLX_PROP_EVENT_STATE:
        *bit = kInAlarm;
        return !same(value, length, {0x91, 0x00});
    case PLX_PROP_OUT_OF_SERVICE:
        *bit = kOutOfService;
        return same(value, length, {kTrue});
    default:
        *bit = kFault;
        return !same(value, length, {0x91, 0x00});
    }
}

} // namespace

PelorixPropertyProc& ApilPropertyCallback(uint32_t kind) {
    static PelorixPropertyProc procs[2] = {};
    // The mask keeps the index inside the two entries whatever kind is passed. The reference lets
    // the caller both read and replace the entry.
    return procs[kind & 1u];
}

void ApilFollowStatusFlags(ApilObjectRecord* object, uint32_t property, const uint8_t* value,
                           uint32_t length) {
    if (property != PLX_PROP_EVENT_STATE && property != PLX_PROP_OUT_OF_SERVICE &&
        property != PLX_PROP_RELIABILITY)
        return;
    // Encoded status-flags are three octets: tag 0x82 (bit string, length 2), the count of unused
    // bits, and the flags. An object without the property, or with a value of another shape, is
    // left alone.
    uint8_t flags[3];
    uint32_t n = 0;
    if (ApilRetrievePropertyValue(object, PLX_PROP_STATUS_FLAGS, -1, flags, sizeof flags, &n,
                                  nullptr) != APIL_RV_OK ||
        n != 3 || flags[0] != 0x82)
        return;
    uint8_t bit = 0;
    // Only the one bit changes. With 82 04 80 stored, writing TRUE to out-of-service gives 82 04
    // 90, and writing FALSE later brings back 82 04 80.
    if (status_bit(property, value, length, &bit))
        flags[2] |= bit;
    else
        flags[2] &= static_cast<uint8_t>(~bit);
    // Stored directly, so no write callback runs for status-flags. The result is dropped: the
    // triggering write or read does not fail because of it.
    ApilStoreEncodedValue(object, PLX_PROP_STATUS_FLAGS, -1, flags, sizeof flags, nullptr);
}

APIL_RV ApilReadForRequest(ApilObjectRecord* object, uint32_t property, int32_t index, uint8_t* out,
                           uint32_t capacity, uint32_t* length, uint8_t* area) {
    APIL_RV rv = ask_read_callback(object, property, index, out, capacity, length, area);
    if (rv == APIL_RV_OK) {
        // The callback's value goes into the store first and is then read back below, so the
        // answer is what the database holds. No error area is passed, as a failed store is
        // reported as property/other.
        if (ApilStoreEncodedValue(object, property, index, out, *length, nullptr) != APIL_RV_OK)
            return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_OTHER);
        // Only a whole value can be compared with the encodings status-flags depend on, so a
        // single element is not followed.
        if (index == -1)
            ApilFollowStatusFlags(object, property, out, *length);
    } else if (rv != APIL_RV_NOT_HANDLED) {
        return rv;
    }
    return ApilRetrievePropertyValue(object, property, index, out, capacity, length, area);
}

APIL_RV ApilReadInternal(ApilObjectRecord* object, uint32_t property, int32_t index, uint8_t* out,
                         uint32_t capacity, uint32_t* length, uint8_t* area) {
    APIL_RV rv = ask_read_callback(object, property, index, out, capacity, length, area);
    // Success and callback errors both end here; neither the store nor status-flags are touched.
    if (rv != APIL_RV_NOT_HANDLED)
        return rv;
    return ApilRetrievePropertyValue(object, property, index, out, capacity, length, area);
}

APIL_RV ApilWriteThroughCallback(ApilObjectRecord* object, uint32_t property, int32_t index,
                                 const uint8_t* value, uint32_t length, uint8_t* area) {
    // Element 0 is an array's count, which is changed by ApilWriteArraySize, not as a value.
    if (index == 0)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
    // Checked ahead of the callback, so the application is not handed a value that the object
    // cannot hold.
    if (APIL_RV rv = ApilCheckValueRange(object, property, index, value, length, area))
        return rv;
    PelorixPropertyProc proc = attached(object, property, PELORIX_CALLBACK_WRITE);
    if (proc != nullptr) {
        const uint32_t type = ApilObjectType(object);
        PRS_PROPERTY_VALUE check{type, property, index, value, length, 0, area, FALSE};
        const int32_t result = TestPropertyValue(&check);
        // These two results already describe the failure and go back unchanged; other failures
        // become invalid-data-type. Consumed must equal the length, so a valid value followed by
        // extra octets is refused too.
        if (result == PRS_ERROR || result == PRS_REJECTED)
            return result;
        if (result != PRS_PASSED || check.Consumed != length)
            return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_DATA_TYPE);
        const uint32_t size = TlGetBlockMax();
        HeapBlock buffer(static_cast<uint8_t*>(OSAAlloc(size)));
        if (!buffer)
            return APIL_RV_NO_MEMORY;
        PELORIX_PROPERTY_CONTENTS contents{};
        contents.Buffer = buffer.get();
        contents.BufferSize = size;
        // The callback receives the decoded value, while the original encoded octets are what gets
        // stored at the end.
        if (ApilDecodeValue(type, property, index, value, length, &contents) != APIL_RV_OK)
            return ApilDbError(area, PLX_ERR_CLASS_DEVICE, PLX_ERR_OTHER);
        const int answer = proc(object, property, index, &contents);
        if (answer == PELORIX_CB_NO_VALUE_NOW)
            return APIL_RV_NO_VALUE_NOW;
        // Not handled counts as consent here: the value is stored just as after done. Any other
        // answer returns before the store, which keeps its old value.
        if (answer != PELORIX_CB_DONE && answer != PELORIX_CB_NOT_HANDLED)
            return callback_error(answer, area);
    }
    return ApilStoreEncodedValue(object, property, index, value, length, area);
}

bool ApilIsPropertyWritable(ApilObjectRecord* object, uint32_t property) {
    // The slot's own flag is enough. Without it, just the present-value of analog, binary and
    // multi-state inputs can still be writable, and only while the object is out of service.
    if (ApilGetPropertySlotFlag(object, property))
        return true;
    const uint32_t type = ApilObjectType(object);
    if (property != PLX_PROP_PRESENT_VALUE ||
        (type != PLX_OBJ_ANALOG_INPUT && type != PLX_OBJ_BINARY_INPUT &&
         type != PLX_OBJ_MULTISTATE_INPUT))
        return false;
    uint8_t value[8];
    uint32_t n = 0;
    // Out-of-service is asked through its read callback if one is attached, so the application's
    // current state counts. A failed read, or anything but an exact TRUE, means not writable.
    return ApilReadInternal(object, PLX_PROP_OUT_OF_SERVICE, -1, value, sizeof value, &n,
                            nullptr) == APIL_RV_OK &&
           same(value, n, {kTrue});
}

APIL_RV ApilCheckArrayIndex(ApilObjectRecord* object, uint32_t property, int32_t index,
                            uint8_t* area) {
    ApilPropertyInfo info;
    if (!ApilGetPropertyInfo(object, property, &info))
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_UNKNOWN_PROPERTY);
    // The whole value may be addressed on arrays and single values alike.
    if (index == -1)
        return APIL_RV_OK;
    if ((info.descriptor_flags & APIL_DESC_ARRAY) == 0)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY);
    // An array's storage begins with its current element count as a u16. The limit is that count,
    // not the capacity: with 3 elements, indexes 0 (the count itself) to 3 pass and 4 is refused.
    uint16_t count = 0;
    std::memcpy(&count, info.value, sizeof count);
    if (index < 0 || index > count)
        return ApilDbError(area, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
    return APIL_RV_OK;
}

APIL_RV ApilListProperties(ApilObjectRecord* object, uint32_t which, uint32_t* out,
                           uint32_t capacity, uint32_t* count) {
    constexpr uint32_t kAll = 8, kOptional = 80, kRequired = 105;
    // This and the next failure return before *count is set, so the caller may use it only after
    // success.
    if (which != kAll && which != kOptional && which != kRequired)
        return APIL_RV_INVALID_ARGUMENT;
    uint32_t rows = 0;
    const ApilPropertyDescriptor* d = ApilObjectTypeDescriptors(ApilObjectType(object), &rows);
    if (d == nullptr || rows == 0)
        return APIL_RV_TYPE_REFUSED;
    *count = 0;
    for (uint32_t i = 0; i < rows; ++i) {
        // For the two narrower selectors both sides must agree. Required (105) makes the left side
        // false, so it picks rows whose optional field is 0; optional (80) picks the others.
        const bool wanted = which == kAll || (which == kOptional) == (d[i].optional != 0);
        // The table describes the object type; rows this particular object has no slot for are
        // skipped and not counted.
        if (!wanted || ApilFindPropertySlot(object, d[i].property) == nullptr)
            continue;
        // The count runs on past the capacity, so a result above it tells the caller that the list
        // was cut short.
        if (*count < capacity)
            out[*count] = d[i].property;
        ++*count;
    }
    return APIL_RV_OK;
}
