// The value of a WriteProperty, encoded before the request starts into a
// buffer as large as the longest request the link can carry.
#pragma once

#include <cstdint>

#include "pelorix_records.h"
#include "pelorix_status.h"

class ApilEncodedValue {
public:
    ApilEncodedValue() = default;
    ~ApilEncodedValue();
    ApilEncodedValue(const ApilEncodedValue&) = delete;
    ApilEncodedValue& operator=(const ApilEncodedValue&) = delete;

    uint8_t* octets = nullptr;
    uint32_t length = 0;
};

// 0, or the status the export returns: 52 a type without a codec, 53 a
// value out of range, 16 a short or invalid record, 49 or 55 a value too
// long for the link (by the default segmentation), 32 no memory.
PELORIX_STATUS ApilEncodeWriteValue(const PELORIX_PROPERTY_CONTENTS* contents,
                                    ApilEncodedValue& value);
