// The datatype codec of the API core: for every PELORIX_DATA_TYPE a decoder
// (encoded octets into element records in caller memory), an encoder
// (element records into encoded octets) and the decoded size, with the
// operations that drive them for whole property values.
//
// Decoders write into a destination cursor from both ends: the fixed record
// at the front, a body of variable size (octets of an octet string, DBCS
// text, time-value arrays, raw values) at the end, the record pointing to it.
// A cursor with 0 octets available only measures: the type and the encoded
// length are reported and nothing is written. Every decoder checks the
// encoding's lengths against the octets it is given before it reads them.
#pragma once

#include "apil_rv.h"
#include "pelorix_records.h"

// Where decoded records go: the next free octet and the octets available.
typedef struct ApilCursor {
    uint8_t* next;
    uint32_t avail;
} ApilCursor;

// Where encoders take records from: the next element record and the octets
// it may span.
typedef struct ApilSource {
    const uint8_t* next;
    uint32_t avail;
} ApilSource;

// The character set of a DeviceCommunicationControl or ReinitializeDevice
// record without password.
inline constexpr uint32_t kApilNoPassword = 0xFFFFFFFF;

// The tag octet that asks an encoder for the type's application tag; any
// other value is a context tag octet (class bit set, length 0) into which a
// primitive encoder puts the content length. Constructed types write the
// tags of their own fields; a caller encloses them in context tags.
#define APIL_APPLICATION_TAG 0xFFu

// Decodes the value at `in` (its first tag octet) from `avail` octets.
// Stores the octets the value occupies in *consumed and the code of the type
// actually decoded in *type (either may be NULL). With a consumed place the
// cursor advances past what was written; without one it stays.
typedef APIL_RV (*ApilDecodeOp)(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                                int32_t* type, ApilCursor* dest);

// Encodes the record at the source into `capacity` octets at `out`, storing
// the octets written. With a written place the source advances past the
// record it read; without one it stays.
typedef APIL_RV (*ApilEncodeOp)(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                                uint8_t tag);

// Octets the records of the encoded value at `in` need in a destination.
typedef uint32_t (*ApilSizeOp)(const uint8_t* in, uint32_t avail);

typedef struct ApilDatatypeOps {
    int32_t code;
    ApilDecodeOp decode;
    ApilEncodeOp encode;
    ApilSizeOp size;
} ApilDatatypeOps;

#define APIL_DATATYPE_ROWS 50u

PLX_BEGIN_C

extern const ApilDatatypeOps ApilDatatypeTable[APIL_DATATYPE_ROWS];

// The row of a data-type code, NULL when there is none.
const ApilDatatypeOps* ApilFindDatatype(int32_t code);

// The datatype of a property and its kind (APIL_KIND_*).
BOOLEAN ApilGetPropertyType(uint32_t objectType, uint32_t property, int32_t* code, uint32_t* kind);

// A property value (index -1: the whole value; 0: an array's size) into the
// descriptor's buffer; the descriptor gets the type and element count.
APIL_RV ApilDecodeValue(uint32_t objectType, uint32_t property, int32_t index, const uint8_t* value,
                        uint32_t length, PELORIX_PROPERTY_CONTENTS* contents);

// Octets the buffer of ApilDecodeValue needs; 0 for an unknown property.
uint32_t ApilDecodedValueSize(uint32_t objectType, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length);

// Every element of the descriptor with application tags.
APIL_RV ApilEncodeValue(const PELORIX_PROPERTY_CONTENTS* contents, uint8_t* out, uint32_t capacity,
                        uint32_t* written);

// Error class then error code, two enumerated values.
APIL_RV ApilDecodeErrorClassCode(const uint8_t* in, uint32_t avail, PELORIX_ERROR_TYPE* error,
                                 uint32_t* consumed);
APIL_RV ApilEncodeErrorClassCode(const PELORIX_ERROR_TYPE* error, uint8_t* out, uint32_t capacity,
                                 uint32_t* written);

// IEEE single and double, most significant octet first. Infinities keep
// their sign and any NaN goes out as all ones but the sign; ApilPackReal
// refuses (FALSE) a finite value beyond the largest finite single.
BOOLEAN ApilPackReal(double value, uint8_t out[4]);
void ApilPackDouble(double value, uint8_t out[8]);

// An unsigned into a 16-bit or 32-bit field, and back.
APIL_RV ApilDecodeUnsigned16(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                             uint16_t* field);
APIL_RV ApilDecodeUnsigned32(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                             uint32_t* field);
APIL_RV ApilEncodeUnsigned16(const uint16_t* field, uint8_t* out, uint32_t capacity,
                             uint32_t* written, uint8_t tag);
APIL_RV ApilEncodeUnsigned32(const uint32_t* field, uint8_t* out, uint32_t capacity,
                             uint32_t* written, uint8_t tag);

// A character string of any set 0 to 5, reporting the set found.
APIL_RV ApilDecodeStringOfAnySet(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                                 uint32_t* set, ApilCursor* dest);

// A character string of the given set 0 to 5 from its inline or DBCS source.
APIL_RV ApilEncodeStringOfSet(uint32_t set, ApilSource* src, uint8_t* out, uint32_t capacity,
                              uint32_t* written, uint8_t tag);

// A BACnetPropertyValue of a service: its value is decoded with the datatype
// of its property in the given object type (kept encoded when unknown).
APIL_RV ApilDecodePropertyValue(uint32_t objectType, const uint8_t* in, uint32_t avail,
                                uint32_t* consumed, int32_t* type, ApilCursor* dest);
uint32_t ApilPropertyValueSize(uint32_t objectType, const uint8_t* in, uint32_t avail);
APIL_RV ApilEncodePropertyValue(ApilSource* src, uint8_t* out, uint32_t capacity,
                                uint32_t* written);

// A device-object-property value ([0] device, [1] object, [2] property,
// [3] index, [4] value), its value typed by the object and property.
APIL_RV ApilDecodeDevObjPropValue(const uint8_t* in, uint32_t avail, uint32_t* consumed,
                                  int32_t* type, ApilCursor* dest);
uint32_t ApilDevObjPropValueSize(const uint8_t* in, uint32_t avail);
APIL_RV ApilEncodeDevObjPropValue(ApilSource* src, uint8_t* out, uint32_t capacity,
                                  uint32_t* written);

PLX_END_C
