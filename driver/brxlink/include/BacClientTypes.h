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

// One alarm of the notification queue: an event notification with the
// event object's name and description as the device gave them.
struct BACnetMessage_alarm {
    uint32_t process;
    uint32_t device;
    PELORIX_OBJECT_ID object;
    uint32_t transition; // 0 to normal, 1 to another state, 2 acknowledgement
    uint8_t acknowledged;
    char name[65];
    char description[254];
    uint32_t priority;
    uint32_t eventType;
    PELORIX_TIME_STAMP stamp;
    uint8_t ackRequired;
    int32_t toState; // -1 without a conditional part
};

// A changed value of the notification queue.
struct BACnetMessage_value {
    uint32_t device;
    PELORIX_OBJECT_ID object;
    uint32_t property;
    double value;
    int32_t index;         // array index as reported, or the bit number
    uint32_t received;     // local time of reception, calendar seconds
    uint32_t milliseconds; // and its milliseconds
};

// One record of the notification queue.
struct BACnetMessage_common {
    enum : uint32_t { kValue = 0, kAlarm = 1 };
    uint32_t kind;
    union {
        BACnetMessage_value value;
        BACnetMessage_alarm alarm;
    };
};

// Queues one changed value stamped with the current local time, and signals
// the notification event with SetSingleEvent.
PLX_EXPORT void SaveMsgParam(uint32_t device, PELORIX_OBJECT_ID object,
                             PELORIX_PROPERTY_ID property, int index, double value);
PLX_EXPORT void SetSingleEvent();

// A broken-down system time with the fields of the Windows record: day of
// week 0 is Sunday, and milliseconds.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// Sunday becomes day 7; milliseconds become hundredths.
PLX_EXPORT void SystemTimeToPelorixTime(const SYSTEMTIME& system, PELORIX_DATE_TIME& time);
// Day 7 becomes Sunday (0); hundredths become milliseconds.
PLX_EXPORT void PelorixTimeToSystemTime(const PELORIX_DATE_TIME& time, SYSTEMTIME& system);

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
