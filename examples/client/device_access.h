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

// The image of one object of the device, on which the property is read from
// the device each time; nullptr when the library has no room for it.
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

Outcome ReadValue(PELORIX_HOBJECT object, DWORD property, int32_t index);

// `value` is "null", or TYPE:TEXT with TYPE one of real, unsigned,
// enumerated, signed, boolean or string.
Outcome WriteValue(PELORIX_HOBJECT object, DWORD property, int32_t priority,
                   const std::string& value);

} // namespace browse
