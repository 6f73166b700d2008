// Records and small interfaces of the driver's protocol client layer that its
// users (the plug-in, the management library, the object browser) share with
// CBacGeneral.
#pragma once

#include <cstdint>

#include "plxclient.h"

// A device's system-status as CheckDeviceStatusByInst reports it.
typedef uint32_t PELORIX_DEVICE_STATUS;

// The kind of a COV tag: which notifications its subscription asks for.
enum COVTYPE : uint32_t { COV_NONE = 0, COV_UNCONFIRMED = 1, COV_CONFIRMED = 2 };

// One recorded COV subscription.
struct COVsubscriptionInfo {
    uint32_t deviceInstance;
    PELORIX_OBJECT_ID object;
    uint32_t property;
    COVTYPE type;
};

// One entry of the network map; a network that is not in the map counts as
// enabled.
struct NetworkInfo {
    uint16_t network;
    uint32_t enabled; // 1 enabled, 0 disabled
};

// Selects a part of a property value: an array element, an element inside
// it, and for the kinds of value that need it a part code and a
// special-event number. The caller owns the record; a null pointer in its
// place selects the whole value. Fields that a value kind does not use are -1.
struct BacElementSelector {
    int32_t first = -1;
    int32_t second = -1;
    int32_t part = -1;
    int32_t specialEvent = -1;
};

// Writes a line to standard error, after the local time with milliseconds
// and the process and thread numbers; a line of 1024 characters or more is
// dropped. Nothing goes to a file.
PLX_EXPORT void LogDebugInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Progress and cancel of CBacGeneral::AsyncReadProperty. Every member is
// called on the thread that called AsyncReadProperty, never on its worker:
// Setup once when the read has not ended after 500 ms, then Call about every
// 250 ms until the read ends (or Call returns false, which cancels it), then
// Cleanup once.
class PLX_EXPORT CAsyncCallBack {
public:
    virtual ~CAsyncCallBack();
    virtual void Setup();
    virtual bool Call();
    virtual void Cleanup();
};
