// Discovery: a global Who-Is, then every device image made anew and the
// devices of enabled networks put into the device-handle table.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "BacGeneral.h"
#include "client_containers.h"
#include "client_numbers.h"

namespace {

// The images the client library holds; none when the list cannot be read.
std::optional<std::vector<PELORIX_HDEVICE>> LibraryDevices() {
    // Called with no buffer, the library only gives the count, which sizes the vector for the
    // second call.
    DWORD count = 0;
    if (!PelorixGetDeviceList(nullptr, 0, &count))
        return std::nullopt;
    std::vector<PELORIX_HDEVICE> devices(count);
    if (count > 0 && !PelorixGetDeviceList(devices.data(), count, &count))
        return std::nullopt;
    // The second call writes its own count, which may differ from the first. With room for 5 and a
    // count of 4 the list shrinks to 4; a larger count leaves it at 5.
    devices.resize(std::min<size_t>(count, devices.size()));
    return devices;
}

} // namespace

void CBacGeneral::WaitForAnswers() {
    // Sleeping in slices of 100 ms lets StopFlag end the wait early. A timeout of zero or less
    // does not wait at all.
    for (int32_t second = 0; second < WhoIsTimeout && !StopFlag; ++second)
        for (int tick = 0; tick < 10 && !StopFlag; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

PELORIX_STATUS CBacGeneral::DiscoverDevices() {
    LogDebugInfo("BACnet: Info, BRXLINK, Discover devices started");
    PELORIX_ADDRESS everyone{};
    PelorixInitAddrGlobalBroadcast(&everyone);
    const PELORIX_STATUS sent = PelorixWhoIs(&everyone, brxlink::kNoLimit, brxlink::kNoLimit);
    if (sent != PELORIX_STATUS_OK) {
        SetErrorStatus(sent, nullptr);
        return sent;
    }
    WaitForAnswers();
    const std::optional<std::vector<PELORIX_HDEVICE>> found = LibraryDevices();
    if (found) {
        std::lock_guard<std::mutex> hold(brxlink::DeviceListLock());
        // The old handles go before their images are deleted below, and the lock covers the whole
        // refill. A stop in mid-loop leaves the devices done so far in the table.
        std::fill(std::begin(devTable_), std::end(devTable_), nullptr);
        devCount_ = 0;
        brxlink::NetworkMap& networks = brxlink::Networks();
        for (PELORIX_HDEVICE old : *found) {
            if (StopFlag)
                break;
            // Instance and address must be read before the deletion, since the new image is made
            // from them.
            DWORD instance = 0;
            PELORIX_ADDRESS address{};
            if (!PelorixGetDeviceInstNum(old, &instance) || !PelorixGetDeviceAddress(old, &address))
                continue;
            networks.Note(address.NetworkNumber);
            if (!PelorixDeleteDeviceImage(old))
                continue;
            PELORIX_HDEVICE fresh = nullptr;
            if (PelorixCreateDeviceImage(&address, instance, &fresh) != PELORIX_STATUS_OK)
                continue;
            // The count grows only with a stored handle, so the table has no gaps. A device on a
            // disabled network, or one past the table's end, keeps its new image but gets no
            // entry.
            if (networks.Enabled(address.NetworkNumber) && devCount_ < kDeviceTableSize)
                devTable_[devCount_++] = fresh;
        }
    }
    LogDebugInfo("BACnet: Info, BRXLINK, Discover devices finished");
    return PELORIX_STATUS_OK;
}
