// The host's lists that the alarm dialogs offer, as plain vectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dmq::alarms {

struct HostListItem {
    uint32_t value;
    std::string name;
};

std::vector<HostListItem> HostAccessGroups();
std::vector<HostListItem> HostAlertGroups();
std::vector<std::string> HostImages();
// The window items of the host application, as listed (WindowListName);
// client is the host client the calls are made for.
std::vector<std::string> HostWindows(uint8_t client);
std::vector<std::string> HostContexts();
// The host application's name, for the titles of message boxes.
std::string HostApplicationName(uint8_t client);
// The host's working folder, as it gives it.
std::string HostWorkingFolder();

} // namespace dmq::alarms
