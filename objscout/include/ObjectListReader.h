// Filling the model from a device: its object list with the objects' names,
// and an object's property list.
#pragma once

#include <string>

#include "BrowserDevice.h"
#include "StatusReport.h"

namespace objscout {

// Value buffers of the browser's reads.
inline constexpr DWORD kValueBufferSize = 12288;
// The most identifiers one answer can carry: 255 segments of 1476 octets,
// 5 octets each. A longer object-list length is refused before anything is
// allocated for it.
inline constexpr uint32_t kMaxObjectListLength = 255u * 1476u / 5u;

struct ObjectListOptions {
    bool readNames = true;
    bool useReadPropertyMultiple = false;
    uint32_t groupSize = 10; // 2..100
};

// The progress of a long read, shown in the please-wait dialog.
class ReadProgress {
public:
    virtual ~ReadProgress() = default;
    // Shows text and percent and lets waiting events of the window run;
    // false once the user has cancelled.
    virtual bool Step(const std::string& text, int percent) = 0;
};

// Reads the object list of the device into it (the length, the whole list,
// then the names). False when the list could not be read: the device keeps
// no objects. Cancelling keeps the objects read so far.
bool ReadObjectList(CBrowserDevice& device, const ObjectListOptions& options,
                    ReadProgress& progress, StatusReporter& report);

// Reads the object's property list with ReadPropertyMultiple of all; on any
// failure the standard list of its type (object-identifier, object-name and
// object-type for a type without one).
void ReadPropertyList(CBrowserDevice& device, CBrowserObject& object);

} // namespace objscout
