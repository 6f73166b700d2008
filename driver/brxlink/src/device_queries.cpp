// Questions about one device: its handle, instance, address, the address it
// shall use for this computer, its status and the services it supports.
#include <cstdio>

#include "BacGeneral.h"
#include "client_containers.h"
#include "client_numbers.h"
#include "device_address.h"

// Numbers above the library's maximum instance are answered with null without a lookup.
PELORIX_HDEVICE CBacGeneral::GetDeviceHandle(uint32_t instance) {
    if (instance > PELORIX_MAX_INSTANCE)
        return nullptr;
    return PelorixDeviceInstNumToHandle(instance);
}

BYTE CBacGeneral::GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) {
    return PelorixGetDeviceInstNum(device, instance);
}

// Callers see only null on failure; the library's status survives in the error log alone.
PELORIX_HDEVICE CBacGeneral::CreateDeviceImage(const PELORIX_ADDRESS* address, uint32_t instance) {
    PELORIX_HDEVICE device = nullptr;
    const PELORIX_STATUS status = PelorixCreateDeviceImage(address, instance, &device);
    if (status == PELORIX_STATUS_OK)
        return device;
    char line[96];
    std::snprintf(line, sizeof line, "PelorixCreateDeviceImage failed, Status 0x%x",
                  static_cast<unsigned>(status));
    LogErr(line);
    return nullptr;
}

// The status tells two failures apart: NOT_INITIALIZED when the instance has no handle, ERROR when
// there is a handle but no address can be had from it.
PELORIX_STATUS CBacGeneral::GetBacDeviceAddressByInst(uint32_t instance, PELORIX_ADDRESS* address) {
    PELORIX_HDEVICE device = GetDeviceHandle(instance);
    if (device == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return GetBacDeviceAddressByHandle(device, address);
}

PELORIX_STATUS CBacGeneral::GetBacDeviceAddressByHandle(PELORIX_HDEVICE device,
                                                        PELORIX_ADDRESS* address) {
    if (address == nullptr || !brxlink::DeviceAddress(device, *address))
        return PELORIX_STATUS_ERROR;
    return PELORIX_STATUS_OK;
}

// Starts from the library's local address and adapts it to where the device sits. If the device's
// address cannot be had, the local address stays as the library gave it.
void CBacGeneral::GetLocalAddressFor(PELORIX_HDEVICE device, PELORIX_ADDRESS& address) {
    PelorixGetLocalAddress(&address);
    PELORIX_ADDRESS peer{};
    if (!brxlink::DeviceAddress(device, peer))
        return;
    address.Remote = peer.Remote;
    // A device on another network needs this computer's own network number to answer, so the
    // configured NETWORK_NUMBER is put in. For a device on the same network the number stays as it
    // was.
    if (peer.Remote != 0)
        address.NetworkNumber = static_cast<WORD>(NetworkNumber);
}

PELORIX_STATUS CBacGeneral::ReadSystemStatus(uint32_t instance, uint32_t* status) {
    PELORIX_HDEVICE device = GetDeviceHandle(instance);
    if (device == nullptr || !PelorixIsDeviceHandleValid(device))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // The device object carries the same instance number as the device, so the identifier can be
    // built without asking the device.
    PELORIX_OBJECT_ID deviceObject{};
    PelorixInitObjectID(&deviceObject, PLX_OBJ_DEVICE, instance);
    return ReadProperty(device, deviceObject, PLX_PROP_SYSTEM_STATUS, brxlink::kWholeValue, status,
                        sizeof *status, nullptr);
}

// Asks the device for its status and returns the first answer. An unknown address or a network
// that is not enabled gives non-operational at once, without any request.
PELORIX_DEVICE_STATUS CBacGeneral::CheckDeviceStatusByInst(uint32_t instance) {
    PELORIX_ADDRESS address{};
    if (GetBacDeviceAddressByInst(instance, &address) != PELORIX_STATUS_OK ||
        !brxlink::Networks().Enabled(address.NetworkNumber))
        return PLX_DEVICE_STATUS_NON_OPERATIONAL;
    // The setting counts all attempts, not extra ones: with 3, the third failed read ends the loop
    // and the device is reported non-operational. Each attempt may wait for a timeout, so a larger
    // number delays the answer for a silent device.
    for (int32_t attempt = 0; attempt < ComErrRetryCount; ++attempt) {
        uint32_t status = 0;
        if (ReadSystemStatus(instance, &status) == PELORIX_STATUS_OK)
            return status;
    }
    return PLX_DEVICE_STATUS_NON_OPERATIONAL;
}

// Reads the bit string of supported services from the device object. A failure is both logged and
// returned, so the caller need not log it again.
PELORIX_STATUS CBacGeneral::GetSupportedServices(PELORIX_HDEVICE device,
                                                 PELORIX_BIT_STRING& services) {
    if (device == nullptr) {
        LogErr("GetSupportedServices: Invalid handle for device");
        return PELORIX_STATUS_ERROR;
    }
    uint32_t instance = 0;
    // The handle alone is not enough here, since the device object is addressed by instance
    // number.
    PelorixGetDeviceInstNum(device, &instance);
    PELORIX_OBJECT_ID deviceObject{};
    PelorixInitObjectID(&deviceObject, PLX_OBJ_DEVICE, instance);
    const PELORIX_STATUS status =
        ReadProperty(device, deviceObject, PLX_PROP_PROTOCOL_SERVICES_SUPPORTED,
                     brxlink::kWholeValue, &services, sizeof services, nullptr);
    if (status != PELORIX_STATUS_OK) {
        char line[112];
        std::snprintf(line, sizeof line,
                      "GetSupportedServices: Read PROP_PROT_SERVICES_SUPPORTED Property failed, "
                      "Status 0x%x",
                      static_cast<unsigned>(status));
        LogErr(line);
    }
    return status;
}

// An instance without a handle passes null on, which the other overload logs and answers with
// ERROR.
PELORIX_STATUS CBacGeneral::GetSupportedServices(uint32_t instance, PELORIX_BIT_STRING& services) {
    return GetSupportedServices(GetDeviceHandle(instance), services);
}
