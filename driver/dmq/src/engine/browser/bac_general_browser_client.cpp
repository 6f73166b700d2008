/*
 * Puts the process-wide CBacGeneral behind the browser's client interface, so that the browser
 * code depends on IBrowserClient alone. The adapter has no fields: each call fetches the singleton
 * and forwards to it, and statuses and error details come back to the caller unchanged. Most of
 * the work is turning references into the pointers the protocol layer takes; ReadSystemStatus and
 * GetObjectName also supply the buffer for the answer.
 */
#include "ObjectBrowserClient.h"

#include "plxenums.h"

namespace {

// The size of the buffer a name is read into.
constexpr int kNameSize = 12288;

// Holds no state, so any number of adapters work on the same protocol layer, and destroying one
// ends nothing there.
class CBacGeneralBrowserClient final : public IBrowserClient {
public:
    int32_t NetworkNumber() override { return Client().NetworkNumber; }
    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) override {
        return Client().GetDeviceHandle(instance);
    }
    PELORIX_HDEVICE CreateDeviceImage(const PELORIX_ADDRESS& address, uint32_t instance) override {
        return Client().CreateDeviceImage(&address, instance);
    }
    void LogErr(const char* text) override { Client().LogErr(text); }

    PELORIX_STATUS AsyncReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index,
                                     PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error,
                                     CAsyncCallBack& callback) override {
        // value, error and callback are the caller's own objects; nothing is copied or kept here.
        return Client().AsyncReadProperty(device, object, property, index, value, error, callback);
    }
    PELORIX_STATUS ReadSystemStatus(PELORIX_HDEVICE device, uint32_t instance,
                                    uint32_t& status) override {
        // Starts at 0, so a failed read that writes nothing still gives status a defined number.
        uint32_t value = 0;
        // The device object has the device's own instance number. Index -1 asks for the whole
        // property, and the null means that error details are not wanted.
        const PELORIX_STATUS result =
            Client().ReadProperty(device, {PLX_OBJ_DEVICE, instance}, PLX_PROP_SYSTEM_STATUS, -1,
                                  &value, sizeof value, nullptr);
        // Assigned on failure too, so a caller has to look at the result before using status.
        status = value;
        return result;
    }
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 const PELORIX_PROPERTY_CONTENTS& value,
                                 PELORIX_ERROR* error) override {
        return Client().WriteProperty(device, object, property, index, priority, value, error);
    }
    PELORIX_STATUS WritePropertyNull(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                     PELORIX_ERROR* error) override {
        return Client().WritePropertyNull(device, object, property, index, priority, error);
    }
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_SPECIFIER& specifier,
                                const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                PELORIX_OBJECT_ID& created, PELORIX_ERROR* error,
                                uint32_t& firstFailed) override {
        // firstFailed comes back as the device layer counts it; RefusedValueIndex turns it into an
        // index into values.
        return Client().CreateObject(device, &specifier, values, count, &created, error,
                                     &firstFailed);
    }
    PELORIX_STATUS DeleteObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                PELORIX_ERROR* error) override {
        return Client().DeleteObject(device, &object, error);
    }
    PELORIX_STATUS DeviceCommControl(PELORIX_HDEVICE device, uint32_t minutes,
                                     PELORIX_DCC_VALUE mode, const char* password,
                                     PELORIX_ERROR* error) override {
        return Client().DeviceCommControl(device, minutes, mode, password, error);
    }
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                      const char* password, PELORIX_ERROR* error) override {
        return Client().ReinitializeDevice(device, state, password, error);
    }
    bool GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                       std::string& name) override {
        // The string serves as a zero-filled buffer of kNameSize bytes on the heap.
        std::string text(kNameSize, '\0');
        if (!Client().GetObjectName(device, object, text.data(), kNameSize))
            return false;
        // Going through c_str() ends the name at its first zero byte; assigning text itself would
        // give a name of 12288 characters. On failure name keeps its old content.
        name = text.c_str();
        return true;
    }

    void GetDevLst(std::vector<uint32_t>& devices) override { Client().GetDevLst(devices); }
    bool GetDevName(uint32_t device, std::string& name) override {
        return Client().GetDevName(device, name);
    }
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& objects) override {
        Client().GetObjLst(device, objects);
    }
    // Takes the device as a number, whereas GetObjectName needs a device handle.
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& name) override {
        return Client().GetObjName(device, object, name);
    }

private:
    // Fetched for each call and not stored, so an adapter that lives long never holds an old
    // pointer.
    static CBacGeneral& Client() { return *CBacGeneral::GetInstance(); }
};

} // namespace

std::shared_ptr<IBrowserClient> BacGeneralBrowserClient() {
    // Each call makes a new adapter. The shared ownership covers the adapter alone, not the
    // CBacGeneral behind it.
    return std::make_shared<CBacGeneralBrowserClient>();
}
