#include "alarm_map.h"

#include <array>
#include <cstring>

namespace xdi {

namespace {

// The fields compared, most significant first, read from the bytes that
// follow the stamp's choice: a time stamp and a sequence number compare as
// the first bytes of a date and time.
std::array<uint32_t, 7> Fields(const PELORIX_TIME_STAMP& stamp) {
    PELORIX_DATE_TIME dt{};
    std::memcpy(&dt, &stamp.DateTime, sizeof dt);
    return {dt.Date.Year,   dt.Date.Month,  dt.Date.DayOfMonth, dt.Time.Hour,
            dt.Time.Minute, dt.Time.Second, dt.Time.Hundredths};
}

bool SameEvent(const BACnetMessage_alarm& stored, uint32_t device,
               const PELORIX_OBJECT_ID& object) {
    return stored.device == device && stored.object.Type == object.Type &&
           stored.object.InstNum == object.InstNum;
}

} // namespace

AlarmMap& Alarms() {
    static AlarmMap map;
    return map;
}

int CompareStamps(const PELORIX_TIME_STAMP& a, const PELORIX_TIME_STAMP& b) {
    // Whole sequence numbers: their upper half does not lie in a compared field.
    if (a.Tag == PELORIX_TIME_STAMP_SEQ_NUMBER && b.Tag == PELORIX_TIME_STAMP_SEQ_NUMBER &&
        a.SeqNumber != b.SeqNumber)
        return a.SeqNumber < b.SeqNumber ? -1 : 1;
    const auto fa = Fields(a);
    const auto fb = Fields(b);
    for (size_t i = 0; i < fa.size(); ++i)
        if (fa[i] != fb[i])
            return fa[i] < fb[i] ? -1 : 1;
    return 0;
}

std::optional<uint32_t> FindAlert(const AlarmMap& map, uint32_t device,
                                  const PELORIX_OBJECT_ID& object) {
    // Starts from "none found", so that a stamp of all zeros (sequence
    // number 0, midnight) is found too.
    std::optional<uint32_t> best;
    const PELORIX_TIME_STAMP* bestStamp = nullptr;
    for (const auto& [id, stored] : map.alerts) {
        if (!SameEvent(stored, device, object))
            continue;
        if (bestStamp == nullptr || CompareStamps(stored.stamp, *bestStamp) > 0) {
            best = id;
            bestStamp = &stored.stamp;
        }
    }
    return best;
}

} // namespace xdi
