// One device found by I-Am: its identifier, name, address and the objects
// read from it. Every request of the browser to a device goes through its
// record, which supplies the address; the stack is the client's, set when
// the client takes the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BrowserObject.h"
#include "BrowserStack.h"

namespace objscout {

// A property read or written whole, without an array index.
inline constexpr int32_t kNoIndex = -1;
// A Who-Is or Who-Has without an instance range.
inline constexpr int32_t kNoRange = -1;

class CBrowserDevice {
public:
    CBrowserDevice(uint32_t instance, const PELORIX_ADDRESS& address)
        : instance(instance), address(address) {}
    virtual ~CBrowserDevice() = default;
    CBrowserDevice(const CBrowserDevice&) = delete;
    CBrowserDevice& operator=(const CBrowserDevice&) = delete;

    void Attach(BrowserStack& stack) { stack_ = &stack; }
    PELORIX_OBJECT_ID Id() const { return {PLX_OBJ_DEVICE, instance}; }

    // Requests to the device; without a stack they fail with
    // PELORIX_STATUS_NOT_INITIALIZED.
    PELORIX_STATUS ReadProperty(const PELORIX_OBJECT_ID& object, uint32_t property, int32_t index,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error);
    PELORIX_STATUS WriteProperty(const PELORIX_OBJECT_ID& object, uint32_t property, int32_t index,
                                 int32_t priority, PELORIX_PROPERTY_CONTENTS& value,
                                 PELORIX_ERROR& error);
    PELORIX_STATUS ReadPropertyMultiple(const PELORIX_RPM_HOOK_INFO& request,
                                        PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR& error);
    // firstFailed names the first write the device refused.
    PELORIX_STATUS WritePropertyMultiple(const PELORIX_WPM_HOOK_INFO& request, PELORIX_ERROR& error,
                                         PELORIX_OBJ_PROP_REFERENCE& firstFailed);
    PELORIX_STATUS GetAlarmSummary(PELORIX_ALARM_SUMMARY* summaries, DWORD capacity, DWORD& count,
                                   PELORIX_ERROR& error);
    PELORIX_STATUS GetEnrollmentSummary(const PELORIX_ENRL_FILTER& filter,
                                        PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                        DWORD& count, PELORIX_ERROR& error);
    PELORIX_STATUS TimeSynchronization(const PELORIX_DATE_TIME& time, bool utc);

    void AddObject(const PELORIX_OBJECT_ID& id) {
        objects.push_back(std::make_unique<CBrowserObject>(id));
    }
    // First object of that type and instance; null when none.
    CBrowserObject* ObjectById(uint32_t type, uint32_t instance) const;
    CBrowserObject* ObjectAt(size_t position) const {
        return position < objects.size() ? objects[position].get() : nullptr;
    }
    size_t ObjectCount() const { return objects.size(); }
    void DropObjects() { objects.clear(); }

    uint32_t instance;
    std::string name;
    PELORIX_ADDRESS address;
    std::vector<std::unique_ptr<CBrowserObject>> objects;

private:
    BrowserStack* stack_ = nullptr;
};

} // namespace objscout
