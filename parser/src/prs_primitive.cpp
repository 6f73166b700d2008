// Primitive values: their tag and length, then the rules of their datatype.
#include "plx_decode_unsigned.h"
#include "prs_engine.h"

namespace {

// Accepts a primitive of any application tag (used by the any-primitive kind).
constexpr uint8_t kAnyApplicationTag = 0xFF;

struct PrimitiveHeader {
    uint32_t headerLength;
    uint32_t contentLength;
    uint8_t lengthField; // the tag octet's length/value/type bits
};

// The extended length that follows a tag octet with length field 5. Each
// form must be the shortest one that can hold the length.
int32_t ReadExtendedLength(PRS_CONTEXT* ctx, PrimitiveHeader* header) {
    const uint8_t* p = ctx->data;
    if (p[1] < 254) {
        if (p[1] <= 4)
            return PrsFail(ctx, PRS_BAD_TAG);
        header->headerLength = 2;
        header->contentLength = p[1];
    } else if (p[1] == 254) {
        if (ctx->remaining < 4)
            return PrsFail(ctx, PRS_BAD_TAG);
        header->headerLength = 4;
        header->contentLength = ParserDecodeUnsigned(2, p + 2);
        if (header->contentLength <= 253)
            return PrsFail(ctx, PRS_BAD_TAG);
    } else {
        if (ctx->remaining < 6)
            return PrsFail(ctx, PRS_BAD_TAG);
        header->headerLength = 6;
        header->contentLength = ParserDecodeUnsigned(4, p + 2);
        if (header->contentLength <= 65535)
            return PrsFail(ctx, PRS_BAD_TAG);
    }
    return 0;
}

// Reads the tag octet and length of the primitive at the cursor (data
// remains). An application-tagged element must carry appTag; Null and
// Boolean keep their whole value in the tag octet.
int32_t ReadLength(PRS_CONTEXT* ctx, bool contextTagged, uint8_t appTag, PrimitiveHeader* header) {
    const uint8_t octet = ctx->data[0];
    header->lengthField = octet & 0x07;
    if (!contextTagged) {
        if ((octet & 0x08) != 0 || (appTag != kAnyApplicationTag && (octet & 0xF0) != appTag))
            return PrsFail(ctx, PRS_WRONG_TYPE);
        if ((octet >> 4) <= 1) {
            header->headerLength = 1;
            header->contentLength = 0;
            return 0;
        }
    }
    if (header->lengthField >= 5 && ctx->remaining == 1)
        return PrsFail(ctx, PRS_MISSING);
    if (header->lengthField < 5) {
        header->headerLength = 1;
        header->contentLength = header->lengthField;
    } else if (header->lengthField == 5) {
        if (int32_t result = ReadExtendedLength(ctx, header))
            return result;
    } else {
        return PrsFail(ctx, PRS_BAD_TAG);
    }
    if (header->contentLength > ctx->remaining - header->headerLength)
        return PrsFail(ctx, PRS_MISSING);
    return 0;
}

// Unsigned and Enumerated content: 1 to 4 octets.
int32_t CheckIntegerLength(PRS_CONTEXT* ctx, uint32_t length) {
    if (length == 0)
        return PrsFail(ctx, PRS_BAD_TAG);
    if (length > 4)
        return PrsFail(ctx, PRS_OUT_OF_RANGE);
    return 0;
}

int32_t CheckUnsigned(PRS_CONTEXT* ctx, uint32_t length, uint32_t limit) {
    if (int32_t result = CheckIntegerLength(ctx, length))
        return result;
    if (limit != 0 && length > limit)
        return PrsFail(ctx, PRS_OUT_OF_RANGE);
    return 0;
}

// Array indexes travel as Unsigned but must fit a signed 32-bit index.
int32_t CheckArrayIndex(PRS_CONTEXT* ctx, uint16_t type, const uint8_t* content, uint32_t length) {
    if (length == 0)
        return PrsFail(ctx, PRS_BAD_TAG);
    if (length > 4)
        return PrsFail(ctx, PRS_OUT_OF_RANGE);
    const uint32_t value = ParserDecodeUnsigned(static_cast<uint16_t>(length), content);
    if (value > 0x7FFFFFFFu)
        return PrsFail(ctx, PRS_OUT_OF_RANGE);
    if (type == PRS_ARRAY_INDEX)
        ctx->arrayIndex = static_cast<int32_t>(value);
    return 0;
}

// A limit below 1024 marks an enumeration whose further values are undefined;
// a larger one is a range (values above it are reserved or proprietary).
int32_t CheckEnumerated(PRS_CONTEXT* ctx, const uint8_t* content, uint32_t length, uint32_t limit) {
    if (int32_t result = CheckIntegerLength(ctx, length))
        return result;
    const uint32_t value = ParserDecodeUnsigned(static_cast<uint16_t>(length), content);
    if (limit != 0 && value >= limit)
        return PrsFail(ctx, limit < 1024 ? PRS_UNDEFINED_VALUE : PRS_OUT_OF_RANGE);
    return 0;
}

// Property identifiers and object types are stored in the context, where
// later elements (array indexes, values) are read against them.
int32_t CheckStoredEnumerated(PRS_CONTEXT* ctx, uint16_t type, const uint8_t* content,
                              uint32_t length) {
    if (length == 0)
        return PrsFail(ctx, PRS_BAD_TAG);
    const uint32_t bound = type == PRS_PROPERTY_ID ? 4194304u : 1024u;
    if (length > 4)
        return PrsFail(ctx, PRS_UNDEFINED_VALUE);
    const uint32_t value = ParserDecodeUnsigned(static_cast<uint16_t>(length), content);
    if (value >= bound)
        return PrsFail(ctx, PRS_UNDEFINED_VALUE);
    if (type == PRS_PROPERTY_ID)
        ctx->property = value;
    else
        ctx->objectType = value;
    return 0;
}

// The character set comes first; the strings of one list share one set.
int32_t CheckCharacterString(PRS_CONTEXT* ctx, const uint8_t* content, uint32_t length,
                             uint32_t limit, uint32_t run) {
    if (length == 0)
        return PrsFail(ctx, PRS_BAD_TAG);
    const uint32_t set = content[0];
    if (set > 5)
        return PrsFail(ctx, PRS_CHARACTER_SET);
    if (run == PRS_RUN_FIRST)
        ctx->characterSet = set;
    else if (run == PRS_RUN_NEXT && set != ctx->characterSet)
        return PrsFail(ctx, PRS_WRONG_TYPE);
    const uint32_t text = length - 1;
    // DBCS carries a 2-octet code page; UCS-4 and UCS-2 whole code units.
    if ((set == 1 && length < 3) || (set == 3 && text % 4 != 0) || (set == 4 && text % 2 != 0))
        return PrsFail(ctx, PRS_BAD_TAG);
    if (limit != 0 && text > limit)
        return PrsFail(ctx, PRS_OUT_OF_RANGE);
    return 0;
}

// The first content octet counts the unused bits of the last octet.
int32_t CheckBitString(PRS_CONTEXT* ctx, const uint8_t* content, uint32_t length, uint32_t limit) {
    if (length == 0 || (limit != 0 && length < 2))
        return PrsFail(ctx, PRS_BAD_TAG);
    const uint32_t unused = content[0];
    if (unused > 7)
        return PrsFail(ctx, PRS_WRONG_TYPE);
    if (limit != 0) {
        if (int64_t{unused} != 8 * (int64_t{length} - 1) - int64_t{limit})
            return PrsFail(ctx, PRS_OUT_OF_RANGE);
        return 0;
    }
    if ((length == 1 && unused != 0) || length > 11)
        return PrsFail(ctx, PRS_BAD_TAG);
    return 0;
}

int32_t CheckExactLength(PRS_CONTEXT* ctx, uint32_t length, uint32_t required) {
    return length == required ? 0 : PrsFail(ctx, PRS_BAD_TAG);
}

int32_t CheckObjectIdentifier(PRS_CONTEXT* ctx, uint16_t type, const uint8_t* content,
                              uint32_t length) {
    if (length != 4)
        return PrsFail(ctx, PRS_BAD_TAG);
    if (type == PRS_OBJECT_ID_TYPE)
        ctx->objectType = ParserDecodeUnsigned(4, content) >> 22;
    return 0;
}

// Null and Boolean: an application tag holds the value in its length field,
// a context tag carries no content (Null) or one octet (Boolean).
int32_t CheckNullOrBoolean(PRS_CONTEXT* ctx, uint16_t type, const PrimitiveHeader& header,
                           bool contextTagged) {
    const uint32_t most = type == PRS_NULL ? 0 : 1;
    const bool valid = contextTagged ? header.contentLength == most : header.lengthField <= most;
    return valid ? 0 : PrsFail(ctx, PRS_BAD_TAG);
}

int32_t CheckPrimitive(PRS_CONTEXT* ctx, uint16_t type, const PrimitiveHeader& header,
                       uint32_t limit, uint32_t run, bool contextTagged) {
    const uint8_t* content = ctx->data + header.headerLength;
    const uint32_t length = header.contentLength;
    switch (type) {
    case PRS_NULL:
    case PRS_BOOLEAN:
        return CheckNullOrBoolean(ctx, type, header, contextTagged);
    case PRS_UNSIGNED:
    case PRS_UNSIGNED_OR_NULL:
        return CheckUnsigned(ctx, length, limit);
    case PRS_ARRAY_INDEX:
    case PRS_REF_INDEX:
        return CheckArrayIndex(ctx, type, content, length);
    case PRS_SIGNED:
        return CheckIntegerLength(ctx, length);
    case PRS_REAL:
    case PRS_REAL_OR_NULL:
    case PRS_DATE:
    case PRS_TIME:
        return CheckExactLength(ctx, length, 4);
    case PRS_DOUBLE:
        return CheckExactLength(ctx, length, 8);
    case PRS_OCTET_STRING:
        return 0;
    case PRS_OCTET_STRING_3:
        return CheckExactLength(ctx, length, 3);
    case PRS_OCTET_STRING_7:
        return length <= 7 ? 0 : PrsFail(ctx, PRS_OUT_OF_RANGE);
    case PRS_CHARACTER_STRING:
        return CheckCharacterString(ctx, content, length, limit, run);
    case PRS_BIT_STRING:
        return CheckBitString(ctx, content, length, limit);
    case PRS_ENUMERATED:
    case PRS_ENUMERATED_OR_NULL:
        return CheckEnumerated(ctx, content, length, limit);
    case PRS_PROPERTY_ID:
    case PRS_OBJECT_TYPE:
        return CheckStoredEnumerated(ctx, type, content, length);
    case PRS_OBJECT_ID:
    case PRS_OBJECT_ID_TYPE:
        return CheckObjectIdentifier(ctx, type, content, length);
    default:
        return PRS_INTERNAL;
    }
}

bool IsNullable(uint16_t type) {
    return type == PRS_UNSIGNED_OR_NULL || type == PRS_REAL_OR_NULL ||
           type == PRS_ENUMERATED_OR_NULL;
}

int32_t CheckTagged(PRS_CONTEXT* ctx, bool contextTagged, uint16_t type, uint8_t appTag,
                    uint32_t limit, uint32_t run) {
    if (ctx->remaining == 0)
        return PrsFail(ctx, PRS_MISSING);
    if (ctx->nullAllowed && IsNullable(type) && ctx->data[0] == 0x00) {
        PrsAdvance(ctx, 1);
        return 0;
    }
    PrimitiveHeader header{};
    if (int32_t result = ReadLength(ctx, contextTagged, appTag, &header))
        return result;
    if (int32_t result = CheckPrimitive(ctx, type, header, limit, run, contextTagged))
        return result;
    PrsAdvance(ctx, header.headerLength + header.contentLength);
    return 0;
}

} // namespace

int32_t PrsCheckPrimitiveElement(PRS_CONTEXT* ctx, bool contextTagged, uint16_t type,
                                 uint32_t limit, uint32_t run) {
    return CheckTagged(ctx, contextTagged, type, static_cast<uint8_t>(type >> 8), limit, run);
}

int32_t PrsCheckAnyPrimitive(PRS_CONTEXT* ctx) {
    if (ctx->remaining == 0 || PrsIsClosingTag(ctx->data[0]))
        return PrsFail(ctx, PRS_MISSING);
    const uint8_t octet = ctx->data[0];
    const uint32_t tagNumber = octet >> 4;
    if ((octet & 0x08) != 0 || tagNumber > 12)
        return PrsFail(ctx, PRS_WRONG_TYPE);
    return CheckTagged(ctx, false, static_cast<uint16_t>(tagNumber << 12), kAnyApplicationTag, 0,
                       PRS_SINGLE);
}
