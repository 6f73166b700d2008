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

private:
    CBacGeneral& layer_;
};
