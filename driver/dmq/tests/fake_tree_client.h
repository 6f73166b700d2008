// A client layer double for the object-tree cache: networks and devices set
// by the test, every log line (errors and information apart) and reload kept.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ObjectTreeClient.h"

// Serves the object-tree cache a network and device tree held in plain vectors. A test fills
// networks and devices; the cache gets handles from GetBacDeviceList and passes them back to the
// per-device calls, where Device turns each into its FakeDevice. A handle encodes a position in
// devices, so inserting, removing or reordering devices changes what earlier handles mean.
// LastFailureIsUnknownProperty reports on the latest GetObjectDesc, so it has to be asked before
// the next description is read.
struct FakeDevice {
    uint32_t instance = 0;
    PELORIX_ADDRESS address{};
    std::vector<PELORIX_OBJECT_ID> objects;
    std::map<std::pair<uint32_t, uint32_t>, std::string> names; // (type, instance)
    std::map<std::pair<uint32_t, uint32_t>, std::string> descs;
    // A description not in descs is answered unknown-property when set, else
    // the read fails as a timeout would.
    bool descsOptional = false;
    PELORIX_BIT_STRING services{};
    bool servicesRead = true;
};

class FakeTreeClient final : public IObjectTreeClient {
public:
    PELORIX_STATUS DiscoverDevices() override { return discover; }
    // On entry *count is the capacity, on return the total. With 3 networks and a capacity of 2,
    // two are written and 3 is reported; a null out only asks for the total. The count is
    // therefore overwritten after the loop that reads it.
    void GetNetworkInfoList(NetworkInfo* out, uint16_t* count) override {
        if (out != nullptr)
            for (size_t i = 0; i < networks.size() && i < *count; ++i)
                out[i] = networks[i];
        *count = static_cast<uint16_t>(networks.size());
    }
    // Follows the same count protocol as GetNetworkInfoList.
    BYTE GetBacDeviceList(PELORIX_HDEVICE* out, int* count) override {
        if (out != nullptr)
            for (size_t i = 0; i < devices.size() && static_cast<int>(i) < *count; ++i)
                out[i] = Handle(i);
        *count = static_cast<int>(devices.size());
        return 1;
    }
    BYTE GetBacDeviceInstNum(PELORIX_HDEVICE handle, uint32_t* instance) override {
        *instance = Device(handle).instance;
        return 1;
    }
    PELORIX_STATUS GetBacDeviceAddressByHandle(PELORIX_HDEVICE handle,
                                               PELORIX_ADDRESS* address) override {
        *address = Device(handle).address;
        return PELORIX_STATUS_OK;
    }
    // Capacity is passed separately here, so *count is purely an output: the full number of
    // objects, even if fewer fitted.
    PELORIX_STATUS ReadObjectList(PELORIX_HDEVICE handle, PELORIX_OBJECT_ID* list, WORD capacity,
                                  WORD* count, PELORIX_ERROR*) override {
        const auto& objects = Device(handle).objects;
        for (size_t i = 0; list != nullptr && i < objects.size() && i < capacity; ++i)
            list[i] = objects[i];
        *count = static_cast<WORD>(objects.size());
        return PELORIX_STATUS_OK;
    }
    BYTE GetObjectName(PELORIX_HDEVICE handle, const PELORIX_OBJECT_ID& object, char* text,
                       int size) override {
        return Text(Device(handle).names, object, text, size);
    }
    BYTE GetObjectDesc(PELORIX_HDEVICE handle, const PELORIX_OBJECT_ID& object, char* text,
                       int size) override {
        const FakeDevice& device = Device(handle);
        const BYTE found = Text(device.descs, object, text, size);
        // Set on each call, so a description that is found clears the mark left by an earlier
        // failure.
        unknownProperty_ = found == 0 && device.descsOptional;
        return found;
    }
    bool LastFailureIsUnknownProperty() override { return unknownProperty_; }
    PELORIX_STATUS GetSupportedServices(PELORIX_HDEVICE handle,
                                        PELORIX_BIT_STRING& services) override {
        const FakeDevice& device = Device(handle);
        // Filled in even when the status returned is a timeout.
        services = device.services;
        return device.servicesRead ? PELORIX_STATUS_OK : PELORIX_STATUS_SERVICE_TIMEOUT;
    }
    void LogErr(const char* text) override { log.emplace_back(text); }
    void LogInf(const char* text) override { info.emplace_back(text); }
    void LoadDir() override { ++loads; }

    PELORIX_STATUS discover = PELORIX_STATUS_OK;
    std::vector<NetworkInfo> networks;
    std::vector<FakeDevice> devices;
    std::vector<std::string> log;
    std::vector<std::string> info;
    int loads = 0;

private:
    bool unknownProperty_ = false;

    // Shifted by one so that the first device does not get a null handle.
    static PELORIX_HDEVICE Handle(size_t index) {
        return reinterpret_cast<PELORIX_HDEVICE>(static_cast<uintptr_t>(index + 1));
    }
    // A null handle wraps round to the largest index, and at() throws std::out_of_range for it as
    // for a handle past the end.
    FakeDevice& Device(PELORIX_HDEVICE handle) {
        return devices.at(reinterpret_cast<uintptr_t>(handle) - 1);
    }
    static BYTE Text(const std::map<std::pair<uint32_t, uint32_t>, std::string>& texts,
                     const PELORIX_OBJECT_ID& object, char* text, int size) {
        const auto found = texts.find({object.Type, object.InstNum});
        if (found == texts.end())
            return 0;
        // Cuts the text to size - 1 characters and terminates it: "Room" with size 4 becomes
        // "Roo", and the call still reports success.
        std::snprintf(text, size, "%s", found->second.c_str());
        return 1;
    }
};
