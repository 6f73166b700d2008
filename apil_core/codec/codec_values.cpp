// Whole property values: a property's datatype and kind decide how its
// encoded value maps onto the elements of a PELORIX_PROPERTY_CONTENTS.
#include "apil_descriptors.h"
#include "codec_io.h"
#include "codec_primitives.h"

using apil::measuring;

namespace {

// Maps whole property values to and from a PELORIX_PROPERTY_CONTENTS, and converts error pairs and
// unsigned integers for other callers. The object type and property give a datatype row and a
// kind; together with the index, the kind decides whether the value is one element or a run up to
// a closing tag. The sizing function follows the same decision as the decoder. Encoding needs no
// property, as the datatype and the element count come from the contents.
constexpr uint32_t kMaxErrorField = 0xFFFF;

// The row of a property's datatype; NULL when either is unknown.
const ApilDatatypeOps* property_row(uint32_t objectType, uint32_t property, int32_t* code,
                                    uint32_t* kind) {
    if (!ApilGetPropertyType(objectType, property, code, kind))
        return nullptr;
    return ApilFindDatatype(*code);
}

bool at_closing_tag(const uint8_t* value, uint32_t length, uint32_t at) {
    // A closing tag has the context bit and a length field of 7, which makes the low four bits all
    // ones: 0x3F closes tag 3, while 0x44 starts a real. The end of the input also ends a run, and
    // is tested first so that the octet exists.
    return at >= length || (value[at] & 0x0F) == 0x0F;
}

// An array is a run only when no index is given; with an index it holds a single element, while a
// list is a run whatever the index.
bool whole_run(uint32_t kind, int32_t index) {
    return kind == APIL_KIND_LIST || (kind == APIL_KIND_ARRAY && index == -1);
}

// Decodes the elements of a list or a whole array one after the other,
// counting them; with no room given only counts.
APIL_RV decode_run(const ApilDatatypeOps* row, const uint8_t* value, uint32_t length,
                   PELORIX_PROPERTY_CONTENTS* contents) {
    ApilCursor dest{static_cast<uint8_t*>(contents->Buffer),
                    contents->Buffer == nullptr ? 0u : contents->BufferSize};
    // Settled once before the loop, because the cursor changes as elements are stored and the mode
    // must hold for the whole run.
    const bool filling = !measuring(&dest);
    uint32_t count = 0;
    for (uint32_t at = 0; !at_closing_tag(value, length, at); ++count) {
        // ElementsNum is 16 bits wide, so 65535 elements are accepted and one more is refused
        // before the count can wrap.
        if (count == UINT16_MAX)
            return APIL_RV_OUT_OF_RANGE;
        // Checked for each element against the room still left. A size function such as
        // size_string gives 0 for unreadable input, which passes here and leaves the decoder to
        // report the real error.
        if (filling && row->size(value + at, length - at) > dest.avail)
            return APIL_RV_TOO_SMALL;
        uint32_t used = 0;
        int32_t type = contents->Type; // the packed record's field may be unaligned
        const APIL_RV rv = apil::decode_element(*row, value + at, length - at, &used, &type, &dest);
        if (rv != APIL_RV_OK)
            return rv;
        // The decoder may replace the property's datatype by a more exact one, as the string
        // decoder does with the code of the set found. The type of the last element is what
        // remains.
        contents->Type = type;
        at += used;
    }
    // Stored only when the whole run has been decoded; after a failure it keeps the 0 that
    // ApilDecodeValue put there.
    contents->ElementsNum = static_cast<WORD>(count);
    return APIL_RV_OK;
}

} // namespace

BOOLEAN ApilGetPropertyType(uint32_t objectType, uint32_t property, int32_t* code, uint32_t* kind) {
    return ApilDescriptorTypeAndKind(objectType, property, code, kind);
}

APIL_RV ApilDecodeValue(uint32_t objectType, uint32_t property, int32_t index, const uint8_t* value,
                        uint32_t length, PELORIX_PROPERTY_CONTENTS* contents) {
    int32_t code;
    uint32_t kind;
    const ApilDatatypeOps* row = property_row(objectType, property, &code, &kind);
    if (row == nullptr || contents == nullptr)
        return APIL_RV_SOURCE_SHORT;
    contents->Type = code;
    contents->ElementsNum = 0;
    // Index 0 of an array is its number of elements, so the value is an unsigned whatever the
    // elements are. This test must come before whole_run and replaces the row but not
    // contents->Type, which the decoder's result then sets.
    if (kind == APIL_KIND_ARRAY && index == 0)
        row = ApilFindDatatype(PELORIX_DT_UNSIGNED);
    else if (whole_run(kind, index))
        return decode_run(row, value, length, contents);
    ApilCursor dest{static_cast<uint8_t*>(contents->Buffer),
                    contents->Buffer == nullptr ? 0u : contents->BufferSize};
    // Without a buffer the room isn't checked, and the value is only measured.
    if (!measuring(&dest) && row->size(value, length) > dest.avail)
        return APIL_RV_TOO_SMALL;
    int32_t type = code; // the packed record's field may be unaligned
    const APIL_RV rv = row->decode(value, length, nullptr, &type, &dest);
    if (rv == APIL_RV_OK) {
        contents->Type = type;
        contents->ElementsNum = 1;
    }
    return rv;
}

uint32_t ApilDecodedValueSize(uint32_t objectType, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length) {
    int32_t code;
    uint32_t kind;
    const ApilDatatypeOps* row = property_row(objectType, property, &code, &kind);
    if (row == nullptr)
        return 0;
    // The element count is decoded into 32 bits, so its size is fixed and the input isn't
    // examined.
    if (kind == APIL_KIND_ARRAY && index == 0)
        return sizeof(uint32_t);
    if (!whole_run(kind, index))
        return row->size(value, length);
    uint32_t total = 0;
    for (uint32_t at = 0; !at_closing_tag(value, length, at);) {
        // Decodes without a destination just to learn how many input octets the element takes; the
        // row's size function gives only the decoded size.
        ApilCursor measure{nullptr, 0};
        uint32_t used = 0;
        // An element that can't be decoded ends the sum, so the result covers the elements before
        // it and gives no sign of the error.
        if (apil::decode_element(*row, value + at, length - at, &used, nullptr, &measure) !=
            APIL_RV_OK)
            break;
        // For a list of the ANSI texts ab and c, this adds 3 and then 2, zero units included, for
        // a total of 5.
        total += row->size(value + at, length - at);
        at += used;
    }
    return total;
}

APIL_RV ApilEncodeValue(const PELORIX_PROPERTY_CONTENTS* contents, uint8_t* out, uint32_t capacity,
                        uint32_t* written) {
    if (contents == nullptr || written == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // Elements need a buffer to be read from, except nulls, which have no content. With no
    // elements a missing buffer is accepted, and the result is zero octets, provided the datatype
    // is known.
    if (contents->ElementsNum > 0 && contents->Type != PELORIX_DT_NULL &&
        (contents->Buffer == nullptr || contents->BufferSize == 0))
        return APIL_RV_INVALID_ARGUMENT;
    const ApilDatatypeOps* row = ApilFindDatatype(contents->Type);
    if (row == nullptr)
        return APIL_RV_NO_DATATYPE;
    ApilSource src{static_cast<const uint8_t*>(contents->Buffer),
                   contents->Buffer == nullptr ? 0u : contents->BufferSize};
    uint32_t total = 0;
    for (WORD i = 0; i < contents->ElementsNum; ++i) {
        uint32_t n = 0;
        // The source is shared by all elements, so each encoder must move it past what it
        // consumed. The output instead advances by total, with the capacity reduced to match.
        const APIL_RV rv =
            row->encode(&src, out + total, capacity - total, &n, APIL_APPLICATION_TAG);
        if (rv != APIL_RV_OK)
            return rv;
        total += n;
    }
    *written = total;
    // The count in written is set only on success; after an error, octets of earlier elements may
    // already be in the buffer.
    return APIL_RV_OK;
}

// Reads two enumerated values, class and then code. If the second fails, error->Class may already
// be changed, but consumed is left alone.
APIL_RV ApilDecodeErrorClassCode(const uint8_t* in, uint32_t avail, PELORIX_ERROR_TYPE* error,
                                 uint32_t* consumed) {
    uint32_t first = 0, second = 0;
    APIL_RV rv = apil::read_unsigned(in, avail, PLX_TAG_ENUMERATED, &error->Class, &first);
    if (rv == APIL_RV_OK)
        rv = apil::read_unsigned(in + first, avail - first, PLX_TAG_ENUMERATED, &error->Code,
                                 &second);
    if (rv == APIL_RV_OK && consumed != nullptr)
        *consumed = first + second;
    return rv;
}

APIL_RV ApilEncodeErrorClassCode(const PELORIX_ERROR_TYPE* error, uint8_t* out, uint32_t capacity,
                                 uint32_t* written) {
    // Both values are checked before the first is written, so an out-of-range code doesn't leave a
    // lone class in the output.
    if (error->Class > kMaxErrorField || error->Code > kMaxErrorField)
        return APIL_RV_INVALID_ARGUMENT;
    uint32_t first = 0, second = 0;
    APIL_RV rv = apil::write_unsigned(error->Class, PLX_TAG_ENUMERATED, out, capacity, &first,
                                      APIL_APPLICATION_TAG);
    if (rv == APIL_RV_OK)
        rv = apil::write_unsigned(error->Code, PLX_TAG_ENUMERATED, out + first, capacity - first,
                                  &second, APIL_APPLICATION_TAG);
    // The total is reported only when both parts were written, so a partial pair is never counted.
    if (rv == APIL_RV_OK && written != nullptr)
        *written = first + second;
    return rv;
}

APIL_RV ApilDecodeUnsigned32(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                             uint32_t* field) {
    uint32_t used = 0;
    const APIL_RV rv = apil::read_unsigned(in, avail, PLX_TAG_UNSIGNED, field, &used);
    if (rv == APIL_RV_OK && consumed != nullptr)
        *consumed = used;
    return rv;
}

APIL_RV ApilDecodeUnsigned16(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                             uint16_t* field) {
    // Read into 32 bits first, so that a value such as 65536 is refused with APIL_RV_OUT_OF_RANGE
    // and not cut down to 0; the caller's field is then untouched.
    uint32_t value = 0, used = 0;
    const APIL_RV rv = apil::read_unsigned(in, avail, PLX_TAG_UNSIGNED, &value, &used);
    if (rv != APIL_RV_OK)
        return rv;
    if (value > UINT16_MAX)
        return APIL_RV_OUT_OF_RANGE;
    *field = static_cast<uint16_t>(value);
    if (consumed != nullptr)
        *consumed = used;
    return APIL_RV_OK;
}

// The caller chooses the tag, so the same function serves application-tagged values and
// context-tagged service parameters.
APIL_RV ApilEncodeUnsigned32(const uint32_t* field, uint8_t* out, uint32_t capacity,
                             uint32_t* written, uint8_t tag) {
    return apil::write_unsigned(*field, PLX_TAG_UNSIGNED, out, capacity, written, tag);
}

APIL_RV ApilEncodeUnsigned16(const uint16_t* field, uint8_t* out, uint32_t capacity,
                             uint32_t* written, uint8_t tag) {
    // Widening to 32 bits can't change the value, so no range check is needed in this direction.
    return apil::write_unsigned(*field, PLX_TAG_UNSIGNED, out, capacity, written, tag);
}
