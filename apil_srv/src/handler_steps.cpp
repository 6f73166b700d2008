// The steps every confirmed handler of a local device shares.
#include "handler_steps.h"

#include "apil_codec.h"
#include "apil_descriptors.h"

// Each value goes out as an application-tagged Enumerated of one octet, 0x91 being tag 9 with
// length 1: class 1 with code 31 gives 91 01 91 1F. The answer overwrites the start of the buffer,
// so whatever is still needed from it must be read before.
uint32_t ApilAnswerError(TL_BUFFER* b, uint8_t cls, uint8_t code) {
    const uint8_t octets[4] = {0x91, cls, 0x91, code};
    std::memcpy(b->data, octets, sizeof octets);
    b->length = sizeof octets;
    return HIGH_REQ_ERROR;
}

uint32_t ApilAnswerReason(TL_BUFFER* b, uint32_t code, uint8_t why) {
    b->data[0] = why;
    b->length = 1;
    return code;
}

// A DBCS password's string points into the record's own area, so it follows
// the record into the hook's copy.
void ApilRelocateHookRecord(PELORIX_DCC_INFO& to, const PELORIX_DCC_INFO& from) {
    PELORIX_DBCS_STRING text;
    std::memcpy(&text, to.Password, sizeof text);
    if (to.PasswordType != PELORIX_CHARSET_DBCS || text.String == nullptr)
        return;
    // The copied pointer still leads into `from`, so its offset there is applied to the new area:
    // text 16 octets into the old one is found 16 octets into the new one.
    text.String = reinterpret_cast<const char*>(to.Password) +
                  (text.String - reinterpret_cast<const char*>(from.Password));
    std::memcpy(to.Password, &text, sizeof text);
}

uint32_t ApilAddressedDevice(const ApilDataLock& lock, const TSM_INFO* info, TL_BUFFER* b,
                             ApilDeviceRecord** device) {
    // Without the lock the device table is not searched and *device stays unset, so callers may
    // use it only after kApilGoOn.
    if (!lock.held())
        return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV, kApilAbortPreempted);
    *device = ApilFindDeviceByAddress(&info->own_addr);
    return *device != nullptr ? kApilGoOn : APIL_IND_RELEASE;
}

bool ApilRequestedObject(ApilDeviceRecord* device, const PELORIX_OBJECT_ID& id, TL_BUFFER* b,
                         ApilObjectRecord** object, uint32_t* answer) {
    constexpr uint8_t kUnknownObject = 31;
    constexpr uint8_t kUnsupportedObjectType = 36;
    // Checked before the lookup so that a type out of range gets code 36, while an accepted type
    // with no such object gets 31.
    if (id.Type >= APIL_OBJECT_TYPES) {
        *answer = ApilAnswerError(b, kApilClassObject, kUnsupportedObjectType);
        return false;
    }
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    *object = ApilFindObjectById(device, packed);
    if (*object == nullptr)
        *answer = ApilAnswerError(b, kApilClassObject, kUnknownObject);
    return *object != nullptr;
}

bool ApilEnsureAnswerRoom(uint32_t tsm, TSM_INFO* info, TL_BUFFER* b) {
    if (b->capacity >= info->max_data)
        return true;
    TL_BUFFER bigger;
    if (!TlBufferAlloc(info->max_data, &bigger))
        return false;
    std::memcpy(bigger.data, b->data, b->length);
    bigger.length = b->length;
    // *b changes only once the transaction has taken the larger buffer; on refusal the new one is
    // freed and *b keeps its old room.
    if (!TlResetSrvTsmData(tsm, &bigger)) {
        TlBufferFree(&bigger);
        return false;
    }
    *b = bigger;
    return true;
}

uint32_t ApilAnswerTooLong(const TSM_INFO* info, TL_BUFFER* b) {
    return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV,
                            info->needs_segmentation != 0 ? kApilAbortBufferOverflow
                                                          : kApilAbortNoSegmentation);
}
