// What the object-tree cache asks of the client layer: discovery, the
// networks and devices it found, the reads of object lists, names,
// descriptions and services, the driver log and the reload of the object
// tree. The cache uses CBacGeneral through this; tests put a double here.
#pragma once

#include "BacGeneral.h"

class IObjectTreeClient {
public:
    virtual ~IObjectTreeClient() = default;
    virtual PELORIX_STATUS DiscoverDevices() = 0;
    virtual void GetNetworkInfoList(NetworkInfo* networks, uint16_t* count) = 0;
    virtual BYTE GetBacDeviceList(PELORIX_HDEVICE* devices, int* count) = 0;
    virtual BYTE GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) = 0;
    virtual PELORIX_STATUS GetBacDeviceAddressByHandle(PELORIX_HDEVICE device,
                                                       PELORIX_ADDRESS* address) = 0;
    virtual PELORIX_STATUS ReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* list,
                                          WORD capacity, WORD* count, PELORIX_ERROR* error) = 0;
    virtual BYTE GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                               int size) = 0;
    virtual BYTE GetObjectDesc(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                               int size) = 0;
    // Whether the calling thread's last failed read was answered with the
    // BACnet error unknown-property: the object lacks an optional property,
    // which is no fault of the device or the read.
    virtual bool LastFailureIsUnknownProperty() = 0;
    virtual PELORIX_STATUS GetSupportedServices(PELORIX_HDEVICE device,
                                                PELORIX_BIT_STRING& services) = 0;
    virtual void LogErr(const char* text) = 0;
    virtual void LogInf(const char* text) = 0;
    virtual void LoadDir() = 0;
};

// The client layer of the process (CBacGeneral::GetInstance).
IObjectTreeClient& BacGeneralTreeClient();
