// The two properties a change-of-value notification reports for the
// sample's objects: present-value and status-flags, read from the local
// device's database and compared with what a subscriber saw last.
#pragma once

#include <array>
#include <cstdint>

#include "plxserver.h"

namespace sample {

struct PointValue {
    uint32_t datatype = PELORIX_DT_NULL; // of the present value
    double real = 0;                     // REAL present values
    DWORD number = 0;                    // Enumerated and Unsigned present values
    PELORIX_BIT_STRING status_flags{};

    bool operator==(const PointValue& other) const;
};

// Datatype of the present value of an object type that reports changes of
// value (analog, binary and multi-state objects); PELORIX_DT_NULL for any
// other type.
uint32_t CovDatatype(uint32_t object_type);

// Reads both properties; false when the object or a property is missing.
bool ReadPointValue(PELORIX_HOBJECT object, PointValue* out);

// The property values of a notification, pointing into the point value.
std::array<PELORIX_PROPERTY_VALUE, 2> NotificationValues(PointValue& value);

} // namespace sample
