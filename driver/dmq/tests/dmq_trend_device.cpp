// A device of the server library with a trend log: the template
// trend_device.tpi (device 1102, analog-value 1, trend-log 3 logging its
// present-value) served until SIGTERM. Its ReadRange hook serves the trend
// log's buffer by time: twelve real values a minute apart from 01/06/2024
// 10:00:00.00 local time, the value of record i being 20 + i / 4.
#include <algorithm>
#include <cstring>
#include <vector>

#include "osa.h"
#include "plxaccess.h"
#include "plxenums.h"
#include "plxserver.h"
#include "plxserver_responses.h"
#include "test_device_support.h"

extern "C" TEMPLATE_DEVICE TrendDevice;

namespace {

constexpr DWORD kInstance = 1102;
constexpr WORD kObjectCapacity = 4;
constexpr int kRecords = 12;

PELORIX_LOG_RECORD Record(int i) {
    PELORIX_LOG_RECORD r{};
    r.TimeStamp.Date.Year = 2024;
    r.TimeStamp.Date.Month = 6;
    r.TimeStamp.Date.DayOfMonth = 1;
    r.TimeStamp.Date.DayOfWeek = 6;
    r.TimeStamp.Time.Hour = 10;
    r.TimeStamp.Time.Minute = static_cast<BYTE>(i);
    r.Type = PELORIX_LOG_REAL;
    r.RealValue = 20.0 + i / 4.0;
    return r;
}

// Orders two stamps by date and time of day.
bool Later(const PELORIX_DATE_TIME& a, const PELORIX_DATE_TIME& b) {
    const auto key = [](const PELORIX_DATE_TIME& t) {
        return std::vector<uint32_t>{t.Date.Year,   t.Date.Month,  t.Date.DayOfMonth, t.Time.Hour,
                                     t.Time.Minute, t.Time.Second, t.Time.Hundredths};
    };
    return key(a) > key(b);
}

// Answers a by-time request with the records after its reference time, up to
// its count; other ranges get an error.
DWORD ReadRangeHook(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    PELORIX_READ_RANGE_INFO request;
    std::memcpy(&request, info, sizeof request);
    OSALogMessage(OSA_LOG_INFO, "Trend device: read range type %u", request.RangeType);
    if (request.RangeType != PELORIX_RANGE_BY_TIME && request.RangeType != PELORIX_RANGE_BY_TIME2) {
        PelorixSrvcError(handle, PLX_ERR_CLASS_SERVICES, PLX_ERR_OTHER);
        return 0;
    }
    const PELORIX_DATE_TIME reference = request.Range.ByTime.RefTime;
    const int wanted = std::max(0, static_cast<int>(request.Range.ByTime.Count));
    std::vector<PELORIX_LOG_RECORD> records;
    for (int i = 0; i < kRecords && static_cast<int>(records.size()) < wanted; ++i)
        if (Later(Record(i).TimeStamp, reference))
            records.push_back(Record(i));
    PELORIX_READ_RANGE_RAW_RESULT result{};
    result.ObjectID = request.ObjectID;
    result.PropID = request.PropID;
    result.Index = request.Index;
    PelorixSetBitStringBitCount(&result.Flags, 3);
    result.Items.Type = PELORIX_DT_LOG_RECORD;
    result.Items.Buffer = records.data();
    result.Items.BufferSize = static_cast<DWORD>(records.size() * sizeof(PELORIX_LOG_RECORD));
    result.Items.ElementsNum = static_cast<WORD>(records.size());
    const PELORIX_STATUS status = PelorixReadRangeResponse(handle, &result);
    if (status != PELORIX_STATUS_OK)
        OSALogMessage(OSA_LOG_ERROR, "Trend device: answer status %u", status);
    return 0;
}

} // namespace

int main() {
    SetReadHookLog("Trend device", 0);
    BlockStopSignal();
    return ServeTemplateDevice("Trend device", TrendDevice, kInstance, kObjectCapacity,
                               [] { PelorixSetHook(PELORIX_HOOK_READ_RANGE, ReadRangeHook); });
}
