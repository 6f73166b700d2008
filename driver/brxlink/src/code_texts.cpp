// Texts of the stack's status codes, of BACnet error classes and codes, abort
// and reject reasons, and of the API's data-type codes.
#include <algorithm>
#include <array>
#include <iterator>

#include "BacTexts.h"

namespace {

// A row for codes that have gaps between them, looked up by find_text. It is a template because
// status codes and data types have types of their own. The texts for error records need no such
// rows: their codes run from 0 without gaps, so plain arrays indexed by the code are enough.
template <typename Code> struct CodeText {
    Code code;
    const char* text;
};

// The order of the rows does not matter to the search, but a code should appear once, as the first
// match wins. A code without a row, such as 70 or this layer's own 278, reads as kUnknownStatus.
constexpr CodeText<PELORIX_STATUS> kStatusTexts[] = {
    {0, "OK"},
    {1, "Unknown error"},
    {2, "Service not found"},
    {3, "Not initialized"},
    {4, "Not supported"},
    {5, "Reject"},
    {6, "Device Communication Control disabled"},
    {7, "Service timeout"},
    {16, "Invalid parameter"},
    {17, "Busy (Pelorix Database is locked?)"},
    {18, "Already exists"},
    {19, "Bad configuration (APDU properties?)"},
    {32, "Out of memory"},
    {33, "Out of resources"},
    {34, "Transmit buffer overflow"},
    {35, "Receive buffer overflow"},
    {48, "Timeout"},
    {49, "Request too long"},
    {50, "Illegal response"},
    {51, "Response too long"},
    {52, "Invalid data type"},
    {53, "Value out of range"},
    {54, "Value out of space"},
    {55, "Segmentation not supported"},
    {56, "Transaction aborted"},
    {64, "BACnet error"},
    {65, "BACnet reject"},
    {66, "BACnet abort"},
    {67, "Invalid packet"},
    {68, "Segmentation error"},
    {69, "Inconsistent tags"},
    {73, "Cannot bind to port"},
    {80, "Driver didn't find Packet Driver"},
    {81, "Driver doesn't support Packet Driver"},
    {82, "Driver can't initialize"},
    {83, "Driver can't send"},
    {84, "Destination network is unreachable"},
    {85, "Inconsistent Pelorix versions"},
};
constexpr const char* kUnknownStatus = "Unknown Pelorix status";

// The position is the error class number of BACnet, from 0 for "Device" to 6 for "VT", so entries
// may be appended but not reordered or removed.
constexpr const char* kErrorClassTexts[] = {"Device",   "Object",   "Property", "Resources",
                                            "Security", "Services", "VT"};
constexpr const char* kUnknownErrorClass = "Unknown error class";

// The position is the error code, here 0 to 50. The reserved entry at 33 has to stay: without it
// "Unknown VT class" would move from 34 to 33, and each later text would be one code off.
constexpr const char* kErrorCodeTexts[] = {
    "Other",
    "Authentication failed",
    "Configuration in progress",
    "Device busy",
    "Dynamic creation not supported",
    "File access denied",
    "Wrong security levels",
    "Invalid parameters",
    "Invalid selection criteria",
    "Invalid data type",
    "Invalid file access",
    "Invalid file start position",
    "Invalid operator name",
    "Invalid parameter type",
    "Invalid time stamp",
    "Key generation error",
    "Missing parameter",
    "Object not found",
    "No space for object",
    "No space for element",
    "No space to write property",
    "No VT sessions available",
    "Property is not a list",
    "Object deletion denied",
    "Object ID already exists",
    "Operational problem",
    "Password failure",
    "Read access denied",
    "Security not supported",
    "Service request denied",
    "Timeout",
    "Unknown object",
    "Unknown property",
    "Reserved - 33",
    "Unknown VT class",
    "Unknown VT session",
    "Unsupported object type",
    "Value out of range",
    "VT session already closed",
    "VT session termination failure",
    "Write access denied",
    "Character set not supported",
    "Invalid array index",
    "Cov subscription failed",
    "Not cov property",
    "Optional functionality not supported",
    "Invalid configuration data",
    "datatype-not-supported",
    "duplicate-name",
    "duplicate-object-id",
    "property-is-not-an-array",
};
constexpr const char* kUnknownErrorCode = "Unknown error code";

// Indexed by the abort reason, 0 to 4; reasons from 5 up read as kUnknownAbortReason.
constexpr const char* kAbortReasonTexts[] = {
    "Other", "Buffer overflow", "Invalid APDU in this state", "Preempted by higher priority task",
    "Segmentation not supported"};
constexpr const char* kUnknownAbortReason = "Unknown abort reason";

// Indexed by the reject reason, from 0 for "Other" to 9 for "Unrecognized service".
constexpr const char* kRejectReasonTexts[] = {"Other",
                                              "Buffer overflow",
                                              "Inconsistent parameters",
                                              "Invalid parameter data type",
                                              "Invalid tag",
                                              "Missing required parameter",
                                              "Parameter out of range",
                                              "Too many arguments",
                                              "Undefined enumeration",
                                              "Unrecognized service"};
constexpr const char* kUnknownRejectReason = "Unknown reject reason";

// The primitive types from null to object-identifier are numbered 16 times their BACnet
// application tag: real has tag 4 and code 64, object-identifier tag 12 and code 192. The rows
// from 256 up do not follow this pattern and have gaps, so 257, for example, reads as
// kUnknownDataType.
constexpr CodeText<PELORIX_DATA_TYPE> kDataTypeNames[] = {
    {-2, "any-primitive"},
    {0, "null"},
    {16, "boolean"},
    {32, "unsigned"},
    {48, "signed"},
    {64, "real"},
    {80, "double"},
    {96, "octet-string"},
    {112, "character-string"},
    {128, "bit-string"},
    {144, "enumerated"},
    {160, "date"},
    {176, "time"},
    {192, "object-identifier"},
    {256, "priority-array-item"},
    {258, "date-time"},
    {259, "obj-prop-reference"},
    {262, "date-range"},
    {264, "calendar-entry"},
    {265, "time-value"},
    {266, "special-event"},
    {268, "recipient"},
    {269, "setpoint-reference"},
    {270, "destination"},
    {271, "daily-schedule"},
    {272, "time-stamp"},
    {274, "address-binding"},
    {275, "dev-obj-prop-reference"},
    {276, "client-cov"},
    {277, "log-record"},
    {283, "action-list"},
    {284, "read-access-spec"},
    {285, "read-access-result"},
    {286, "event-parameter2"},
    {287, "cov-subscription"},
    {288, "dev-obj-reference"},
    {290, "accumulator-record"},
    {291, "prescale"},
    {292, "scale"},
};
constexpr const char* kUnknownDataType = "unknown-data-type";

// The array is taken by reference so that its size N is deduced and a new row needs no count
// changed elsewhere. The search is linear.
template <typename Code, size_t N>
const char* find_text(const CodeText<Code> (&table)[N], Code code, const char* unknown) {
    const auto* row = std::find_if(std::begin(table), std::end(table),
                                   [code](const CodeText<Code>& r) { return r.code == code; });
    // std::find_if returns the end for a code without a row, and the end must not be dereferenced,
    // hence the test first.
    return row != std::end(table) ? row->text : unknown;
}

// A text indexed by a code read from an error record; a missing record reads
// as an out-of-range code through the record's access routine.
template <size_t N>
const char* indexed_text(const char* const (&table)[N], DWORD code, const char* unknown) {
    // DWORD is unsigned, so this one comparison covers the whole range. For the 7 error classes,
    // code 6 gives "VT" and code 7 the unknown text; a negative number converted to DWORD is large
    // and also ends there.
    return code < N ? table[code] : unknown;
}

} // namespace

// The result points to a string literal, as with the other text functions here: it is never null,
// stays valid for the life of the program and must not be freed.
const char* CBacGeneral::GetStatusString(PELORIX_STATUS status) {
    return find_text(kStatusTexts, status, kUnknownStatus);
}

const char* TxtErrorClassString(const PELORIX_ERROR* error) {
    return indexed_text(kErrorClassTexts, PelorixGetErrorErrorClass(error), kUnknownErrorClass);
}

// Looks at the error code alone; the error class in the same record has its text from
// TxtErrorClassString, so a full message needs both.
const char* CBacGeneral::GetErrorCodeString(const PELORIX_ERROR* error) {
    return indexed_text(kErrorCodeTexts, PelorixGetErrorErrorCode(error), kUnknownErrorCode);
}

const char* CBacGeneral::GetAbortReasonString(const PELORIX_ERROR* error) {
    return indexed_text(kAbortReasonTexts, PelorixGetErrorAbortReason(error), kUnknownAbortReason);
}

const char* CBacGeneral::GetRejectReasonString(const PELORIX_ERROR* error) {
    return indexed_text(kRejectReasonTexts, PelorixGetErrorRejectReason(error),
                        kUnknownRejectReason);
}

const char* CBacGeneral::GetDataTypeString(PELORIX_DATA_TYPE type) {
    return find_text(kDataTypeNames, type, kUnknownDataType);
}

// Forwards to the member function, which is static and needs no object, so both routes give the
// same name for a type.
const char* TxtDataTypeString(PELORIX_DATA_TYPE type) {
    return CBacGeneral::GetDataTypeString(type);
}
