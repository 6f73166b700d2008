// The driver's protocol client layer. This declaration holds the static
// operations of the text module (code and name texts, value printers); the
// client object itself adds its members here.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BacClientTypes.h"
#include "BrxBAC_ErrLog.h"
#include "plxaccess.h"
#include "plxclient.h"

class CObjTree;

class PLX_EXPORT CBacGeneral {
public:
    // Code and name texts: constants owned by the module, never freed.
    static const char* GetStatusString(PELORIX_STATUS status);
    static const char* GetErrorCodeString(const PELORIX_ERROR* error);
    static const char* GetAbortReasonString(const PELORIX_ERROR* error);
    static const char* GetRejectReasonString(const PELORIX_ERROR* error);
    static const char* GetObjTypeString(PELORIX_OBJECT_TYPE type);
    static const char* GetPropIDString(PELORIX_PROPERTY_ID property);
    static const char* GetDataTypeString(PELORIX_DATA_TYPE type);

    // The enumeration table: the row of a property, a name of a row by
    // index ("?" outside the row) and a row's count of standard values.
    static uint32_t MapPropIDToTableID(PELORIX_PROPERTY_ID property);
    static const char* GetTableEntry(uint32_t table, int32_t index);
    static uint32_t GetEnumNStandard(uint32_t table);
    static PELORIX_DATA_TYPE GetPropertyDataType(PELORIX_OBJECT_TYPE type,
                                                 PELORIX_PROPERTY_ID property);

    static BYTE SetBitStringBit(PELORIX_BIT_STRING* bits, unsigned bit, BYTE value);
    static BYTE TestBitStringBit(const PELORIX_BIT_STRING* bits, unsigned bit);

    // Printers: each writes a zero-terminated text at the start of buffer,
    // never more than size bytes, and returns the characters written. A piece
    // that does not fit whole is left out.
    static int32_t PrintContents(char* buffer, int32_t size, const PELORIX_PROPERTY_CONTENTS* value,
                                 PELORIX_PROPERTY_ID property, BYTE verbose);
    static int32_t PrintDate(char* buffer, int32_t size, const PELORIX_DATE* date);
    static int32_t PrintTime(char* buffer, int32_t size, const PELORIX_TIME* time);
    static int32_t PrintDateRange(char* buffer, int32_t size, const PELORIX_DATE_RANGE* range);
    static int32_t PrintWeekNDay(char* buffer, int32_t size, const PELORIX_WEEK_N_DAY* value);
    static int32_t PrintCalendarEntry(char* buffer, int32_t size,
                                      const PELORIX_CALENDAR_ENTRY* entry);
    static int32_t PrintBitString(char* buffer, int32_t size, const PELORIX_BIT_STRING* bits,
                                  PELORIX_PROPERTY_ID property, BYTE verbose);
    static int32_t PrintUnsigned(char* buffer, int32_t size, uint32_t value);
    static int32_t PrintSigned(char* buffer, int32_t size, int32_t value);
    static int32_t PrintReal(char* buffer, int32_t size, double value);
    static int32_t PrintBoolean(char* buffer, int32_t size, BYTE value);
    static int32_t PrintObjectID(char* buffer, int32_t size, const PELORIX_OBJECT_ID* id);
    static int32_t PrintAddress(char* buffer, int32_t size, const PELORIX_ADDRESS* address);
    static int32_t PrintRecipient(char* buffer, int32_t size, const PELORIX_RECIPIENT* recipient);
    static int32_t PrintObjPropReference(char* buffer, int32_t size,
                                         const PELORIX_OBJ_PROP_REFERENCE* reference, BYTE verbose);
    static int32_t PrintDevObjPropReference(char* buffer, int32_t size,
                                            const PELORIX_DEV_OBJ_PROP_REFERENCE* reference,
                                            BYTE verbose);
    static int32_t PrintEventParameter2(char* buffer, int32_t size,
                                        const PELORIX_EVENT_PARAMETER2* parameters,
                                        PELORIX_PROPERTY_ID property, BYTE verbose);

    // ---- The client object ------------------------------------------------
    // One object per process, made by the first GetInstance from any thread;
    // its destructor clears the instance, so a later GetInstance makes a
    // fresh one. The process-wide containers (device-list lock, network map,
    // COV subscriptions) live from the library's load to its unload.

    static CBacGeneral* GetInstance();
    virtual ~CBacGeneral();
    CBacGeneral(const CBacGeneral&) = delete;
    CBacGeneral& operator=(const CBacGeneral&) = delete;

    // Starts the client layer, which is counted: a start while it runs takes
    // a reference and returns 0; CloseInstance gives one back and the last
    // closes the layer.
    PELORIX_STATUS InitClient();
    void CloseInstance();

    // Configuration: the INT file and its 19 keys (ids 0 to 18).
    void SetConfigFileName(const char* name);
    void LoadConfigFile(const char* path);
    static bool GetConfigParamId(const char* key, int* id);
    bool GetConfigParamValue(int id, int* value) const;
    BYTE SetAPDUProps(unsigned timeout);
    uint32_t GetProcessId() const;

    // The last-error text of the calling thread.
    void SetErrorStatus(PELORIX_STATUS status, const PELORIX_ERROR* error);
    char* GetBacLastErrorString();
    // The status and error record behind the calling thread's last-error
    // text, so that a caller can tell an expected answer from a fault;
    // PELORIX_STATUS_OK before any failure, PELORIX_STATUS_ERROR with an
    // empty record for a failure of this layer's own.
    PELORIX_STATUS GetBacLastErrorStatus(PELORIX_ERROR* error) const;

    void LogErr(const char* text);
    void LogInf(const char* text);
    CBrxBAC_ErrLog& GetLog();

    static const PELORIX_PROPERTY_ID* GetObjectPropList(PELORIX_OBJECT_TYPE type);
    static unsigned GetObjectPropsNumber(PELORIX_OBJECT_TYPE type);

    // Object-tree queries, each under the object-tree lock.
    void LoadDir();
    BYTE GetDeviceInstNumberByName(const char* name, uint32_t* instance);
    BYTE GetObjectIdByName(uint32_t device, const char* name, PELORIX_OBJECT_ID* object);
    bool CheckObjectId(uint32_t device, const PELORIX_OBJECT_ID& object);
    void GetDevLst(std::vector<uint32_t>& out);
    void GetDevLst(std::vector<std::string>& out);
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out, int type = -1);
    void GetObjLst(uint32_t device, std::vector<std::string>& out, int type = -1);
    bool GetDevName(uint32_t device, std::string& out);
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out);
    bool FindDev(uint32_t device);

    // Requests to one device, synchronous, with the library's APDU defaults.
    // An invalid handle, or one whose image has no address, sends nothing
    // and gives 16.
    PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                PELORIX_PROPERTY_ID property, int32_t index,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error);
    PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                PELORIX_PROPERTY_ID property, int32_t index, void* buffer, int size,
                                PELORIX_ERROR* error);
    // Reads on a worker thread while callback shows progress; 56 when the
    // callback cancels. The caller's records are written only while the call
    // has not returned.
    PELORIX_STATUS AsyncReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index,
                                     PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error,
                                     CAsyncCallBack& callback);
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 const PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error);
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 void* buffer, int size, PELORIX_ERROR* error);
    PELORIX_STATUS WritePropertyNull(PELORIX_HDEVICE device, PELORIX_OBJECT_ID object,
                                     PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                     PELORIX_ERROR* error);
    BYTE SetContentsNull(PELORIX_PROPERTY_CONTENTS* value);
    static BYTE InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer, unsigned size);
    PELORIX_STATUS ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            const PELORIX_READ_FILE_SPEC* spec, PELORIX_READ_FILE_RESULT* result,
                            PELORIX_ERROR* error);
    PELORIX_STATUS WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             const PELORIX_WRITE_FILE_SPEC* spec, PELORIX_WRITE_FILE_RESULT* result,
                             PELORIX_ERROR* error);
    PELORIX_STATUS ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             PELORIX_PROPERTY_ID property, int32_t index,
                             const PELORIX_READ_RANGE_SPEC* spec, PELORIX_BIT_STRING* resultFlags,
                             PELORIX_PROPERTY_CONTENTS* items, PELORIX_ERROR* error);
    PELORIX_STATUS AddListElement(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                  PELORIX_PROPERTY_ID property, int32_t index,
                                  const PELORIX_PROPERTY_CONTENTS* elements, PELORIX_ERROR* error,
                                  WORD* firstFailed);
    PELORIX_STATUS RemoveListElement(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index,
                                     const PELORIX_PROPERTY_CONTENTS* elements,
                                     PELORIX_ERROR* error, WORD* firstFailed);
    PELORIX_STATUS ReadObjectList(PELORIX_HDEVICE device, PELORIX_OBJECT_ID* list, WORD capacity,
                                  WORD* count, PELORIX_ERROR* error);
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_SPECIFIER* spec,
                                const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                uint32_t* firstFailed);
    PELORIX_STATUS DeleteObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID* object,
                                PELORIX_ERROR* error);
    PELORIX_STATUS DeviceCommControl(PELORIX_HDEVICE device, uint32_t minutes,
                                     PELORIX_DCC_VALUE value, const char* password,
                                     PELORIX_ERROR* error);
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                      const char* password, PELORIX_ERROR* error);
    // True on success; on failure the reason is the last-error text.
    BYTE GetObjectName(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                       int size);
    BYTE GetObjectDesc(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object, char* text,
                       int size);

    // Values for host tags. The text form fills text (room for 256
    // characters) and ignores selector and index; the number form takes one
    // element (index) and one field of it (selector, null for the whole
    // value). Results: 0 success, 1 failure, 2 no answer (timeout or
    // reject), 278 the calendar entry is of another kind, 279 the element
    // does not exist; the reason of a failure is the last-error text.
    int GetBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                            int index, char* text);
    int GetBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                            int index, double* value);
    // The number of a value read: 0, 1, 278 or 279 as above; the output is
    // written only on success, and not always then (a field code the value
    // does not have leaves it).
    static int GetPropertyValue(const PELORIX_PROPERTY_CONTENTS* value,
                                PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                                int index, double* out);

    // Writes a host tag's value (what value points to depends on the data
    // type: a zero-terminated text, a 32-bit number, a double, one byte);
    // priority 0 is DEFAULTPRIORITY, 101 to 116 relinquish 1 to 16. Results:
    // 0 success, 1 failure, 2 rejected by the device; 279 an element beyond
    // its list.
    int PutBacPropertyValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            PELORIX_PROPERTY_ID property, int priority,
                            const BacElementSelector* selector, int index, const void* value);
    // The data type PutBacPropertyValue writes a property of an object type
    // as: bit string for the status-flags bit, raw buffer for an element of a
    // calendar's or a schedule's list.
    static PELORIX_DATA_TYPE GetWriteDataType(PELORIX_OBJECT_TYPE type,
                                              PELORIX_PROPERTY_ID property);

    // COV subscriptions. COVsubscribe subscribes (SubscribeCOV for the value
    // and flags of the common object types, SubscribeCOVProperty otherwise)
    // and queues the current value: 0, or the failure of the subscription
    // (its status) or of the read (1, 2). The list records each device,
    // object and property once, with the first kind, and only grows.
    PELORIX_STATUS COVsubscribe(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                PELORIX_PROPERTY_ID property, COVTYPE type);
    PELORIX_STATUS CovUnSubscribe(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                  PELORIX_PROPERTY_ID property);
    BYTE AddToCOVsubscriptionList(uint32_t device, const PELORIX_OBJECT_ID& object,
                                  PELORIX_PROPERTY_ID property, COVTYPE type);
    // Returns true and keeps the entry: a recorded subscription is renewed
    // until the process ends.
    BYTE RemoveFromCOVsubscriptionList(uint32_t device, const PELORIX_OBJECT_ID& object,
                                       PELORIX_PROPERTY_ID property);
    // Without an array: the number of entries into count; with one: at most
    // count entries copied, and their number into count.
    BYTE GetCOVsubscriptionInfoList(COVsubscriptionInfo* entries, int* count);
    // Renewals of the recorded subscriptions of one device, or of every
    // device in the handle table; failures are left to the next renewal.
    BYTE COVsubscribeForDevice(uint32_t device);
    BYTE COVunsubscribeFromDevice(uint32_t device);
    BYTE COVsubscribeForEnabledDevices();

    // Device time. SynchronizeTime sends (UTC)TimeSynchronization to each
    // listed device whose handle and address are known. ReadUTCOffset gives
    // the device's utc-offset in minutes.
    void SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time, const uint32_t* devices,
                         int count);
    bool ReadUTCOffset(uint32_t device, int32_t& minutes);
    bool ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time);
    // The current local date and time as a date-time stamp.
    static BYTE InitTimeStamp(PELORIX_TIME_STAMP* stamp);

    // Event subscriptions: this computer entered into (or removed from) the
    // recipient list of every notification class of the device that the
    // object tree lists, by AddListElement or RemoveListElement, or, where
    // the device refuses them, by rewriting a list of at most 20 entries.
    // The status of the last class handled; 1 without a handle or a class.
    PELORIX_STATUS SubscribeEventsFromDevice(uint32_t device, bool subscribe);
    PELORIX_STATUS EventUnSubscribe(PELORIX_HDEVICE device,
                                    const PELORIX_OBJECT_ID& notificationClass);
    // Acknowledges the alarm to its device as "xdidriver"; a failure is
    // reported on standard output and gives false. The record is not changed.
    BYTE SendAcknowledgeAlarm(BACnetMessage_alarm* alarm);

    // Takes the oldest record of the notification queue: 1 and the record,
    // or 0 with record untouched when the queue is empty.
    int GetBACMsgParam(BACnetMessage_common* record);

    // Discovery, device handles and networks.
    PELORIX_STATUS DiscoverDevices();
    BYTE isDeviceEnable(PELORIX_HDEVICE device);
    BYTE isDeviceEnable(uint32_t instance);
    BYTE GetBacDeviceList(PELORIX_HDEVICE* devices, int* count);
    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance);
    BYTE GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance);
    PELORIX_HDEVICE CreateDeviceImage(const PELORIX_ADDRESS* address, uint32_t instance);
    PELORIX_STATUS GetBacDeviceAddressByInst(uint32_t instance, PELORIX_ADDRESS* address);
    PELORIX_STATUS GetBacDeviceAddressByHandle(PELORIX_HDEVICE device, PELORIX_ADDRESS* address);
    void GetLocalAddressFor(PELORIX_HDEVICE device, PELORIX_ADDRESS& address);
    BYTE DisableNetwork(unsigned network);
    BYTE EnableNetwork(unsigned network);
    void GetNetworkInfoList(NetworkInfo* networks, uint16_t* count);
    PELORIX_DEVICE_STATUS CheckDeviceStatusByInst(uint32_t instance);
    PELORIX_STATUS GetSupportedServices(PELORIX_HDEVICE device, PELORIX_BIT_STRING& services);
    PELORIX_STATUS GetSupportedServices(uint32_t instance, PELORIX_BIT_STRING& services);

    // Configuration values, in storage order; -1 marks a key that is not
    // configured. Read freely; written at start.
    int32_t NetworkNumber;
    int32_t ProcessId;
    int32_t CovLifetime;
    int32_t DeviceInstNum;
    int32_t WhoIsTimeout;
    int32_t ComErrRetryCount;
    int32_t DefaultPriority;
    int32_t CovResubscribe;
    int32_t BroadcastTimeout;
    int32_t DeviceMonitorPeriod;
    int32_t HistoryBufferSize;
    int32_t ApduMaxLength;
    int32_t ApduMaxSegments;
    int32_t ApduWindowSize;
    int32_t ApduSegmentTimeout;
    int32_t ApduTimeout;
    int32_t ApduNumRetries;
    int32_t ApduSegmentation;
    int32_t ApduMaxSegmentsToSend;
    // Set by the plug-in when it shuts down; ends a running discovery and
    // its waits at once.
    std::atomic<BYTE> StopFlag{0};

    // One row of ConfigParamDesc: a key, the value it sets, its default and
    // its inclusive range.
    struct CParamDesc {
        const char* name;
        int32_t CBacGeneral::*value;
        int32_t initial;
        int32_t minimum;
        int32_t maximum;
    };
    static constexpr int kConfigParamCount = 19;
    static constexpr unsigned kDeviceTableSize = 1024;

private:
    CBacGeneral();

    PELORIX_STATUS StartClientLayer();
    PELORIX_STATUS ReadSystemStatus(uint32_t instance, uint32_t* status);
    void RemoveNetworkDevices(uint16_t network);
    bool DeviceNetwork(PELORIX_HDEVICE device, uint16_t* network);
    // Waits WHOISTIMEOUT seconds, one at a time, ending at once when the
    // stop flag is set.
    void WaitForAnswers();

    // The destination this computer enters into recipient lists: device
    // DEVICE_INST_NUM below 4194303, else its own address as the device
    // sees it.
    PELORIX_DESTINATION ThisDestination(PELORIX_HDEVICE device);
    PELORIX_STATUS EventSubscribe(PELORIX_HDEVICE device,
                                  const PELORIX_OBJECT_ID& notificationClass);

    int WriteTagValue(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                      PELORIX_PROPERTY_ID property, int priority,
                      const PELORIX_PROPERTY_CONTENTS& value);
    int WriteStatusFlag(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                        PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                        const void* value);
    int WriteListElement(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                         PELORIX_PROPERTY_ID property, const BacElementSelector* selector,
                         int index, const void* value);

    static const CParamDesc ConfigParamDesc[kConfigParamCount];

    CBrxBAC_ErrLog log_;
    std::unique_ptr<CObjTree> objTree_;
    std::mutex objTreeLock_;
    uint32_t devCount_ = 0;
    PELORIX_HDEVICE devTable_[kDeviceTableSize] = {};
    char configFileName_[260];
    // References to the client layer that this object holds.
    int clientRefs_ = 0;
};
