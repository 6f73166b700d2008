// The client library's images of one remote device: found by Who-Is, and
// its objects read and written through their image handles.
#pragma once

#include <chrono>
#include <string>

#include "plxclient.h"

namespace browse {

// Who-Is for the instance, again every 300 ms, until the device's I-Am has
// made an image of it; nullptr when none came within the limit.
PELORIX_HDEVICE Discover(DWORD instance, std::chrono::milliseconds limit);

// Whether the client library can hold an image of an object of the type:
// it knows the properties of the standard object types 0 to 24 only.
bool IsTypeWithinLibrary(DWORD type);

// The image of one object of the device, on which the property is read from
// the device each time; nullptr when the library has no room for it or does
// not know the object's type.
PELORIX_HOBJECT ObjectImage(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& id, DWORD property);

// The outcome of one request. Its text is the value read ("" for a write);
// "error class=C code=N", "reject reason=N" or "abort reason=N" when the
// device refused; "failed status=S" (the library's status) when no answer
// came, or "failed value TEXT" for a value that cannot be written.
struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind;
    std::string text;
};

// The outcome of a request the library did not complete with its status.
Outcome FailureOf(PELORIX_STATUS status, const PELORIX_ERROR& error);

Outcome ReadValue(PELORIX_HOBJECT object, DWORD property, int32_t index);

// Reads into the caller's contents; the outcome's text is "" when done.
Outcome ReadContents(PELORIX_HOBJECT object, DWORD property, int32_t index,
                     PELORIX_PROPERTY_CONTENTS* value);

// Whether a refusal says the answer was too long for the device to send
// whole: an abort for segmentation-not-supported or buffer-overflow, or a
// reject. A client then asks for the elements of an array one by one.
bool IsTooLongForDevice(PELORIX_STATUS status, const PELORIX_ERROR& error);

// `value` is "null", or TYPE:TEXT with TYPE one of real, unsigned,
// enumerated, signed, boolean or string.
Outcome WriteValue(PELORIX_HOBJECT object, DWORD property, int32_t priority,
                   const std::string& value);

} // namespace browse
