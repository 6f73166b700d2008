// The class of a property value in an answer and its decoding by class.
#include "value_classes.h"

#include <cstring>

#include "apil_codec.h"
#include "codec_io.h"
#include "plxparser.h"
#include "tag_lengths.h"

namespace {

// Sorts an encoded property value into a class, then decodes or measures it by that class.
// ApilTestPropertyValue makes the choice: the property's own datatype if the checker accepts the
// whole value, else a run of one primitive type, else a raw form or a refusal. Decoding and
// measuring both start from that test, so they follow the same class for the same input. No state
// is kept between calls; results go out through the caller's pointers.
constexpr uint32_t kTypeLimit = 1024;
constexpr uint32_t kPropertyLimit = 4194303;

// The raw form: the length, a pointer to the octets, then the octets.
constexpr uint32_t kRawHead = sizeof(uint32_t) + sizeof(void*);

// The character set of a string's first value fixes the run's.
int32_t charset_of(const uint8_t* value, uint32_t length) {
    // For 75 05 00 41 49 2D 31 the header takes two octets, so the set is value[2], 0x00. A string
    // without content fixes no set.
    uint32_t content = 0;
    uint32_t header = ApilTagHeaderLength(value, length, &content);
    return header != 0 && content > 0 && header < length ? value[header] : kApilAnyTag;
}

// A run of well-formed application primitives of one tag filling the value.
bool primitive_run(const uint8_t* value, uint32_t length, uint8_t* tag, uint32_t* count) {
    // value[0] is read for the tag only after a primitive has been accepted here.
    int32_t first = ApilCheckPrimitive(value, length, kApilAnyTag, kApilAnyTag);
    if (first < 0)
        return false;
    *tag = value[0] >> 4;
    const int32_t charset =
        *tag == PLX_TAG_CHARACTER_STRING ? charset_of(value, length) : kApilAnyTag;
    uint32_t at = 0, n = 0;
    while (at < length) {
        // The first element is checked again with the rest, now against the fixed tag and set. 21
        // 05 21 07 counts 2; 21 05 91 01 fails at the second element.
        int32_t used = ApilCheckPrimitive(value + at, length - at, *tag, charset);
        if (used < 0)
            return false;
        at += static_cast<uint32_t>(used);
        ++n;
    }
    *count = n;
    return true;
}

// Both limits are exclusive: type 1023 passes and 1024 is refused. The datatype is left unwritten
// on a refusal.
ApilValueClass raw_class(uint32_t type, uint32_t property, PELORIX_DATA_TYPE* datatype) {
    if (property >= kPropertyLimit || type >= kTypeLimit)
        return APIL_VALUE_REFUSED;
    // Order matters: form 202 needs both numbers standard, one proprietary number is enough for
    // the ASN.1 form, and form 200 takes what lies between the ranges.
    if (type <= PLX_OBJ_LAST_STANDARD && property <= PLX_PROP_LAST_STANDARD)
        *datatype = PELORIX_DT_RAW_FORM_202;
    else if (property >= PLX_PROP_FIRST_PROPRIETARY || type >= PLX_OBJ_FIRST_PROPRIETARY)
        *datatype = PELORIX_DT_RAW_ASN1;
    else
        *datatype = PELORIX_DT_RAW_FORM_200;
    return APIL_VALUE_RAW;
}

bool described(uint32_t type, uint32_t property, int32_t index, const uint8_t* value,
               uint32_t length) {
    PRS_PROPERTY_VALUE pv{type, property, index, value, length, 0, nullptr, FALSE};
    // A value that passes but leaves octets over is not the property's own datatype.
    return TestPropertyValue(&pv) == PRS_PASSED && pv.Consumed == length;
}

APIL_RV decode_raw(const uint8_t* value, uint32_t length, PELORIX_PROPERTY_CONTENTS* contents) {
    // The head is compared first, so the subtraction cannot wrap. With 8-octet pointers the head
    // is 12, and a value of 2 octets needs 14.
    if (contents->BufferSize < kRawHead || length > contents->BufferSize - kRawHead)
        return APIL_RV_TOO_SMALL;
    auto* out = static_cast<uint8_t*>(contents->Buffer);
    uint8_t* octets = out + kRawHead;
    std::memcpy(out, &length, sizeof length);
    // The stored pointer leads into this same buffer, so a copy of the buffer elsewhere still
    // points here. memcpy is used because the slot at offset 4 may be misaligned for a pointer.
    std::memcpy(out + sizeof length, &octets, sizeof octets);
    std::memcpy(octets, value, length);
    contents->ElementsNum = 1;
    return APIL_RV_OK;
}

APIL_RV decode_elements(const uint8_t* value, uint32_t length, const ApilDatatypeOps& row,
                        uint32_t count, PELORIX_PROPERTY_CONTENTS* contents) {
    ApilCursor dest{static_cast<uint8_t*>(contents->Buffer), contents->BufferSize};
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Room is checked before each element, since a decoder given no room may only measure and
        // still report success. A count larger than the octets hold ends here too.
        if (at >= length || row.size(value + at, length - at) > dest.avail || dest.avail == 0)
            return APIL_RV_TOO_SMALL;
        uint32_t used = 0;
        APIL_RV rv = apil::decode_element(row, value + at, length - at, &used, nullptr, &dest);
        if (rv != APIL_RV_OK)
            return rv;
        at += used;
    }
    contents->ElementsNum = static_cast<WORD>(count);
    return APIL_RV_OK;
}

} // namespace

// The sum stops at the first malformed element, and a datatype without a row gives 0. Two Reals
// give 16, as each decodes to a double.
uint32_t ApilDecodedListSize(const uint8_t* value, uint32_t length, PELORIX_DATA_TYPE datatype) {
    if (ApilIsRawForm(datatype))
        return length + kRawHead;
    const ApilDatatypeOps* row = ApilFindDatatype(datatype);
    uint32_t size = 0;
    for (uint32_t at = 0; row != nullptr && at < length;) {
        int32_t used = ApilCheckPrimitive(value + at, length - at, kApilAnyTag, kApilAnyTag);
        if (used < 0)
            break;
        size += row->size(value + at, length - at);
        at += static_cast<uint32_t>(used);
    }
    return size;
}

ApilValueClass ApilTestPropertyValue(uint32_t object_type, uint32_t property, int32_t index,
                                     const uint8_t* value, uint32_t length,
                                     PELORIX_DATA_TYPE* datatype, uint32_t* count) {
    uint32_t kind = 0;
    // The wildcard type skips the checker. If the checker passes but no datatype is found for the
    // property, the value is still tried as primitives.
    if (object_type != kApilAnyObjectType &&
        described(object_type, property, index, value, length) &&
        ApilGetPropertyType(object_type, property, datatype, &kind)) {
        *count = 1;
        return APIL_VALUE_DESCRIBED;
    }
    uint8_t tag = 0;
    if (primitive_run(value, length, &tag, count)) {
        *datatype = static_cast<PELORIX_DATA_TYPE>(tag) << 4;
        return APIL_VALUE_PRIMITIVES;
    }
    *count = 1;
    // Must come before raw_class, which would refuse the wildcard 0xFFFF as a type above its
    // limit.
    if (object_type == kApilAnyObjectType) {
        *datatype = PELORIX_DT_RAW_FORM_202;
        return APIL_VALUE_RAW;
    }
    // Numbers are checked only here, so a run of primitives is accepted even under a property
    // number that raw_class would refuse.
    return raw_class(object_type, property, datatype);
}

APIL_RV ApilDecodeValueList(const uint8_t* value, uint32_t length, PELORIX_DATA_TYPE datatype,
                            uint32_t count, PELORIX_PROPERTY_CONTENTS* contents) {
    contents->Type = datatype;
    // This query succeeds before the datatype is looked up, so it does not show that the datatype
    // can be decoded.
    if (contents->BufferSize == 0) {
        contents->ElementsNum = static_cast<WORD>(count);
        return APIL_RV_OK;
    }
    if (ApilIsRawForm(datatype))
        return decode_raw(value, length, contents);
    const ApilDatatypeOps* row = ApilFindDatatype(datatype);
    if (row == nullptr)
        return APIL_RV_NO_DATATYPE;
    return decode_elements(value, length, *row, count, contents);
}

APIL_RV ApilDecodeAnswerValue(uint32_t object_type, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length,
                              PELORIX_PROPERTY_CONTENTS* contents) {
    PELORIX_DATA_TYPE datatype = 0;
    uint32_t count = 0;
    switch (ApilTestPropertyValue(object_type, property, index, value, length, &datatype, &count)) {
    case APIL_VALUE_DESCRIBED:
        // The property's own decoder works from the object type and property; the datatype and
        // count found above serve only the other classes.
        return ApilDecodeValue(object_type, property, index, value, length, contents);
    case APIL_VALUE_REFUSED:
        return APIL_RV_MALFORMED;
    default:
        return ApilDecodeValueList(value, length, datatype, count, contents);
    }
}

bool ApilDecodedAnswerSize(uint32_t object_type, uint32_t property, int32_t index,
                           const uint8_t* value, uint32_t length, uint32_t* size) {
    PELORIX_DATA_TYPE datatype = 0;
    uint32_t count = 0;
    switch (ApilTestPropertyValue(object_type, property, index, value, length, &datatype, &count)) {
    case APIL_VALUE_DESCRIBED:
        *size = ApilDecodedValueSize(object_type, property, index, value, length);
        return true;
    case APIL_VALUE_REFUSED:
        // The size is left unwritten for a refused value.
        return false;
    default:
        *size = ApilDecodedListSize(value, length, datatype);
        return true;
    }
}

uint32_t ApilDecodedAnySize(const uint8_t* value, uint32_t length) {
    PELORIX_DATA_TYPE datatype = 0;
    uint32_t count = 0;
    // Property 0 and index -1 are never looked at under the wildcard type. The class can be
    // ignored, as only primitives or raw can result and the list functions take both.
    ApilTestPropertyValue(kApilAnyObjectType, 0, -1, value, length, &datatype, &count);
    return ApilDecodedListSize(value, length, datatype);
}

APIL_RV ApilDecodeAnyValue(const uint8_t* value, uint32_t length,
                           PELORIX_PROPERTY_CONTENTS* contents) {
    PELORIX_DATA_TYPE datatype = 0;
    uint32_t count = 0;
    ApilTestPropertyValue(kApilAnyObjectType, 0, -1, value, length, &datatype, &count);
    return ApilDecodeValueList(value, length, datatype, count, contents);
}
