// CreateObject for local devices: objects are created by the application,
// so the request is its hook's, with the initial values decoded for the
// object type the request names; without a hook it is refused as
// unrecognized.
#include "answer_reader.h"
#include "apil_codec.h"
#include "handler_steps.h"
#include "server_handlers.h"

namespace {

constexpr uint32_t kValuesTag = 1;

// The initial values of a request: where they start (after opening [1]),
// how many there are and the octets their records and bodies need.
struct InitialValues {
    const uint8_t* at = nullptr;
    uint32_t avail = 0;
    uint32_t count = 0;
    uint32_t storage = 0;
};

// [0] the object specifier: [0] an object type or [1] an identifier.
bool read_specifier(IO_READER& r, PELORIX_OBJECT_SPECIFIER* spec) {
    if (!ApilReadOpening(r, 0))
        return false;
    if (ApilNextIs(r, 0)) {
        uint32_t type = 0;
        if (!ApilReadContextUnsigned(r, 0, &type))
            return false;
        spec->Type = 0;
        spec->ObjType = type;
    } else {
        PELORIX_OBJECT_ID id{};
        if (!ApilReadContextObjectId(r, 1, &id))
            return false;
        spec->Type = 1;
        spec->ObjID = id;
    }
    return ApilReadClosing(r, 0);
}

uint32_t object_type_of(const PELORIX_OBJECT_SPECIFIER& spec) {
    return spec.Type == 0 ? spec.ObjType : spec.ObjID.Type;
}

enum class Walk { Done, Malformed, Undecodable };

// Walks the values up to closing [1], each decoded as a measure so that a
// value its property cannot take is found before the hook is called.
Walk walk_values(IO_READER& r, uint32_t object_type, InitialValues* v) {
    v->at = r.next;
    v->avail = r.avail;
    while (!ApilNextIs(r, kValuesTag, 7)) {
        if (r.avail == 0)
            return Walk::Malformed;
        ApilCursor measure{nullptr, 0};
        uint32_t used = 0;
        const uint32_t size = ApilPropertyValueSize(object_type, r.next, r.avail);
        if (size == 0 || ApilDecodePropertyValue(object_type, r.next, r.avail, &used, nullptr,
                                                 &measure) != APIL_RV_OK)
            return Walk::Undecodable;
        r.next += used;
        r.avail -= used;
        v->storage += size;
        ++v->count;
    }
    return ApilReadClosing(r, kValuesTag) ? Walk::Done : Walk::Malformed;
}

// The hook's record: the values one after another, their bodies behind.
uint32_t offer(uint32_t tsm, TSM_INFO* info, const PELORIX_CREATE_OBJ_INFO& request,
               const InitialValues& v, TL_BUFFER* b) {
    const uint32_t object_type = object_type_of(request.Spec);
    auto fill = [&](PELORIX_CREATE_OBJ_INFO& record, uint8_t* storage, TL_BUFFER* out) {
        ApilCursor area{storage, v.storage};
        const uint8_t* at = v.at;
        uint32_t avail = v.avail;
        for (uint32_t i = 0; i < v.count; ++i) {
            uint32_t used = 0;
            if (ApilDecodePropertyValue(object_type, at, avail, &used, nullptr, &area) !=
                APIL_RV_OK)
                return ApilAnswerReason(out, HIGH_REQ_REJECT, PLX_REJECT_OTHER);
            at += used;
            avail -= used;
        }
        record.Values = v.count != 0 ? reinterpret_cast<PELORIX_PROPERTY_VALUE*>(storage) : nullptr;
        return kApilGoOn;
    };
    const uint32_t answer = ApilOfferedWith(tsm, info, request, b, v.storage, fill);
    if (answer != HIGH_REQ_ERROR)
        return answer;
    return ApilAnswerElementError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER, 0);
}

} // namespace

// [0] object specifier, [1] the optional list of initial values, decoded
// only for a hook.
uint32_t ApilHandleCreateObject(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    if (ApilConfHook(info->service_choice) == nullptr)
        return ApilUnservedByLibrary(info, b);
    PELORIX_CREATE_OBJ_INFO request{};
    InitialValues values;
    IO_READER r{b->data, b->length};
    Walk walk = read_specifier(r, &request.Spec) ? Walk::Done : Walk::Malformed;
    if (walk == Walk::Done && ApilReadOpening(r, kValuesTag)) {
        request.ValuesPresent = 1;
        walk = walk_values(r, object_type_of(request.Spec), &values);
    }
    if (walk == Walk::Undecodable)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_UNDEFINED_ENUMERATION);
    if (walk == Walk::Malformed || r.avail != 0)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    request.ValueCount = values.count;
    const uint32_t answer = offer(tsm, info, request, values, b);
    return answer != kApilGoOn ? answer : ApilUnservedByLibrary(info, b);
}
