// The steps every confirmed handler of a local device shares.
#include "handler_steps.h"

#include "answer_reader.h"
#include "apil_codec.h"
#include "apil_descriptors.h"
#include "request_writer.h"

// Holds the steps confirmed handlers share: writing a refusal over the request in its own buffer,
// finding the addressed device and object, reading the head of property requests and growing the
// buffer. A step that ends the request returns a message code, which the dispatcher sends together
// with that buffer; kApilGoOn (0) lets the handler proceed. The look-ups of devices and objects
// rely on an ApilDataLock taken by their caller. The relocation functions work on the hook's copy
// of a record, after its octets are copied and before the hook is called.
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

// The length is taken from the writer because it varies: a failed number above 255 needs a second
// octet. The number is written even when it is 0.
uint32_t ApilAnswerElementError(TL_BUFFER* b, uint8_t cls, uint8_t code, uint16_t failed) {
    ApilWriter w = ApilMakeWriter(b->data, b->capacity);
    const uint8_t pair[4] = {0x91, cls, 0x91, code};
    ApilPutOpening(w, 0);
    ApilPutOctets(w, pair, sizeof pair);
    ApilPutClosing(w, 0);
    ApilPutContextUnsigned(w, 1, failed);
    b->length = w.length;
    return HIGH_REQ_ERROR;
}

namespace {

// A DBCS password's string points into the record's own area, so it follows
// the record into the hook's copy.
template <typename Info> void relocate_password(Info& to, const Info& from) {
    // Password is a plain octet area with no promised alignment, so the string record is copied
    // out, changed and copied back instead of being used in place.
    PELORIX_DBCS_STRING text;
    std::memcpy(&text, to.Password, sizeof text);
    if (to.PasswordType != PELORIX_CHARSET_DBCS || text.String == nullptr)
        return;
    // The copied record still holds the old address, so only the offset is kept: a string 8 octets
    // into from.Password ends up 8 octets into to.Password.
    text.String = reinterpret_cast<const char*>(to.Password) +
                  (text.String - reinterpret_cast<const char*>(from.Password));
    std::memcpy(to.Password, &text, sizeof text);
}

// Keeps the distance from the start of the storage: with from at 1000 and to at 5000, a pointer to
// 1012 becomes 5012. A pointer that is not null must lead into the storage at from, or the result
// is meaningless.
template <typename T> T* moved(T* p, const uint8_t* from, uint8_t* to) {
    if (p == nullptr)
        return nullptr;
    return reinterpret_cast<T*>(to + (reinterpret_cast<const uint8_t*>(p) - from));
}

// A text of the storage; a DBCS one is a record whose string lies in the
// storage as well.
const void* moved_text(const void* text, uint32_t set, const uint8_t* from, uint8_t* to) {
    // The cast drops const only for the copy at to, which may be written; the handler's own
    // storage stays as it was.
    auto* at = const_cast<void*>(moved(text, from, to));
    if (at == nullptr || set != PELORIX_CHARSET_DBCS)
        return at;
    PELORIX_DBCS_STRING dbcs;
    // The record read here is already the copy, but its String still leads into the old storage
    // and needs its own move.
    std::memcpy(&dbcs, at, sizeof dbcs);
    dbcs.String = moved(dbcs.String, from, to);
    std::memcpy(at, &dbcs, sizeof dbcs);
    return at;
}

} // namespace

void ApilMoveHookStorage(PELORIX_PT_INFO& info, const uint8_t* from, uint8_t* to) {
    info.Parameters = moved(info.Parameters, from, to);
}

void ApilMoveHookStorage(PELORIX_MSG_INFO& info, const uint8_t* from, uint8_t* to) {
    // ClassString counts as a pointer only for a class that is present and of the text type; in
    // other cases it is left alone.
    if (info.ClassPresent != 0 && info.ClassType == PELORIX_MSG_CLASS_TEXT)
        info.ClassString = moved_text(info.ClassString, info.ClassCharacterSet, from, to);
    info.Message = moved_text(info.Message, info.CharacterSet, from, to);
}

void ApilMoveHookStorage(PELORIX_ACK_ALARM& info, const uint8_t* from, uint8_t* to) {
    // ParamNameType carries the character set of the acknowledgment source, as the
    // AcknowledgeAlarm handler stores it there.
    info.AckSource = moved_text(info.AckSource, info.ParamNameType, from, to);
}

void ApilMoveHookStorage(PELORIX_LSI& info, const uint8_t* from, uint8_t* to) {
    info.ReqSource = moved_text(info.ReqSource, info.CharacterSet, from, to);
}

// The octet strings of the written data, and each string's octets.
void ApilMoveHookStorage(PELORIX_WRITE_FILE_INFO& info, const uint8_t* from, uint8_t* to) {
    // AccessType decides which of StreamData and RecordData is valid, so the other one is not
    // touched.
    if (info.AccessType == PELORIX_ACCESS_STREAM) {
        info.StreamData.Buffer = moved(info.StreamData.Buffer, from, to);
        return;
    }
    // The array has to move before the loop, which writes through Records: otherwise it would
    // change the handler's own entries and leave the hook's copy pointing at the old octets.
    info.RecordData.Records = moved(info.RecordData.Records, from, to);
    for (DWORD i = 0; i < info.RecordData.RecordCount; ++i)
        info.RecordData.Records[i].Buffer = moved(info.RecordData.Records[i].Buffer, from, to);
}

// Being an ordinary function, this overload is preferred to the header's empty template when
// ApilOfferedWith relocates the record it has just copied.
void ApilRelocateHookRecord(PELORIX_DCC_INFO& to, const PELORIX_DCC_INFO& from) {
    relocate_password(to, from);
}

void ApilRelocateHookRecord(PELORIX_REINIT_DEV_INFO& to, const PELORIX_REINIT_DEV_INFO& from) {
    relocate_password(to, from);
}

// The lock belongs to the caller, so the device found can still be used under it after the return.
// When the lock was not obtained, *device is not written.
uint32_t ApilAddressedDevice(const ApilDataLock& lock, const TSM_INFO* info, TL_BUFFER* b,
                             ApilDeviceRecord** device) {
    if (!lock.held())
        return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
    *device = ApilFindDeviceByAddress(&info->own_addr);
    return *device != nullptr ? kApilGoOn : APIL_IND_RELEASE;
}

uint32_t ApilUnservedByLibrary(const TSM_INFO* info, TL_BUFFER* b,
                               const PELORIX_OBJECT_ID* object) {
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    ApilDeviceRecord* device = nullptr;
    ApilObjectRecord* found = nullptr;
    // Only the answer counts here, the pointers found are dropped. A time-out, a missing device or
    // an unknown object therefore takes precedence over the Reject.
    const uint32_t answer = object != nullptr ? ApilAddressedObject(lock, info, *object, b, &found)
                                              : ApilAddressedDevice(lock, info, b, &device);
    return answer != kApilGoOn
               ? answer
               : ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_UNRECOGNIZED_SERVICE);
}

uint8_t ApilFindRequestedObject(ApilDeviceRecord* device, const PELORIX_OBJECT_ID& id,
                                ApilObjectRecord** object) {
    *object = nullptr;
    // Tested before packing, so that a type outside the library's range gets its own error code
    // instead of passing for an unknown object.
    if (id.Type >= APIL_OBJECT_TYPES)
        return PLX_ERR_UNSUPPORTED_OBJECT_TYPE;
    uint8_t packed[4];
    ApilPackObjectId(id.Type, id.InstNum, packed);
    *object = ApilFindObjectById(device, packed);
    return *object != nullptr ? 0 : PLX_ERR_UNKNOWN_OBJECT;
}

uint32_t ApilAddressedObject(const ApilDataLock& lock, const TSM_INFO* info,
                             const PELORIX_OBJECT_ID& id, TL_BUFFER* b, ApilObjectRecord** object) {
    ApilDeviceRecord* device = nullptr;
    // An answer from the device step is passed on as it is, because its reason octet, if it has
    // one, is already in the buffer.
    if (const uint32_t answer = ApilAddressedDevice(lock, info, b, &device); answer != kApilGoOn)
        return answer;
    const uint8_t code = ApilFindRequestedObject(device, id, object);
    return code == 0 ? kApilGoOn : ApilAnswerError(b, PLX_ERR_CLASS_OBJECT, code);
}

bool ApilEnsureAnswerRoom(uint32_t tsm, TSM_INFO* info, TL_BUFFER* b) {
    if (b->capacity >= info->max_data)
        return true;
    TL_BUFFER bigger;
    if (!TlBufferAlloc(info->max_data, &bigger))
        return false;
    // The request is still in the buffer and may yet be read, so its octets go along. They fit,
    // since the new buffer is larger than the old capacity.
    std::memcpy(bigger.data, b->data, b->length);
    bigger.length = b->length;
    // b changes only once the transaction has accepted the new buffer; on failure the new one is
    // freed and b stays usable. After success, a reader or pointer set up on the old b->data no
    // longer leads into b.
    if (!TlResetSrvTsmData(tsm, &bigger)) {
        TlBufferFree(&bigger);
        return false;
    }
    *b = bigger;
    return true;
}

uint32_t ApilAnswerTooLong(const TSM_INFO* info, TL_BUFFER* b) {
    return ApilAnswerReason(b, HIGH_REQ_ABORT_SRV,
                            info->needs_segmentation != 0 ? PLX_ABORT_BUFFER_OVERFLOW
                                                          : PLX_ABORT_SEGMENTATION_NOT_SUPPORTED);
}

bool ApilReadPropertyHead(IO_READER& r, PELORIX_OBJECT_ID* object, uint32_t* property,
                          int32_t* index, TL_BUFFER* b, uint32_t* answer) {
    constexpr uint32_t kLargestIndex = 0x7FFFFFFF;
    // Stays 0 when no index is sent, which passes the range test below.
    uint32_t value = 0;
    bool indexed = false;
    // The tests run in the order of the tags, and each read moves the reader on. The assignment to
    // indexed records whether [2] follows; its absence is no error, but a [2] that cannot be read
    // is.
    if (!ApilReadContextObjectId(r, 0, object) || !ApilReadContextUnsigned(r, 1, property) ||
        ((indexed = ApilNextIs(r, 2)) && !ApilReadContextUnsigned(r, 2, &value))) {
        *answer = ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
        return false;
    }
    // The index is handed on as a signed number with -1 for none, so 0x7FFFFFFF is the largest
    // accepted; 0x80000000 would turn negative and could be mistaken for a missing index.
    if (value > kLargestIndex) {
        *answer = ApilAnswerError(b, PLX_ERR_CLASS_PROPERTY, PLX_ERR_INVALID_ARRAY_INDEX);
        return false;
    }
    *index = indexed ? static_cast<int32_t>(value) : -1;
    return true;
}

bool ApilIsTrendLogBuffer(const PELORIX_OBJECT_ID& object, uint32_t property) {
    return object.Type == PLX_OBJ_TREND_LOG && property == PLX_PROP_LOG_BUFFER;
}

bool ApilReadEnclosedValue(IO_READER& r, uint32_t tag, ApilEnclosedValue* v) {
    // Position and remaining length are saved before the read moves the reader, because
    // ApilOfferedWithValue decodes again from the opening tag.
    v->at = r.next;
    v->avail = r.avail;
    return ApilReadEnclosed(r, tag, &v->value, &v->length);
}
