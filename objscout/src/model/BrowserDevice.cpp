/*
 * Forwards the requests for one remote device to the shared stack, adding the device's own
 * address. The stack pointer has to be attached first; until then each request returns
 * PELORIX_STATUS_NOT_INITIALIZED without sending anything. Results and protocol errors come back
 * through the caller's reference and pointer arguments, the status through the return value.
 * Object lookup works on the local list alone and needs no stack.
 */
#include "BrowserDevice.h"

namespace objscout {

PELORIX_STATUS CBrowserDevice::ReadProperty(const PELORIX_OBJECT_ID& object, uint32_t property,
                                            int32_t index, PELORIX_PROPERTY_CONTENTS& value,
                                            PELORIX_ERROR& error) {
    // This early return leaves value and error untouched, so the status has to be looked at before
    // either of them.
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    const PELORIX_OBJ_PROP_REFERENCE request{object, property, index};
    return stack_->ReadProperty(address, request, value, error);
}

PELORIX_STATUS CBrowserDevice::WriteProperty(const PELORIX_OBJECT_ID& object, uint32_t property,
                                             int32_t index, int32_t priority,
                                             PELORIX_PROPERTY_CONTENTS& value,
                                             PELORIX_ERROR& error) {
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    // Zeroed first, so fields not assigned below do not carry random contents.
    PELORIX_WRITE_INFO request{};
    request.ObjectID = object;
    request.PropID = property;
    request.Index = index;
    request.Priority = priority;
    // The request points at the caller's value and does not copy it here, so the value has to stay
    // alive during the call.
    request.Value = &value;
    return stack_->WriteProperty(address, request, error);
}

PELORIX_STATUS CBrowserDevice::ReadPropertyMultiple(const PELORIX_RPM_HOOK_INFO& request,
                                                    PELORIX_RPM_RAW_RESULT_LIST* results,
                                                    PELORIX_ERROR& error) {
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return stack_->ReadPropertyMultiple(address, request, results, error);
}

PELORIX_STATUS CBrowserDevice::WritePropertyMultiple(const PELORIX_WPM_HOOK_INFO& request,
                                                     PELORIX_ERROR& error,
                                                     PELORIX_OBJ_PROP_REFERENCE& firstFailed) {
    // firstFailed is not written on this path and says nothing about the request.
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return stack_->WritePropertyMultiple(address, request, error, firstFailed);
}

PELORIX_STATUS CBrowserDevice::GetAlarmSummary(PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                               DWORD& count, PELORIX_ERROR& error) {
    // Without a stack count keeps its old value, so it must not be used to walk summaries.
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return stack_->GetAlarmSummary(address, summaries, capacity, count, error);
}

PELORIX_STATUS CBrowserDevice::GetEnrollmentSummary(const PELORIX_ENRL_FILTER& filter,
                                                    PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                                    DWORD& count, PELORIX_ERROR& error) {
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return stack_->GetEnrollmentSummary(address, filter, summaries, capacity, count, error);
}

PELORIX_STATUS CBrowserDevice::TimeSynchronization(const PELORIX_DATE_TIME& time, bool utc) {
    if (stack_ == nullptr)
        return PELORIX_STATUS_NOT_INITIALIZED;
    return stack_->TimeSynchronization(address, time, utc);
}

// Type and instance have to match together, since instance numbers repeat across types: type 0
// instance 1 and type 2 instance 1 are different objects. The search is linear and returns the
// first match or nullptr. The list keeps ownership, so the pointer is valid only while the object
// stays in it.
CBrowserObject* CBrowserDevice::ObjectById(uint32_t type, uint32_t instance) const {
    for (const auto& object : objects)
        if (object->type == type && object->instance == instance)
            return object.get();
    return nullptr;
}

} // namespace objscout
