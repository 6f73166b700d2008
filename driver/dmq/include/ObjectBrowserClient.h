// What the object browser page, its commands, the device status poll and the
// select-object dialog ask of the client layer. The program uses
// CBacGeneral through BacGeneralBrowserClient; tests put a double here.
// Every call may block on the network. The status poll calls
// ReadSystemStatus from its own thread, everything else runs on the GUI
// thread, so a form must allow that one call beside the others.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BacGeneral.h"

class PLX_EXPORT IBrowserClient {
public:
    virtual ~IBrowserClient() = default;

    // The configured NETWORK_NUMBER, shown for network 0.
    virtual int32_t NetworkNumber() = 0;
    virtual PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) = 0;
    virtual PELORIX_HDEVICE CreateDeviceImage(const PELORIX_ADDRESS& address,
                                              uint32_t instance) = 0;
    virtual void LogErr(const char* text) = 0;

    virtual PELORIX_STATUS AsyncReadProperty(PELORIX_HDEVICE device,
                                             const PELORIX_OBJECT_ID& object,
                                             PELORIX_PROPERTY_ID property, int32_t index,
                                             PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error,
                                             CAsyncCallBack& callback) = 0;
    // The system-status of the device object of instance.
    virtual PELORIX_STATUS ReadSystemStatus(PELORIX_HDEVICE device, uint32_t instance,
                                            uint32_t& status) = 0;
    virtual PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                         PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                         const PELORIX_PROPERTY_CONTENTS& value,
                                         PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS WritePropertyNull(PELORIX_HDEVICE device,
                                             const PELORIX_OBJECT_ID& object,
                                             PELORIX_PROPERTY_ID property, int32_t index,
                                             int priority, PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS CreateObject(PELORIX_HDEVICE device,
                                        const PELORIX_OBJECT_SPECIFIER& specifier,
                                        const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                        PELORIX_OBJECT_ID& created, PELORIX_ERROR* error,
                                        uint32_t& firstFailed) = 0;
    virtual PELORIX_STATUS DeleteObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                        PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS DeviceCommControl(PELORIX_HDEVICE device, uint32_t minutes,
                                             PELORIX_DCC_VALUE mode, const char* password,
                                             PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                              const char* password, PELORIX_ERROR* error) = 0;
    virtual bool GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                               std::string& name) = 0;

    // The driver's object tree (select-object dialog).
    virtual void GetDevLst(std::vector<uint32_t>& devices) = 0;
    virtual bool GetDevName(uint32_t device, std::string& name) = 0;
    virtual void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& objects) = 0;
    virtual bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object,
                            std::string& name) = 0;
};

// The client layer of the process (CBacGeneral::GetInstance).
PLX_EXPORT std::shared_ptr<IBrowserClient> BacGeneralBrowserClient();
