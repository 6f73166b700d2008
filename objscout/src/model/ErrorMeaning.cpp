/*
 * Explains a failed request in plain words for the user. A status alone is looked up in the status
 * table; when a detail record comes with a BACnet error, reject or abort, its code is tried first
 * in the table for that kind, and the status text is the fallback. What no table knows gives an
 * empty string, which callers test before they add a line.
 */
#include "ErrorMeaning.h"

#include <algorithm>
#include <iterator>

#include "plxenums.h"

namespace objscout {
namespace {

struct Meaning {
    uint32_t code;
    const char* text;
};

// Rows are found by code and not by position, so their order is free; of two equal codes the first
// would win. The error, reject and abort rows here are the general texts used when the detail
// gives nothing closer.
constexpr Meaning kStatusMeanings[] = {
    {PELORIX_STATUS_SERVICE_NOT_FOUND,
     "The Pelorix service is not running, or cannot be reached. The browser connects to it "
     "again by itself as soon as it runs."},
    {PELORIX_STATUS_NOT_INITIALIZED, "The browser is not connected to the Pelorix service."},
    {PELORIX_STATUS_DCC_DISABLED,
     "Communication control has silenced this stack: it sends no requests."},
    {PELORIX_STATUS_SERVICE_TIMEOUT, "The Pelorix service did not answer in time."},
    {PELORIX_STATUS_TIMEOUT,
     "The device did not answer in time: it may be switched off, or its network unreachable."},
    {PELORIX_STATUS_SEGMENTATION_NOT_SUPPORTED,
     "The answer does not fit one message, and the device cannot send it in segments."},
    {PELORIX_STATUS_BACNET_ERROR, "The device refused the request."},
    {PELORIX_STATUS_BACNET_REJECT,
     "The device refused the request without carrying it out: it does not offer the service, "
     "or does not take the request in this form."},
    {PELORIX_STATUS_BACNET_ABORT, "The device broke the exchange off."},
    {PELORIX_STATUS_NETWORK_UNREACHABLE, "No router to the device's network is known."},
    {PELORIX_STATUS_INCONSISTENT_VERSIONS,
     "The Pelorix service and the browser's library are of different versions."},
};

// Error codes, reject reasons and abort reasons are numbered separately in BACnet, so the same
// number can mean different things. That is why each has a table of its own.
constexpr Meaning kErrorCodeMeanings[] = {
    {PLX_ERR_DEVICE_BUSY, "The device is busy; try again later."},
    {PLX_ERR_INVALID_DATA_TYPE, "The property does not take a value of this data type."},
    {PLX_ERR_PASSWORD_FAILURE, "The password is wrong or missing."},
    {PLX_ERR_READ_ACCESS_DENIED, "The device does not let this property be read."},
    {PLX_ERR_SERVICE_REQUEST_DENIED, "The device does not carry out this request now."},
    {PLX_ERR_UNKNOWN_OBJECT, "The device has no such object."},
    {PLX_ERR_UNKNOWN_PROPERTY, "The object does not have this property."},
    {PLX_ERR_UNSUPPORTED_OBJECT_TYPE, "The device does not support objects of this type."},
    {PLX_ERR_VALUE_OUT_OF_RANGE, "The property does not take this value."},
    {PLX_ERR_WRITE_ACCESS_DENIED, "The property cannot be written."},
    {PLX_ERR_CHARACTER_SET_NOT_SUPPORTED, "The device does not take text in this character set."},
    {PLX_ERR_INVALID_ARRAY_INDEX, "The array has no element at this index."},
    {PLX_ERR_NO_SPACE_TO_WRITE_PROPERTY, "The device has no room for this value."},
    {PLX_ERR_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED,
     "The device does not offer this optional function."},
    {PLX_ERR_DATATYPE_NOT_SUPPORTED, "The device does not support this data type."},
    {PLX_ERR_PROPERTY_IS_NOT_AN_ARRAY, "The property is not an array: it has no index."},
};

constexpr Meaning kRejectMeanings[] = {
    {PLX_REJECT_UNRECOGNIZED_SERVICE, "The device does not offer this service."},
    {PLX_REJECT_BUFFER_OVERFLOW, "The request is too long for the device."},
    {PLX_REJECT_PARAMETER_OUT_OF_RANGE, "The device does not take a value of the request."},
};

constexpr Meaning kAbortMeanings[] = {
    {PLX_ABORT_SEGMENTATION_NOT_SUPPORTED,
     "The answer does not fit one message, and the device cannot send it in segments."},
    {PLX_ABORT_BUFFER_OVERFLOW, "The answer is longer than the device can send."},
    {PLX_ABORT_OUT_OF_RESOURCES, "The device has no resources left for the request."},
};

// N is deduced from the array, so a table can grow without a length to keep in step. A code
// without a row gives nullptr, which lets callers move on to the next source.
template <size_t N> const char* Find(const Meaning (&table)[N], uint32_t code) {
    const auto* row = std::find_if(std::begin(table), std::end(table),
                                   [code](const Meaning& m) { return m.code == code; });
    return row != std::end(table) ? row->text : nullptr;
}

// The meaning of the detail record's code, when the table knows it.
const char* DetailMeaning(PELORIX_STATUS status, const PELORIX_ERROR& detail) {
    // The status tells which kind of code the record holds, so it has to pick the getter as well
    // as the table.
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        return Find(kErrorCodeMeanings, PelorixGetErrorErrorCode(&detail));
    case PELORIX_STATUS_BACNET_REJECT:
        return Find(kRejectMeanings, PelorixGetErrorRejectReason(&detail));
    case PELORIX_STATUS_BACNET_ABORT:
        return Find(kAbortMeanings, PelorixGetErrorAbortReason(&detail));
    default:
        return nullptr;
    }
}

} // namespace

std::string ErrorMeaning(PELORIX_STATUS status, const PELORIX_ERROR* detail) {
    // With PELORIX_STATUS_BACNET_ERROR and PLX_ERR_UNKNOWN_OBJECT the answer is "The device has no
    // such object."; with an error code outside the table it is "The device refused the request."
    if (detail != nullptr)
        if (const char* text = DetailMeaning(status, *detail))
            return text;
    const char* text = Find(kStatusMeanings, status);
    // A std::string must not be built from a null pointer, so a miss becomes empty text.
    return text != nullptr ? text : "";
}

} // namespace objscout
