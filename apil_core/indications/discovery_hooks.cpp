// I-Am and I-Have decoded for the application's hooks.
#include "discovery_hooks.h"

#include "answer_reader.h"
#include "apil_codec.h"
#include "codec_primitives.h"
#include "device_table.h"
#include "indication_dispatch.h"
#include "osa.h"
#include "tag_lengths.h"

namespace {

// An application element of the tag number with at most `most` content
// octets, and its whole length.
bool take_element(IO_READER& r, uint8_t number, uint32_t most, const uint8_t** at,
                  uint32_t* length) {
    // The element's length is the distance r.next moves, so it counts the tag octet too: an
    // Unsigned with two content octets gives 3.
    const uint8_t* before = r.next;
    if (!ApilTakeApplication(r, number, most, at))
        return false;
    *length = static_cast<uint32_t>(r.next - before);
    return true;
}

// An Unsigned or Enumerated of one to four octets at its tag octet; 0 for an
// absent element.
uint32_t small_value(const uint8_t* element, uint32_t number) {
    // Callers pass only a pointer, so the element's size comes from the low three bits of its tag
    // octet: 0x22 means two content octets, and three are read. A failed read also gives 0, so the
    // hook cannot tell it from an absent element or a real zero.
    uint32_t value = 0, used = 0;
    if (element == nullptr ||
        apil::read_unsigned(element, 1 + (element[0] & 0x07), number, &value, &used) != APIL_RV_OK)
        return 0;
    return value;
}

#pragma pack(push, 1)
struct IAmRecord {
    ApilHookHead head;
    PELORIX_IAM_INFO info;
};
struct IHaveRecord {
    ApilHookHead head;
    PELORIX_IHAVE_INFO info;
};
#pragma pack(pop)

} // namespace

bool ApilReadIAm(const TL_BUFFER& request, ApilIAm* a) {
    // The pointers stored in the result lead into the request's own octets and last only as long
    // as they do. After a false return some may already be set.
    IO_READER r{request.data, request.length};
    if (r.avail < 11 || r.next[0] != kApilObjectIdTag)
        return false;
    a->device_id = r.next;
    r.next += 5;
    r.avail -= 5;
    // Each later element is tried only while octets remain; the final test refuses anything left
    // over.
    return take_element(r, PLX_TAG_UNSIGNED, 4, &a->max_apdu, &a->max_apdu_length) &&
           (r.avail == 0 ||
            take_element(r, PLX_TAG_ENUMERATED, 1, &a->segmentation, &a->segmentation_length)) &&
           (r.avail == 0 || take_element(r, PLX_TAG_UNSIGNED, 4, &a->vendor, &a->vendor_length)) &&
           r.avail == 0;
}

bool ApilIsIHave(const TL_BUFFER& request) {
    const uint8_t* in = request.data;
    uint32_t content = 0;
    // Eleven octets are two identifiers of five each and the name's tag octet, so in[10] can be
    // read.
    if (request.length < 11 || in[0] != kApilObjectIdTag || in[5] != kApilObjectIdTag ||
        (in[10] >> 4) != PLX_TAG_CHARACTER_STRING || (in[10] & 0x08) != 0)
        return false;
    // A four-character name in a one-octet character set has content 5 (set octet included) and a
    // two-octet header, so the request must be 17 octets long.
    const uint32_t header = ApilTagHeaderLength(in + 10, request.length - 10, &content);
    return header != 0 && 10 + header + content == request.length;
}

uint32_t ApilCallIAmHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* max_apdu,
                         const uint8_t* segmentation, const uint8_t* vendor) {
    PelorixHookProc hook = ApilUnconfHook(PLX_UNCONF_I_AM);
    if (hook == nullptr)
        return 1;
    IAmRecord r{};
    ApilFillHookHead(&r.head, info);
    // Here the identifier still has its tag octet, which is skipped; ApilCallIHaveHook gets its
    // identifiers without one.
    r.info.DeviceNumber = ApilObjectInstanceOfId(device_id + 1);
    r.info.MaxAPDU = small_value(max_apdu, PLX_TAG_UNSIGNED);
    r.info.Segmentation = small_value(segmentation, PLX_TAG_ENUMERATED);
    r.info.VendorID = small_value(vendor, PLX_TAG_UNSIGNED);
    return hook(0, &r.head.requester, &r.head.own, &r.info);
}

uint32_t ApilCallIHaveHook(const TSM_INFO& info, const uint8_t* device_id, const uint8_t* object_id,
                           const uint8_t* name, uint32_t name_length) {
    PelorixHookProc hook = ApilUnconfHook(PLX_UNCONF_I_HAVE);
    if (hook == nullptr)
        return 1;
    // The decoded name lives in a buffer owned by this call. If its size is 0, or allocation or
    // decoding fails, the result is 0 without the hook being called.
    const uint32_t size = apil::size_string(name, name_length);
    auto* text = static_cast<uint8_t*>(size != 0 ? OSAAlloc(size) : nullptr);
    if (text == nullptr)
        return 0;
    IHaveRecord r{};
    ApilCursor dest{text, size};
    uint32_t used = 0, set = 0;
    if (ApilDecodeStringOfAnySet(name, name_length, &used, &set, &dest) != APIL_RV_OK) {
        OSAFree(text);
        return 0;
    }
    ApilFillHookHead(&r.head, info);
    r.info.DeviceNumber = ApilObjectInstanceOfId(device_id);
    ApilUnpackObjectId(object_id, &r.info.ObjectID);
    r.info.ObjectNameType = set;
    r.info.ObjectName = text;
    // The name is freed once the hook returns, so the pointer in the record is good only during
    // the call.
    const uint32_t result = hook(0, &r.head.requester, &r.head.own, &r.info);
    OSAFree(text);
    return result;
}
