// Which host alert belongs to which device event. In a stored record the
// transition field is the alert's active flag (1 until the host alert
// ends) and acknowledged says that the acknowledgement has reached the
// device. The lock may be taken again by the thread holding it; while it is
// held the manager's and the rules' locks may be taken, never the reverse.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "BacClientTypes.h"

namespace xdi {

// The transition field of a stored record: ended, active, acknowledged.
constexpr uint32_t kTransitionNormal = 0;
constexpr uint32_t kTransitionStart = 1;
constexpr uint32_t kTransitionAck = 2;

struct AlarmMap {
    std::recursive_mutex lock;
    std::map<uint32_t, BACnetMessage_alarm> alerts;
};

AlarmMap& Alarms();

// The alert of the device's event object whose stored stamp is latest; of
// equal stamps the lowest alert id. The caller holds the lock.
std::optional<uint32_t> FindAlert(const AlarmMap& map, uint32_t device,
                                  const PELORIX_OBJECT_ID& object);

// Orders two stamps' date and time field by field (day of week ignored):
// negative, 0 or positive.
int CompareStamps(const PELORIX_TIME_STAMP& a, const PELORIX_TIME_STAMP& b);

} // namespace xdi
