/*
 * Owns the browsed devices and runs the start and end of the protocol stack they share.
 * AddDevice() attaches each device to that stack before storing it.
 */
#include "BrowserClient.h"

namespace objscout {

CBrowserClient::~CBrowserClient() {
    if (started_)
        stack_.Close();
}

PELORIX_STATUS CBrowserClient::ClientInit() {
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    PelorixSetCliInitMaxDevices(&init, 1);
    PelorixSetCliInitMaxObjects(&init, 1);
    PelorixSetCliInitDeviceProps(&init, nullptr, 0);
    const PELORIX_STATUS status = stack_.ClientInit(init);
    // Set whatever the status, so the destructor also closes the stack after a failed start.
    started_ = true;
    return status;
}

int CBrowserClient::Close() {
    // Cleared so that the destructor does not close the stack again.
    started_ = false;
    return stack_.Close();
}

bool CBrowserClient::AddDevice(std::unique_ptr<CBrowserDevice> device) {
    // A refused device is destroyed with the argument.
    if (device == nullptr || devices_.size() >= kMaxDevices)
        return false;
    device->Attach(stack_);
    devices_.push_back(std::move(device));
    return true;
}

CBrowserDevice* CBrowserClient::DeviceByInstance(uint32_t instance) const {
    for (const auto& device : devices_)
        if (device->instance == instance)
            return device.get();
    return nullptr;
}

void CBrowserClient::DropAllObjects() {
    for (const auto& device : devices_)
        device->DropObjects();
}

} // namespace objscout
