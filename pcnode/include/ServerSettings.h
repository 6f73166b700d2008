// The settings file "pcnode.xml": the device's instance and name, whether
// the tray icon is shown, and the vendor the device names as its maker.
// Texts are ISO-8859-1 octets, as the file declares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "DeviceTemplate.h"

namespace pcnode {

constexpr char kSettingsFile[] = "pcnode.xml";

struct ServerSettings {
    // As read: a value above the device range stays, and the start fails.
    uint32_t instance = kDefaultInstance;
    std::string name = kDefaultDeviceName;
    int showIcon = 1;
    uint32_t vendorId = kDefaultVendorId;
    std::string vendorName = kDefaultVendorName;
};

// The settings in file; what is missing, unreadable or (for the vendor
// identifier) above 65535 keeps its default.
ServerSettings LoadSettings(const std::filesystem::path& file);

// Writes the settings to a temporary file beside file and puts it in
// file's place, so a failed write leaves the old file; false on failure.
bool SaveSettings(const std::filesystem::path& file, const ServerSettings& settings);

} // namespace pcnode
