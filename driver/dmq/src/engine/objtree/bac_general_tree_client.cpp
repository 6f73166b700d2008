/*
 * Adapts the CBacGeneral singleton to IObjectTreeClient, so that the object tree can query devices
 * and log through an interface. Each override fetches the instance and hands its arguments and
 * result through unchanged. Only LastFailureIsUnknownProperty adds a decision of its own, reducing
 * the layer's last error to a yes or no.
 */
#include "ObjectTreeClient.h"
#include "plxenums.h"

namespace {

class CBacGeneralTreeClient final : public IObjectTreeClient {
public:
    PELORIX_STATUS DiscoverDevices() override { return Client().DiscoverDevices(); }
    void GetNetworkInfoList(NetworkInfo* networks, uint16_t* count) override {
        Client().GetNetworkInfoList(networks, count);
    }
    BYTE GetBacDeviceList(PELORIX_HDEVICE* devices, int* count) override {
        return Client().GetBacDeviceList(devices, count);
    }
    BYTE GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) override {
        return Client().GetBacDeviceInstNum(device, instance);
    }
    PELORIX_STATUS GetBacDeviceAddressByHandle(PELORIX_HDEVICE device,
                                               PELORIX_ADDRESS* address) override {
        return Client().GetBacDeviceAddressByHandle(device, address);
    }
    PELORIX_STATUS ReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* list, WORD capacity,
                                  WORD* count, PELORIX_ERROR* error) override {
        return Client().ReadObjectList(device, list, capacity, count, error);
    }
    BYTE GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                       int size) override {
        return Client().GetObjectName(device, object, text, size);
    }
    BYTE GetObjectDesc(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                       int size) override {
        return Client().GetObjectDesc(device, object, text, size);
    }
    // Takes no device or object: it speaks of whichever failure the layer reports last, so callers
    // must ask straight after the failed read. The error code is compared only once the status and
    // the failure type show that the device answered with a BACnet error.
    bool LastFailureIsUnknownProperty() override {
        PELORIX_ERROR error{};
        return Client().GetBacLastErrorStatus(&error) == PELORIX_STATUS_BACNET_ERROR &&
               error.FailureType == PELORIX_FAILURE_ERROR &&
               error.ErrorCode == PLX_ERR_UNKNOWN_PROPERTY;
    }
    PELORIX_STATUS GetSupportedServices(PELORIX_HDEVICE device,
                                        PELORIX_BIT_STRING& services) override {
        return Client().GetSupportedServices(device, services);
    }
    void LogErr(const char* text) override { Client().LogErr(text); }
    void LogInf(const char* text) override { Client().LogInf(text); }
    void LoadDir() override { Client().LoadDir(); }

private:
    // Looked up on every call, so the adapter holds no state and building it does not touch the
    // client layer.
    static CBacGeneral& Client() { return *CBacGeneral::GetInstance(); }
};

} // namespace

IObjectTreeClient& BacGeneralTreeClient() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that store it.
    static CBacGeneralTreeClient client;
    return client;
}
