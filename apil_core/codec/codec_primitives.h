// The codecs of the primitive rows: one decoder, encoder and size per
// application tag, used by the table and by the constructed codecs for their
// fields.
#pragma once

#include "apil_codec.h"

namespace apil {

// Declares the three operations of a codec.
#define APIL_CODEC_OPS(name)                                                                       \
    APIL_RV decode_##name(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,    \
                          ApilCursor* dest);                                                       \
    APIL_RV encode_##name(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,     \
                          uint8_t tag);                                                            \
    uint32_t size_##name(const uint8_t* in, uint32_t avail);

APIL_CODEC_OPS(null)
APIL_CODEC_OPS(boolean)
APIL_CODEC_OPS(unsigned)
APIL_CODEC_OPS(signed)
APIL_CODEC_OPS(real)
APIL_CODEC_OPS(double)
APIL_CODEC_OPS(octet_string)
APIL_CODEC_OPS(string)
APIL_CODEC_OPS(bit_string)
APIL_CODEC_OPS(enumerated)
APIL_CODEC_OPS(date)
APIL_CODEC_OPS(time)
APIL_CODEC_OPS(object_id)
APIL_CODEC_OPS(any_primitive)

#undef APIL_PRIMITIVE_OPS

// The encoders of the character sets 1 to 5 (the set 0 encoder is
// encode_string).
APIL_RV encode_string_dbcs(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag);
APIL_RV encode_string_jis(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                          uint8_t tag);
APIL_RV encode_string_ucs4(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag);
APIL_RV encode_string_ucs2(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag);
APIL_RV encode_string_8859(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag);

// Copies the octets of a PELORIX_RAW_ASN1 (the tag octet is not used).
APIL_RV encode_raw(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                   uint8_t tag);

// The operations a row does not have.
APIL_RV decode_unsupported(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                           ApilCursor* dest);
APIL_RV encode_unsupported(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                           uint8_t tag);
uint32_t size_none(const uint8_t* in, uint32_t avail);

// An unsigned or enumerated of up to 32 bits, from a value tag of the given
// application tag number (any context tag is accepted).
APIL_RV read_unsigned(const uint8_t* in, uint32_t avail, uint32_t number, uint32_t* value,
                      uint32_t* used);

// Writes an unsigned value with the given tag octet (or application tag 2).
APIL_RV write_unsigned(uint32_t value, uint32_t number, uint8_t* out, uint32_t capacity,
                       uint32_t* written, uint8_t tag);

} // namespace apil
