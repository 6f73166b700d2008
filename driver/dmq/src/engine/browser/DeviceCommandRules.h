// The rules of the object browser's device and object commands without
// widgets: which device menu items the cached services allow, the
// properties offered when an object is created, the new object's instance,
// and the texts the commands log and show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pelorix_status.h"
#include "plxaccess.h"

namespace dmq::browser {

// The bit of service in the supported-services bit string (the bit count is
// not consulted). A service outside 0 to 39 writes "ServiceId Out-Of-range"
// to standard error and is not supported.
bool IsServiceSupported(const PELORIX_BIT_STRING& services, uint32_t service);

struct DeviceMenuState {
    bool communication; // "Enable", "Disable", "Disable initiation"
    bool reboot;        // "Cold", "Warm"
};
// Without cached services every command is grayed.
DeviceMenuState GetDeviceMenuState(const std::optional<PELORIX_BIT_STRING>& services);

// The object types an object may be created of.
bool IsCreationAllowed(uint32_t objectType);
// The properties offered by the new object dialog, in row order.
std::vector<PELORIX_PROPERTY_ID> OfferedProperties(uint32_t objectType);

// The new object's instance text: empty gives no instance (the device
// chooses), a decimal number from 1 to 4194302 gives it; anything else
// nothing.
struct NewInstance {
    bool given;
    uint32_t instance;
};
std::optional<NewInstance> ParseNewInstance(const std::string& text);

// The row to select when a creation was refused: the device numbers the
// refused element from 1; 0 or a number beyond the values handed over
// selects row 0.
int RefusedValueIndex(uint32_t firstFailed, size_t valueCount);

// The minutes of communication control: 0 for "Indefinite".
uint32_t DccDuration(bool indefinite, uint32_t minutes);

// The password's limit in the client layer.
inline constexpr int kMaxPasswordLength = 20;

// Log and error texts.
std::string RebootLogText(uint32_t device, bool cold);
std::string DisableLogText(uint32_t device, uint32_t mode);
std::string EnableLogText(uint32_t device);
// kind: "Disabling", "Enabling" or "Rebooting".
std::string CommandFailedText(const char* kind, uint32_t device, PELORIX_STATUS status);
std::string InvalidHandleText(uint32_t device);

} // namespace dmq::browser
