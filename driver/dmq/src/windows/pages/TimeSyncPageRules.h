// The rules of the console's Time synchronization page and its device
// selection dialog without their widgets.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "AllPropPages.h"
#include "ConsolePages.h"
#include "plxtypes.h"

class PLX_EXPORT CTimeSyncPageRules {
public:
    static constexpr unsigned kPeriodMinimum = 1;
    static constexpr unsigned kPeriodMaximum = 10000;
    // Five characters, so that the spin's maximum can be typed too.
    static constexpr int kPeriodChars = 5;

    explicit CTimeSyncPageRules(IDmqPageLayer& layer) : layer_(layer) {}

    // The master combo box: the decimal instance of every known device; the
    // text chosen before stays chosen when it is still there.
    void RefillMasters();
    void Apply(const AllPropPages& settings);
    // The period is read as an unsigned decimal number, 0 becoming 1, and
    // shown again as read.
    void Gather(AllPropPages& settings);

    // The current date, time and time zone, and the last synchronisation.
    static std::string DateText(std::time_t now);
    static std::string TimeText(std::time_t now);
    static std::string ZoneText();
    static std::string LastSyncText(std::time_t last);

    bool cyclic = false;
    bool utc = false;
    bool deviceMaster = false;
    std::string periodText;
    std::vector<std::string> masters;
    int masterIndex = -1;

private:
    IDmqPageLayer& layer_;
};

// The rows of the device selection dialog: one per known device, in the
// layer's order.
struct TimeSyncDeviceRow {
    std::string text;
    bool selected = false;
};

PLX_EXPORT std::vector<TimeSyncDeviceRow>
DmqTimeSyncDeviceRows(const std::vector<uint32_t>& known, const std::vector<std::string>& chosen);
// The texts of the selected rows, in list order.
PLX_EXPORT std::vector<std::string>
DmqSelectedTimeSyncDevices(const std::vector<TimeSyncDeviceRow>& rows);
