// The encoder of BACnetNotificationParameters (clause 21 of ANSI/ASHRAE
// 135): the choices of fixed form with the fields the decoder reads; command
// failure carries two values of any type, the complex and extended events
// carry lists.
#include "notification_parameters.h"

#include <cstring>

#include "notification_parameter_fields.h"
#include "request_writer.h"

namespace apil {
namespace {

// Codes one notification parameter record as a tagged choice: opening tag, body, closing tag, all
// through a single Output that tracks the octets used against the capacity. Choices with a field
// table go through encode_fields, while command failure, complex event and extended event have
// their own functions built on the same helpers. The first failure ends the encoding, and
// finish_encode is reached only once everything has been coded.
#define NP(field) offsetof(PELORIX_NOTIFICATION_PARAMETER, field)

using namespace notification;

constexpr uint32_t kRecord = sizeof(PELORIX_NOTIFICATION_PARAMETER);
constexpr uint32_t kBehindTag = sizeof(DWORD);

// Copies the value out instead of casting the pointer, because the record is handled as plain
// octets and need not be aligned for T.
template <typename T> T field_at(const uint8_t* record, size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// The records of a caller's array behind what was written.
APIL_RV encode_records(Output& o, const void* records, uint32_t count, uint32_t stride,
                       ApilRecordEncoder encode) {
    // The writer starts at the first free octet and counts from 0, so its length is added to
    // o.used. With 10 octets used and 6 written, o.used becomes 16.
    ApilWriter w = ApilMakeWriter(o.out + o.used, o.capacity - o.used);
    const APIL_RV rv = ApilPutRecords(w, records, count, stride, encode);
    o.used += w.length;
    return rv;
}

// A parameter of an extended event: a primitive by its application tag,
// a device-object-property value inside [0]; any other type is refused.
APIL_RV encode_extended_parameter(ApilSource* src, uint8_t* out, uint32_t capacity,
                                  uint32_t* written) {
    const auto type = field_at<DWORD>(src->next, 0);
    // The value lies directly behind its type DWORD. The subtraction is unsigned, so the source
    // must hold at least that DWORD.
    ApilSource value{src->next + kBehindTag, src->avail - kBehindTag};
    Output o(out, capacity);
    APIL_RV rv;
    if (is_parameter_type(type)) {
        rv = o.run(find_codec(static_cast<int32_t>(type))->encode, &value, APIL_APPLICATION_TAG);
    } else if (type == PELORIX_DT_DEV_OBJ_PROP_VALUE) {
        uint32_t n = 0;
        // This encoder writes to the buffer directly and not through o, so o.used has to be
        // advanced by hand, and only when it succeeded; otherwise the closing tag would land in
        // the wrong place.
        rv = o.opening(0)
                 ? ApilEncodeDevObjPropValue(&value, o.out + o.used, o.capacity - o.used, &n)
                 : APIL_RV_TOO_SMALL;
        o.used += rv == APIL_RV_OK ? n : 0;
        if (rv == APIL_RV_OK && !o.closing(0))
            rv = APIL_RV_TOO_SMALL;
    } else {
        rv = APIL_RV_INVALID_ARGUMENT;
    }
    *written = o.used;
    return rv;
}

APIL_RV encode_extended(const uint8_t* record, Output& o) {
    APIL_RV rv = encode_fields(kExtendedHead, record, kRecord, o);
    if (rv != APIL_RV_OK)
        return rv;
    if (!o.opening(2))
        return APIL_RV_TOO_SMALL;
    // The array pointer and its WORD count are read from the record, and the elements stay in the
    // caller's memory. A count of 0 is meant to leave just the opening and closing tag 2.
    rv = encode_records(o, field_at<const void*>(record, NP(Extended.ExtParameters)),
                        field_at<WORD>(record, NP(Extended.ExtParamCount)),
                        sizeof(PELORIX_NP_EXT_PARAM), encode_extended_parameter);
    if (rv != APIL_RV_OK)
        return rv;
    return o.closing(2) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

APIL_RV encode_complex(const uint8_t* record, Output& o) {
    return encode_records(o, field_at<const void*>(record, NP(Complex.ComplexValues)),
                          field_at<WORD>(record, NP(Complex.ComplexValueCount)),
                          sizeof(PELORIX_PROPERTY_VALUE), ApilEncodePropertyValue);
}

// A value of any type between the opening and closing tag `number`.
APIL_RV encode_enclosed_value(const uint8_t* record, size_t offset, uint32_t number, Output& o) {
    if (!o.opening(number))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = o.contents(field_at<PELORIX_PROPERTY_CONTENTS>(record, offset));
    if (rv != APIL_RV_OK)
        return rv;
    return o.closing(number) ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

APIL_RV encode_command_failure(const uint8_t* record, Output& o) {
    APIL_RV rv = encode_enclosed_value(record, NP(CmdFailure.CmdValue), 0, o);
    // The flags carry context tag 1 and must stand between the command value [0] and the feedback
    // value [2], the order in which the decoder reads them.
    if (rv == APIL_RV_OK)
        rv = encode_fields(kCommandFailureFlags, record, kRecord, o);
    if (rv == APIL_RV_OK)
        rv = encode_enclosed_value(record, NP(CmdFailure.FeedbackValue), 2, o);
    return rv;
}

APIL_RV encode_form(uint32_t choice, const uint8_t* record, Output& o) {
    // An empty table marks a choice with parts of variable size: 3, 6 and 9. The index must be
    // below kChoices, which the caller ensures, and 6 is the one that reaches the default below.
    if (!kFixedForms[choice].empty())
        return encode_fields(kFixedForms[choice], record, kRecord, o);
    switch (choice) {
    case PLX_EVENT_TYPE_COMMAND_FAILURE:
        return encode_command_failure(record, o);
    case PLX_EVENT_TYPE_EXTENDED:
        return encode_extended(record, o);
    default:
        return encode_complex(record, o);
    }
}

} // namespace
} // namespace apil

APIL_RV ApilEncodeNotificationParameters(ApilSource* src, uint8_t* out, uint32_t capacity,
                                         uint32_t* written) {
    using namespace apil;
    if (src == nullptr || src->next == nullptr || src->avail < kRecord)
        return APIL_RV_INVALID_ARGUMENT;
    // Two octets are the least any choice can take, one for each of its enclosing tags.
    if (out == nullptr || capacity < 2)
        return APIL_RV_TOO_SMALL;
    const auto choice = field_at<DWORD>(src->next, 0);
    // The mapped number is used for both tags and for the table lookup, which keeps the index in
    // range. A Tag of 14 becomes 6, and the record is then read through its Complex members.
    const uint32_t tag = choice < kChoices ? choice : uint32_t{PLX_EVENT_TYPE_COMPLEX_EVENT_TYPE};
    Output o(out, capacity);
    if (!o.opening(tag))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = encode_form(tag, src->next, o);
    if (rv != APIL_RV_OK)
        return rv;
    if (!o.closing(tag))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, kRecord, o, written);
}
