// The network map and the device-handle table's view of it.
#include <algorithm>

#include "BacGeneral.h"
#include "client_containers.h"
#include "device_address.h"

// On false *network keeps its old value, so the result has to be checked before the number is
// used.
bool CBacGeneral::DeviceNetwork(PELORIX_HDEVICE device, uint16_t* network) {
    PELORIX_ADDRESS address{};
    if (!brxlink::DeviceAddress(device, address))
        return false;
    *network = address.NetworkNumber;
    return true;
}

void CBacGeneral::RemoveNetworkDevices(uint16_t network) {
    std::lock_guard<std::mutex> hold(brxlink::DeviceListLock());
    // Moves the handles that stay to the front in their old order: networks 1, 2, 1 with network 1
    // removed leave one handle, two nulls and a count of 1. A device whose network cannot be found
    // stays. The list lock is held during each lookup, so DeviceNetwork must not take it.
    PELORIX_HDEVICE* end = std::remove_if(devTable_, devTable_ + devCount_, [&](PELORIX_HDEVICE d) {
        uint16_t on = 0;
        return DeviceNetwork(d, &on) && on == network;
    });
    std::fill(end, devTable_ + devCount_, nullptr);
    devCount_ = static_cast<uint32_t>(end - devTable_);
}

BYTE CBacGeneral::DisableNetwork(unsigned network) {
    const auto number = static_cast<uint16_t>(network);
    brxlink::Networks().Set(number, false);
    RemoveNetworkDevices(number);
    return TRUE;
}

// Handles dropped by DisableNetwork are not put back here; the table is left to the discovery that
// this starts.
BYTE CBacGeneral::EnableNetwork(unsigned network) {
    brxlink::Networks().Set(static_cast<uint16_t>(network), true);
    DiscoverDevices();
    return TRUE;
}

// *count is the room on entry and the number copied on return: with 5 networks and room for 3, the
// first 3 in map order are copied. A null array asks for the number of networks alone.
void CBacGeneral::GetNetworkInfoList(NetworkInfo* networks, uint16_t* count) {
    if (count == nullptr)
        return;
    brxlink::NetworkMap& map = brxlink::Networks();
    std::lock_guard<std::mutex> hold(map.lock);
    if (networks == nullptr) {
        *count = static_cast<uint16_t>(map.entries.size());
        return;
    }
    uint16_t copied = 0;
    for (auto it = map.entries.begin(); it != map.entries.end() && copied < *count; ++it)
        networks[copied++] = it->second;
    *count = copied;
}

BYTE CBacGeneral::isDeviceEnable(PELORIX_HDEVICE device) {
    if (device == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> hold(brxlink::DeviceListLock());
    // The search stops at devCount_, so the null slots behind the handles in use are not looked
    // at.
    return std::find(devTable_, devTable_ + devCount_, device) != devTable_ + devCount_ ? TRUE
                                                                                        : FALSE;
}

// The handle is looked up before the other overload takes the list lock, so the lock is not held
// during GetDeviceHandle.
BYTE CBacGeneral::isDeviceEnable(uint32_t instance) {
    return isDeviceEnable(GetDeviceHandle(instance));
}

BYTE CBacGeneral::GetBacDeviceList(PELORIX_HDEVICE* devices, int* count) {
    if (count == nullptr)
        return TRUE;
    std::lock_guard<std::mutex> hold(brxlink::DeviceListLock());
    if (devices == nullptr) {
        *count = static_cast<int>(devCount_);
        return TRUE;
    }
    // A negative room counts as 0; converted to unsigned as it is, it would become a huge number
    // and the whole table would be copied. With 10 devices, room for 4 copies 4 and -1 copies
    // none.
    const uint32_t copied = std::min<uint32_t>(devCount_, *count < 0 ? 0u : unsigned(*count));
    std::copy(devTable_, devTable_ + copied, devices);
    *count = static_cast<int>(copied);
    return TRUE;
}
