// The protocol-layer calls that the driver management's device procedures
// (device backup and restore, time synchronisation, history transfer) make,
// behind one narrow interface: the driver runs them over the client layer
// (CBacGeneralProtocol below), tests over a scripted device.
#pragma once

#include <cstdint>

#include "BacGeneral.h"

// The array index that reads or writes a whole property, and the priority
// of a write to a property that is not commandable.
inline constexpr int32_t kDmqWholeProperty = -1;
inline constexpr int kDmqNoPriority = -1;

// Every call blocks until the device answered or the client layer gave up,
// and may be made from any thread. Results and records are those of the
// client layer's calls of the same names.
class PLX_EXPORT IDmqProtocol {
public:
    virtual ~IDmqProtocol() = default;

    // The handle of a known device instance (null when unknown), and the
    // instance of a handle (false when the handle is not known).
    virtual PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) = 0;
    virtual bool GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) = 0;

    virtual PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                              const char* password, PELORIX_ERROR* error) = 0;
    // The value is written into the caller's buffer that value describes
    // (InitContentsToBuf); its Type tells what the device sent.
    virtual PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                        PELORIX_PROPERTY_ID property, int32_t index,
                                        PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                         PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                         const PELORIX_PROPERTY_CONTENTS& value,
                                         PELORIX_ERROR* error) = 0;
    virtual bool InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer,
                                   unsigned size) = 0;
    virtual PELORIX_STATUS ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                    const PELORIX_READ_FILE_SPEC* spec,
                                    PELORIX_READ_FILE_RESULT* result, PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     const PELORIX_WRITE_FILE_SPEC* spec,
                                     PELORIX_WRITE_FILE_RESULT* result, PELORIX_ERROR* error) = 0;
    virtual PELORIX_STATUS CreateObject(PELORIX_HDEVICE device,
                                        const PELORIX_OBJECT_SPECIFIER* spec,
                                        const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                        PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                        uint32_t* firstFailed) = 0;

    // The driver's own configured maximum APDU length (key APDU_MAX_LENGTH;
    // -1 when not configured).
    virtual int32_t ApduMaxLength() = 0;

    // Device time: (UTC)TimeSynchronization to each listed device, a
    // device's utc-offset in minutes and its local date and time.
    virtual void SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time, const uint32_t* devices,
                                 int count) = 0;
    virtual bool ReadUTCOffset(uint32_t device, int32_t& minutes) = 0;
    virtual bool ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) = 0;

    // The driver log.
    virtual void LogInf(const char* text) = 0;
    virtual void LogErr(const char* text) = 0;

    // History transfer. ReadRange fills the caller's buffer that items
    // describes and sets its ElementsNum to the records read.
    virtual PELORIX_STATUS ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index,
                                     const PELORIX_READ_RANGE_SPEC& spec,
                                     PELORIX_BIT_STRING* resultFlags,
                                     PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) = 0;
    // The object identifiers and names of a device's object tree, and the
    // handles of every known device.
    virtual void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) = 0;
    virtual bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) = 0;
    virtual void GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) = 0;
    // The text of a reference (at most 100 characters) and the texts of a
    // failed request: its status, and the error code, reject or abort
    // reason that error carries. Constants, never freed.
    virtual std::string
    PrintDevObjPropReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference) = 0;
    virtual const char* GetStatusString(PELORIX_STATUS status) = 0;
    virtual const char* GetErrorCodeString(const PELORIX_ERROR& error) = 0;
    virtual const char* GetRejectReasonString(const PELORIX_ERROR& error) = 0;
    virtual const char* GetAbortReasonString(const PELORIX_ERROR& error) = 0;
};

// The interface over the driver's client layer, which must outlive it.
class PLX_EXPORT CBacGeneralProtocol final : public IDmqProtocol {
public:
    explicit CBacGeneralProtocol(CBacGeneral& layer) : layer_(layer) {}

    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) override;
    bool GetBacDeviceInstNum(PELORIX_HDEVICE device, uint32_t* instance) override;
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                      const char* password, PELORIX_ERROR* error) override;
    PELORIX_STATUS ReadProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                PELORIX_PROPERTY_ID property, int32_t index,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) override;
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 const PELORIX_PROPERTY_CONTENTS& value,
                                 PELORIX_ERROR* error) override;
    bool InitContentsToBuf(PELORIX_PROPERTY_CONTENTS* value, void* buffer, unsigned size) override;
    PELORIX_STATUS ReadFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                            const PELORIX_READ_FILE_SPEC* spec, PELORIX_READ_FILE_RESULT* result,
                            PELORIX_ERROR* error) override;
    PELORIX_STATUS WriteFile(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             const PELORIX_WRITE_FILE_SPEC* spec, PELORIX_WRITE_FILE_RESULT* result,
                             PELORIX_ERROR* error) override;
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE device, const PELORIX_OBJECT_SPECIFIER* spec,
                                const PELORIX_PROPERTY_VALUE* values, unsigned count,
                                PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                uint32_t* firstFailed) override;
    int32_t ApduMaxLength() override;
    void SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time, const uint32_t* devices,
                         int count) override;
    bool ReadUTCOffset(uint32_t device, int32_t& minutes) override;
    bool ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) override;
    void LogInf(const char* text) override;
    void LogErr(const char* text) override;
    PELORIX_STATUS ReadRange(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& object,
                             PELORIX_PROPERTY_ID property, int32_t index,
                             const PELORIX_READ_RANGE_SPEC& spec, PELORIX_BIT_STRING* resultFlags,
                             PELORIX_PROPERTY_CONTENTS& items, PELORIX_ERROR* error) override;
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) override;
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) override;
    void GetBacDeviceList(std::vector<PELORIX_HDEVICE>& out) override;
    std::string PrintDevObjPropReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference) override;
    const char* GetStatusString(PELORIX_STATUS status) override;
    const char* GetErrorCodeString(const PELORIX_ERROR& error) override;
    const char* GetRejectReasonString(const PELORIX_ERROR& error) override;
    const char* GetAbortReasonString(const PELORIX_ERROR& error) override;

private:
    CBacGeneral& layer_;
};
