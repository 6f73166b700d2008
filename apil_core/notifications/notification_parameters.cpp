// The notification-parameters decoder: one description per choice of
// BACnetNotificationParameters. The choices of fixed size are sequences of
// fields read into the record; the three with parts of variable size take
// them from the storage area, or only count the octets they would take.
#include "notification_parameters.h"

#include <cstring>

#include "codec_contained.h"
#include "codec_sequence.h"
#include "codec_types.h"
#include "notification_parameter_fields.h"
#include "value_classes.h"

namespace {

using namespace apil;
using namespace apil::notification;
using NP = PELORIX_NOTIFICATION_PARAMETER;

constexpr uint32_t kParameterList = 2;
constexpr uint32_t kMaxListCount = 0xFFFF;

// Where the parts of variable size go. Lists keep their element records at
// the front and the elements' bodies at the end; a cursor of 0 octets only
// counts what the parts need.
struct Storage {
    ApilCursor cursor;
    uint32_t needed;
    bool measure;
};

using BodyDecoder = APIL_RV (*)(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                uint32_t* used, NP& record, Storage& storage);

struct ChoiceDecoder {
    std::span<const Field> fields;
    BodyDecoder body; // for the choices with parts of variable size
};

APIL_RV read_fields(std::span<const Field> fields, const uint8_t* in, uint32_t avail,
                    uint32_t* used, NP& record) {
    return decode_fields(fields, in, avail, reinterpret_cast<uint8_t*>(&record), sizeof record,
                         used);
}

// Takes `size` octets from the front of the storage; NULL when measuring
// or when nothing is taken.
APIL_RV take_front(Storage& s, uint32_t size, uint8_t** at) {
    s.needed += size;
    *at = nullptr;
    if (s.measure || size == 0)
        return APIL_RV_OK;
    if (s.cursor.avail < size)
        return APIL_RV_TOO_SMALL;
    *at = s.cursor.next;
    s.cursor.next += size;
    s.cursor.avail -= size;
    return APIL_RV_OK;
}

// A value of any type between opening and closing tag `number`: a run of
// one primitive type, else the encoded octets.
APIL_RV any_value(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* used,
                  PELORIX_PROPERTY_CONTENTS* value, Storage& s) {
    uint32_t inner = 0, length = 0;
    APIL_RV rv = enclosed_extent(in, avail, number, &inner, &length, used);
    const uint8_t* octets = in + inner;
    const uint32_t size = rv == APIL_RV_OK ? ApilDecodedAnySize(octets, length) : 0;
    uint8_t* body = nullptr;
    if (rv == APIL_RV_OK)
        rv = take_front(s, size, &body);
    if (rv != APIL_RV_OK)
        return rv;
    PELORIX_PROPERTY_CONTENTS decoded{0, body, body != nullptr ? size : 0, 0};
    rv = ApilDecodeAnyValue(octets, length, &decoded);
    if (rv == APIL_RV_OK && !s.measure)
        *value = decoded;
    return rv;
}

APIL_RV command_failure(uint32_t, const uint8_t* in, uint32_t avail, uint32_t* used, NP& record,
                        Storage& s) {
    uint32_t at = 0, n = 0;
    APIL_RV rv = any_value(in, avail, 0, &n, &record.CmdFailure.CmdValue, s);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    rv = read_fields(kCommandFailureFlags, in + at, avail - at, &n, record);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    rv = any_value(in + at, avail - at, 2, &n, &record.CmdFailure.FeedbackValue, s);
    *used = at + n;
    return rv;
}

bool at_closing(const uint8_t* in, uint32_t avail, uint32_t number) {
    uint32_t n = 0;
    return read_closing(in, avail, number, &n) == APIL_RV_OK;
}

// One element of a list: its octets in *used, its record at the front of
// the storage and its body at the end.
using ElementDecoder = APIL_RV (*)(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                   uint32_t* used, Storage& s);

// The elements up to closing tag `number`, which is not read: the octets
// they take, the first record and the count.
APIL_RV list_elements(uint32_t object_type, const uint8_t* in, uint32_t avail, uint32_t number,
                      ElementDecoder element, Storage& s, uint32_t* used, uint8_t** first,
                      WORD* count) {
    uint8_t* records = s.measure ? nullptr : s.cursor.next;
    uint32_t at = 0, elements = 0;
    while (!at_closing(in + at, avail - at, number)) {
        if (at >= avail || elements == kMaxListCount)
            return APIL_RV_MALFORMED;
        uint32_t n = 0;
        const APIL_RV rv = element(object_type, in + at, avail - at, &n, s);
        if (rv != APIL_RV_OK)
            return rv;
        at += n;
        ++elements;
    }
    *used = at;
    *first = elements != 0 ? records : nullptr;
    *count = static_cast<WORD>(elements);
    return APIL_RV_OK;
}

APIL_RV property_value(uint32_t object_type, const uint8_t* in, uint32_t avail, uint32_t* used,
                       Storage& s) {
    if (s.measure)
        s.needed += ApilPropertyValueSize(object_type, in, avail);
    else if (s.cursor.avail == 0)
        return APIL_RV_TOO_SMALL;
    return ApilDecodePropertyValue(object_type, in, avail, used, nullptr, &s.cursor);
}

APIL_RV complex_event(uint32_t object_type, const uint8_t* in, uint32_t avail, uint32_t* used,
                      NP& record, Storage& s) {
    uint8_t* first = nullptr;
    WORD count = 0;
    const APIL_RV rv = list_elements(object_type, in, avail, PLX_EVENT_TYPE_COMPLEX_EVENT_TYPE,
                                     property_value, s, used, &first, &count);
    record.Complex.ComplexValues = reinterpret_cast<PELORIX_PROPERTY_VALUE*>(first);
    record.Complex.ComplexValueCount = count;
    return rv;
}

// How one extended parameter is decoded: its tag in the record, the octets
// of its value, the codec, and the octets its body takes at the end.
struct Parameter {
    uint32_t tag = 0;
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    ApilDecodeOp decode = nullptr;
    uint32_t body = 0;
};

uint32_t beyond(uint32_t size, uint32_t fixed) {
    return size > fixed ? size - fixed : 0;
}

// A device-object-property value inside opening and closing tag 0, or one
// application primitive.
APIL_RV classify_parameter(const uint8_t* in, uint32_t avail, uint32_t* used, Parameter* p) {
    Tag t;
    if (read_tag(in, avail, &t) != APIL_RV_OK)
        return APIL_RV_MALFORMED;
    if (is_context(t)) {
        uint32_t inner = 0;
        if (tag_number(t) != 0 ||
            enclosed_extent(in, avail, 0, &inner, &p->length, used) != APIL_RV_OK)
            return APIL_RV_MALFORMED;
        p->tag = PELORIX_DT_DEV_OBJ_PROP_VALUE;
        p->value = in + inner;
        p->decode = ApilDecodeDevObjPropValue;
        p->body = beyond(ApilDevObjPropValueSize(p->value, p->length),
                         sizeof(PELORIX_DEV_OBJ_PROP_VALUE));
        return APIL_RV_OK;
    }
    p->tag = tag_number(t) << 4;
    if (!is_parameter_type(p->tag))
        return APIL_RV_MALFORMED;
    const ApilDatatypeOps* row = ApilFindDatatype(static_cast<int32_t>(p->tag));
    p->value = in;
    p->length = t.size;
    p->decode = row->decode;
    if (p->tag == PELORIX_DT_OCTET_STRING)
        p->body = beyond(row->size(in, t.size), sizeof(PELORIX_OCTET_STRING));
    *used = t.size;
    return APIL_RV_OK;
}

APIL_RV extended_parameter(uint32_t, const uint8_t* in, uint32_t avail, uint32_t* used,
                           Storage& s) {
    constexpr uint32_t kSlot = sizeof(PELORIX_NP_EXT_PARAM);
    constexpr uint32_t kBehindTag = sizeof(DWORD);
    Parameter p;
    APIL_RV rv = classify_parameter(in, avail, used, &p);
    if (rv != APIL_RV_OK)
        return rv;
    s.needed += kSlot + p.body;
    ApilCursor value{nullptr, 0};
    if (!s.measure) {
        if (s.cursor.avail < kSlot || s.cursor.avail - kSlot < p.body)
            return APIL_RV_TOO_SMALL;
        std::memset(s.cursor.next, 0, kSlot);
        std::memcpy(s.cursor.next, &p.tag, sizeof p.tag);
        value = ApilCursor{s.cursor.next + kBehindTag, s.cursor.avail - kBehindTag};
    }
    uint32_t n = 0;
    rv = p.decode(p.value, p.length, &n, nullptr, &value);
    if (rv != APIL_RV_OK)
        return rv;
    if (n != p.length)
        return APIL_RV_MALFORMED;
    if (!s.measure) {
        s.cursor.next += kSlot;
        s.cursor.avail -= kSlot + p.body;
    }
    return APIL_RV_OK;
}

APIL_RV extended(uint32_t object_type, const uint8_t* in, uint32_t avail, uint32_t* used,
                 NP& record, Storage& s) {
    uint32_t at = 0, n = 0;
    APIL_RV rv = read_fields(kExtendedHead, in, avail, &n, record);
    if (rv == APIL_RV_OK) {
        at += n;
        rv = read_opening(in + at, avail - at, kParameterList, &n);
    }
    uint8_t* first = nullptr;
    WORD count = 0;
    if (rv == APIL_RV_OK) {
        at += n;
        rv = list_elements(object_type, in + at, avail - at, kParameterList, extended_parameter, s,
                           &n, &first, &count);
    }
    if (rv == APIL_RV_OK) {
        at += n;
        rv = read_closing(in + at, avail - at, kParameterList, &n);
    }
    record.Extended.ExtParameters = reinterpret_cast<PELORIX_NP_EXT_PARAM*>(first);
    record.Extended.ExtParamCount = count;
    *used = at + n;
    return rv;
}

constexpr ChoiceDecoder kDecoders[kChoices] = {
    {kChangeOfBitstring, nullptr},
    {kChangeOfState, nullptr},
    {kChangeOfValue, nullptr},
    {{}, command_failure},
    {kFloatingLimit, nullptr},
    {kOutOfRange, nullptr},
    {{}, complex_event},
    {kBufferReadyOld, nullptr},
    {kChangeOfLifeSafety, nullptr},
    {{}, extended},
    {kBufferReady, nullptr},
    {kUnsignedRange, nullptr},
};

APIL_RV decode_choice_at(uint32_t object_type, const uint8_t* in, uint32_t avail,
                         uint32_t* consumed, NP& record, Storage& s) {
    Tag t;
    if (read_tag(in, avail, &t) != APIL_RV_OK || !is_context(t) || !is_opening(t))
        return APIL_RV_MALFORMED;
    const uint32_t number = tag_number(t);
    if (number >= kChoices)
        return APIL_RV_INVALID_ARGUMENT;
    record.Tag = number;
    const ChoiceDecoder& d = kDecoders[number];
    uint32_t at = t.size, n = 0;
    APIL_RV rv = d.body != nullptr ? d.body(object_type, in + at, avail - at, &n, record, s)
                                   : read_fields(d.fields, in + at, avail - at, &n, record);
    if (rv != APIL_RV_OK)
        return rv;
    at += n;
    rv = read_closing(in + at, avail - at, number, &n);
    *consumed = at + n;
    return rv;
}

} // namespace

APIL_RV ApilDecodeNotificationParameters(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                         uint32_t* consumed, const ApilNotifWriter& writer,
                                         uint8_t* storage, uint32_t storage_size) {
    const bool measure = writer.room == 0 || writer.record == nullptr;
    Storage s{{measure ? nullptr : storage, measure ? 0 : storage_size}, 0, measure};
    NP scratch{};
    uint32_t used = 0;
    const APIL_RV rv = decode_choice_at(object_type, in, avail, &used, scratch, s);
    if (rv != APIL_RV_OK)
        return rv;
    if (consumed != nullptr)
        *consumed = used;
    if (!measure)
        std::memcpy(writer.record, &scratch, sizeof scratch);
    return APIL_RV_OK;
}

APIL_RV ApilNotificationParametersSize(uint32_t object_type, const uint8_t* in, uint32_t avail,
                                       uint32_t* consumed, uint32_t* storage) {
    Storage s{{nullptr, 0}, 0, true};
    NP scratch{};
    const APIL_RV rv = decode_choice_at(object_type, in, avail, consumed, scratch, s);
    *storage = s.needed;
    return rv;
}
