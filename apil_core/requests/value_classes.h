// How the core reads a property value in an answer: by the property's own
// datatype when the checker passes it, else as a run of one primitive type,
// else raw.
#pragma once

#include <cstdint>

#include "pelorix_records.h"
#include "pelorix_status.h"

enum ApilValueClass : int32_t {
    APIL_VALUE_DESCRIBED = 0,  // the property's own datatype
    APIL_VALUE_PRIMITIVES = 1, // a run of application primitives of one tag
    APIL_VALUE_RAW = 2,        // the encoded octets as they came
    APIL_VALUE_REFUSED = 3,    // a property or object type no encoding can carry
};

// The octet of a date or time field that is left unspecified.
inline constexpr uint8_t kApilUnspecified = 0xFF;

// Whether a datatype is one of the raw forms, whose values are kept encoded.
inline bool ApilIsRawForm(PELORIX_DATA_TYPE type) {
    return type >= PELORIX_DT_RAW_FORM_200 && type <= PELORIX_DT_RAW_FORM_202;
}

inline constexpr uint32_t kApilAnyObjectType = 0xFFFF;
inline constexpr int32_t kApilAnyTag = -1;

// Encoded length of one application-tagged primitive that is well formed
// (and of the expected tag and character set unless any), else -1.
int32_t ApilCheckPrimitive(const uint8_t* value, uint32_t length, int32_t tag, int32_t charset);

// The class of a value, with the datatype and element count to decode it by.
ApilValueClass ApilTestPropertyValue(uint32_t object_type, uint32_t property, int32_t index,
                                     const uint8_t* value, uint32_t length,
                                     PELORIX_DATA_TYPE* datatype, uint32_t* count);

// Decodes a value of class 1 or 2 into the contents: the elements one after
// another, or the raw form {u32 length, pointer to the octets, the octets}.
// A contents without a buffer receives only the type and element count.
APIL_RV ApilDecodeValueList(const uint8_t* value, uint32_t length, PELORIX_DATA_TYPE datatype,
                            uint32_t count, PELORIX_PROPERTY_CONTENTS* contents);

// Octets the elements of a class 1 or 2 value need once decoded.
uint32_t ApilDecodedListSize(const uint8_t* value, uint32_t length, PELORIX_DATA_TYPE datatype);

// The rule for a value that belongs to no known property: a run of one
// primitive type, else raw (0x202). The octets the decoding needs, and the
// decoding into the contents.
uint32_t ApilDecodedAnySize(const uint8_t* value, uint32_t length);
APIL_RV ApilDecodeAnyValue(const uint8_t* value, uint32_t length,
                           PELORIX_PROPERTY_CONTENTS* contents);

// Decodes a property value of an answer by its class.
APIL_RV ApilDecodeAnswerValue(uint32_t object_type, uint32_t property, int32_t index,
                              const uint8_t* value, uint32_t length,
                              PELORIX_PROPERTY_CONTENTS* contents);

// Octets ApilDecodeAnswerValue needs in the contents' buffer; false for a
// value no encoding can carry.
bool ApilDecodedAnswerSize(uint32_t object_type, uint32_t property, int32_t index,
                           const uint8_t* value, uint32_t length, uint32_t* size);
