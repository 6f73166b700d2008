/*
 * Forwards what the console pages ask for to the CBacGeneral object in layer_, turning its
 * count-and-buffer calls into vectors and its integer results into bool. The list getters ask for
 * a count, size a buffer and ask again, then cut the result to what that buffer holds. Nothing is
 * cached here, so a page that wants current networks or devices simply calls again. The log
 * setters go straight to the object that GetLog() returns.
 */
#include "bac_general_page_layer.h"

#include <algorithm>

std::vector<uint16_t> CBacGeneralPageLayer::NetworkNumbers() {
    uint16_t count = 0;
    // The null buffer asks for the count alone. The list may change before the second call, so the
    // smaller of the new count and the buffer size wins: 3 then 2 leaves two entries, 3 then 5
    // leaves three.
    layer_.GetNetworkInfoList(nullptr, &count);
    std::vector<NetworkInfo> entries(count);
    layer_.GetNetworkInfoList(entries.data(), &count);
    entries.resize(std::min<size_t>(count, entries.size()));
    std::vector<uint16_t> numbers;
    for (const NetworkInfo& entry : entries)
        numbers.push_back(entry.network);
    return numbers;
}

bool CBacGeneralPageLayer::EnableNetwork(unsigned network) {
    return layer_.EnableNetwork(network) != 0;
}

bool CBacGeneralPageLayer::DisableNetwork(unsigned network) {
    return layer_.DisableNetwork(network) != 0;
}

// The devices of the object tree, then those a discovery found since that
// the tree does not hold yet, so a network just connected shows its devices.
std::vector<uint32_t> CBacGeneralPageLayer::Devices() {
    std::vector<uint32_t> devices;
    layer_.GetDevLst(devices);
    int count = 0;
    layer_.GetBacDeviceList(nullptr, &count);
    // The count is a signed int here, so a negative one is taken as zero before it becomes a size;
    // cast directly it would turn into a huge allocation.
    std::vector<PELORIX_HDEVICE> handles(static_cast<size_t>(std::max(count, 0)));
    layer_.GetBacDeviceList(handles.data(), &count);
    handles.resize(std::min(handles.size(), static_cast<size_t>(std::max(count, 0))));
    for (PELORIX_HDEVICE handle : handles) {
        uint32_t instance = 0;
        // A handle whose instance cannot be read is skipped, and the search runs over the growing
        // list, so an instance from either source is not added twice.
        if (layer_.GetBacDeviceInstNum(handle, &instance) &&
            std::find(devices.begin(), devices.end(), instance) == devices.end())
            devices.push_back(instance);
    }
    return devices;
}

// A device the object tree does not name yet goes by its instance.
std::string CBacGeneralPageLayer::DeviceName(uint32_t instance) {
    std::string name;
    if (!layer_.GetDevName(instance, name) || name.empty())
        name = std::to_string(instance);
    return name;
}

void CBacGeneralPageLayer::EnableLog(bool on) {
    layer_.GetLog().EnableLog(on);
}

void CBacGeneralPageLayer::SetLogSizeLimit(bool on, int megabytes) {
    layer_.GetLog().SetLogSizeLimit(on, megabytes);
}

void CBacGeneralPageLayer::EnableHisLog(bool on) {
    layer_.GetLog().EnableHisLog(on);
}

void CBacGeneralPageLayer::SetHisLogSizeLimit(bool on, int megabytes) {
    layer_.GetLog().SetHisLogSizeLimit(on, megabytes);
}

void CBacGeneralPageLayer::SetHisLogSessionLimit(bool on, int count) {
    layer_.GetLog().SetHisLogSessionLimit(on, count);
}

void CBacGeneralPageLayer::SetLevel(int level) {
    layer_.GetLog().SetLevel(level);
}

void CBacGeneralPageLayer::SetFilter(uint16_t filter) {
    layer_.GetLog().SetFilter(filter);
}
