// Device time for the console's time synchronisation: sending the time,
// reading a device's clock and UTC offset, and the system time record.
#include <ctime>

#include "BacGeneral.h"
#include "plxenums.h"
#include "special_values.h"

namespace {

// The two records differ only in Sunday, 0 here and 7 in the library's date; Monday to Saturday
// are 1 to 6 in both.
constexpr uint16_t kSystemSunday = 0;
constexpr DWORD kSunday = 7;
constexpr unsigned kMsPerHundredth = 10;

} // namespace

// Milliseconds are cut down to hundredths, so a round trip is not exact: 987 ms becomes 98
// hundredths and comes back as 980 ms.
void SystemTimeToPelorixTime(const SYSTEMTIME& system, PELORIX_DATE_TIME& time) {
    time.Date.Year = system.wYear;
    time.Date.Month = static_cast<PELORIX_MONTH>(system.wMonth);
    time.Date.DayOfMonth = static_cast<BYTE>(system.wDay);
    time.Date.DayOfWeek = system.wDayOfWeek == kSystemSunday ? kSunday : system.wDayOfWeek;
    time.Time = {static_cast<BYTE>(system.wHour), static_cast<BYTE>(system.wMinute),
                 static_cast<BYTE>(system.wSecond),
                 static_cast<BYTE>(system.wMilliseconds / kMsPerHundredth)};
}

void PelorixTimeToSystemTime(const PELORIX_DATE_TIME& time, SYSTEMTIME& system) {
    system.wYear = time.Date.Year;
    system.wMonth = static_cast<uint16_t>(time.Date.Month);
    system.wDay = time.Date.DayOfMonth;
    system.wDayOfWeek =
        static_cast<uint16_t>(time.Date.DayOfWeek == kSunday ? kSystemSunday : time.Date.DayOfWeek);
    system.wHour = time.Time.Hour;
    system.wMinute = time.Time.Minute;
    system.wSecond = time.Time.Second;
    system.wMilliseconds = static_cast<uint16_t>(time.Time.Hundredths * kMsPerHundredth);
}

// Sends one request to each listed device. The utc flag only selects the service; the time is not
// converted, so the caller must supply it in the matching form.
void CBacGeneral::SynchronizeTime(bool utc, const PELORIX_DATE_TIME& time, const uint32_t* devices,
                                  int count) {
    if (devices == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        PELORIX_ADDRESS address{};
        // A device without a handle or an address is skipped and the others still get the time.
        if (GetDeviceHandle(devices[i]) == nullptr ||
            GetBacDeviceAddressByInst(devices[i], &address) != PELORIX_STATUS_OK)
            continue;
        if (utc)
            PelorixUTCTimeSynchronization(&address, &time);
        else
            PelorixTimeSynchronization(&address, &time);
    }
}

bool CBacGeneral::ReadUTCOffset(uint32_t device, int32_t& minutes) {
    // The value is read into a local variable, so minutes keeps its old content when the read
    // fails.
    int32_t offset = 0;
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToVar(&value, PELORIX_DT_SIGNED, &offset, sizeof offset);
    const PELORIX_STATUS s = ReadProperty(GetDeviceHandle(device), {PLX_OBJ_DEVICE, device},
                                          PLX_PROP_UTC_OFFSET, -1, value, nullptr);
    if (s != PELORIX_STATUS_OK)
        return false;
    minutes = offset;
    return true;
}

// Clock and date are two properties and take two requests. If the second fails, time.Time has
// already been overwritten, so the record is to be used only after true.
bool CBacGeneral::ReadDeviceTime(uint32_t device, PELORIX_DATE_TIME& time) {
    const PELORIX_HDEVICE handle = GetDeviceHandle(device);
    const PELORIX_OBJECT_ID object{PLX_OBJ_DEVICE, device};
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToVar(&value, PELORIX_DT_TIME, &time.Time, sizeof time.Time);
    if (ReadProperty(handle, object, PLX_PROP_LOCAL_TIME, -1, value, nullptr) != PELORIX_STATUS_OK)
        return false;
    // The descriptor is set up again because it must now point at the date and expect another
    // type.
    PelorixInitContentsToVar(&value, PELORIX_DT_DATE, &time.Date, sizeof time.Date);
    return ReadProperty(handle, object, PLX_PROP_LOCAL_DATE, -1, value, nullptr) ==
           PELORIX_STATUS_OK;
}

// Stamps with this computer's local time, in whole seconds with the hundredths at 0. A null stamp
// is accepted and nothing is written.
BYTE CBacGeneral::InitTimeStamp(PELORIX_TIME_STAMP* stamp) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    PELORIX_DATE_TIME dt{};
    // The C library counts years from 1900 and months from 0, hence the two corrections; its
    // Sunday is 0 and becomes 7 below.
    dt.Date.Year = static_cast<WORD>(local.tm_year + kTmYearBase);
    dt.Date.Month = static_cast<PELORIX_MONTH>(local.tm_mon + 1);
    dt.Date.DayOfMonth = static_cast<BYTE>(local.tm_mday);
    dt.Date.DayOfWeek = local.tm_wday == 0 ? kSunday : static_cast<DWORD>(local.tm_wday);
    dt.Time = {static_cast<BYTE>(local.tm_hour), static_cast<BYTE>(local.tm_min),
               static_cast<BYTE>(local.tm_sec), 0};
    if (stamp != nullptr)
        PelorixInitTimeStampDateTime(stamp, &dt);
    return TRUE;
}
