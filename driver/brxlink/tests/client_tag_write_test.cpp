// Writing host tags to the tag-write test device: data types and
// priorities as the device sees them, the status-flags bit, and the
// read-modify-write of calendar and schedule elements, checked by reading
// the device's values back.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "client_network.h"
#include "plx_packed.h"

namespace {

using brxtest::ClientNetwork;

// Object types stand here and on the next two lines, property identifiers on the three after them.
constexpr uint32_t kAnalogOutput = 1, kBinaryInput = 3, kBinaryOutput = 4, kCalendar = 6;
constexpr uint32_t kDevice = 8;
constexpr uint32_t kSchedule = 17, kMultiStateValue = 19;
constexpr uint32_t kDateList = 23, kDescription = 28, kEffectivePeriod = 32;
constexpr uint32_t kExceptionSchedule = 38, kMaxMaster = 64, kPresentValue = 85;
constexpr uint32_t kStatusFlags = 111, kWeeklySchedule = 123;
constexpr size_t kBufferSize = 12288;

// Sets only first and second; the special-event fields keep their defaults and are filled in by
// the test that needs them. A second of -1 means none is given.
BacElementSelector select(int32_t first, int32_t second = -1) {
    BacElementSelector s;
    s.first = first;
    s.second = second;
    return s;
}

// The tests write through put and check in two ways: device_saw shows the priority and type that
// reached the device, and read fetches the stored value. The second way matters for calendars and
// schedules, where changing one field must leave the rest of the property intact.
class TagWrite : public ClientNetwork {
protected:
    void start() { start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_tag_device"); }
    // Waits, with a bound, for the device's log line of a write.
    bool device_saw(const std::string& write) const {
        // The log keeps earlier lines and the match is a plain substring. A check proves something
        // only if no earlier write in the same test produced the same line, so repeated writes
        // need a different priority or type.
        const std::string line = "Device: write " + write;
        return plxtest::wait_until(
            [&] { return device_side_.log().find(line) != std::string::npos; },
            std::chrono::seconds(5));
    }
    // The whole value of a property; the buffer holds what its elements
    // point to.
    PELORIX_PROPERTY_CONTENTS read(PELORIX_OBJECT_ID object, uint32_t property) {
        // Every read reuses this storage. A value returned earlier, and all it points to, must not
        // be used after the next call.
        buffer.assign(kBufferSize, 0);
        PELORIX_PROPERTY_CONTENTS value{};
        CBacGeneral::InitContentsToBuf(&value, buffer.data(), kBufferSize);
        PELORIX_ERROR error{};
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // recorded and the contents are returned as they stand.
        EXPECT_EQ(client_->ReadProperty(device, object, property, -1, value, &error),
                  PELORIX_STATUS_OK);
        return value;
    }
    std::vector<PELORIX_CALENDAR_ENTRY> date_list() {
        const PELORIX_PROPERTY_CONTENTS v = read({kCalendar, 1}, kDateList);
        const auto* first = static_cast<const PELORIX_CALENDAR_ENTRY*>(v.Buffer);
        // Copied out of the buffer, so the list stays usable after the next read replaces the
        // storage.
        return {first, first + v.ElementsNum};
    }
    // Days count from 0 for Monday, so day(1) is Tuesday. The copy is shallow: the Value of an
    // entry can still point into buffer and has to be examined before the next read.
    std::vector<PELORIX_TIME_VALUE> day(int number) {
        const PELORIX_PROPERTY_CONTENTS v = read({kSchedule, 1}, kWeeklySchedule);
        EXPECT_EQ(plxtest::copy(v.ElementsNum), 7);
        const auto* days = static_cast<const PELORIX_DAILY_SCHEDULE*>(v.Buffer);
        return {days[number].Entries, days[number].Entries + days[number].Count};
    }
    // Returns 0 on success. The value travels as an untyped pointer, so the caller must pass the
    // exact type the target expects: a double for an analog value, a DWORD for a state, a WORD for
    // a year or minutes, a BYTE for a flag or an hour, or a text.
    int put(PELORIX_OBJECT_ID object, uint32_t property, int priority,
            const BacElementSelector* selector, int index, const void* value) {
        return client_->PutBacPropertyValue(device, object, property, priority, selector, index,
                                            value);
    }

    std::vector<uint8_t> buffer;
};

TEST_F(TagWrite, DataTypesAndPriorities) {
    IN_OWN_NETWORK();
    start();
    double level = 21.5;
    ASSERT_EQ(put({kAnalogOutput, 1}, kPresentValue, 8, nullptr, 0, &level), 0)
        << client_->GetBacLastErrorString();
    EXPECT_TRUE(device_saw("1:1 property 85 priority 8 type 64")) << device_side_.log();
    // DefaultPriority counts only when the call passes 0. The write above named 8 and got 8; the
    // same write with 0 now goes out at 10, and with a default of -1 it goes out at -1.
    client_->DefaultPriority = 10;
    ASSERT_EQ(put({kAnalogOutput, 1}, kPresentValue, 0, nullptr, 0, &level), 0);
    EXPECT_TRUE(device_saw("1:1 property 85 priority 10 type 64"));
    client_->DefaultPriority = -1;
    ASSERT_EQ(put({kAnalogOutput, 1}, kPresentValue, 0, nullptr, 0, &level), 0);
    EXPECT_TRUE(device_saw("1:1 property 85 priority -1 type 64"));

    DWORD active = 1;
    ASSERT_EQ(put({kBinaryOutput, 1}, kPresentValue, 8, nullptr, 0, &active), 0);
    EXPECT_TRUE(device_saw("4:1 property 85 priority 8 type 144")) << device_side_.log();
    // 108 is 100 + 8: slot 8 is addressed again, but the device sees type 0 in place of 144
    // although active is still passed. The multi-state value below behaves alike.
    ASSERT_EQ(put({kBinaryOutput, 1}, kPresentValue, 108, nullptr, 0, &active), 0);
    EXPECT_TRUE(device_saw("4:1 property 85 priority 8 type 0"));
    DWORD state = 2;
    ASSERT_EQ(put({kMultiStateValue, 1}, kPresentValue, 108, nullptr, 0, &state), 0);
    EXPECT_TRUE(device_saw("19:1 property 85 priority 8 type 0"));

    // The priority of 8 is dropped for a description, and the device sees -1.
    ASSERT_EQ(put({kAnalogOutput, 1}, kDescription, 8, nullptr, 0, "Supply valve"), 0);
    EXPECT_TRUE(device_saw("1:1 property 28 priority -1 type 112"));
    char text[256] = "";
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kAnalogOutput, 1}, kDescription, nullptr, 0, text),
        0);
    EXPECT_STREQ(text, "Supply valve");

    BYTE set = 1;
    const BacElementSelector outOfService = select(3);
    // The write does reach the device, which then refuses it. That is why the result must be
    // nonzero and the log line must still appear.
    const int flagged = put({kAnalogOutput, 1}, kStatusFlags, 0, &outOfService, 0, &set);
    EXPECT_NE(flagged, 0) << "the device keeps its status-flags";
    EXPECT_TRUE(device_saw("1:1 property 111 priority -1 type 128"))
        << flagged << client_->GetBacLastErrorString();
}

// The tag device takes what its database refuses: the status-flags of
// binary-input 1 and max-master.
TEST_F(TagWrite, FlagBitAndMaxMasterOnADeviceThatTakesThem) {
    IN_OWN_NETWORK();
    start();
    BYTE set = 1;
    const BacElementSelector outOfService = select(3);
    ASSERT_EQ(put({kBinaryInput, 1}, kStatusFlags, 0, &outOfService, 0, &set), 0)
        << client_->GetBacLastErrorString();
    EXPECT_TRUE(device_saw("3:1 property 111 priority -1 type 128")) << device_side_.log();
    // Selector 3 counts from 0 and so sets the last of the four flags; the other three arrive as
    // F.
    EXPECT_NE(device_side_.log().find("Device: flags of 3:1 set to (F,F,F,T)"), std::string::npos)
        << device_side_.log();

    DWORD masters = 64;
    ASSERT_EQ(put({kDevice, brxtest::kDeviceInstance}, kMaxMaster, 0, nullptr, 0, &masters), 0)
        << client_->GetBacLastErrorString();
    // The device has no max-master in its database and sees the encoding.
    EXPECT_TRUE(device_saw("8:1001 property 64 priority -1")) << device_side_.log();
    // Tag 2 is the BACnet application tag for an unsigned integer, so this shows that the DWORD
    // was encoded with the type the table gives for max-master.
    EXPECT_NE(device_side_.log().find("Device: max-master tag 2 value 64"), std::string::npos)
        << device_side_.log();
}

// A plain TEST, because the static function decides from object type and property alone and needs
// no network. Both matter: property 85 is REAL for an analog output, ENUMERATED for a binary
// output and UNSIGNED for a multi-state value. Calendar and schedule lists are RAW_BUFFER, not a
// primitive type.
TEST(TagWriteTypes, TheTypeTableDecidesWhereItKnowsAPrimitiveType) {
    struct Case {
        uint32_t objectType, property;
        PELORIX_DATA_TYPE type;
    } cases[] = {
        {kDevice, kMaxMaster, PELORIX_DT_UNSIGNED},
        {kDevice, 119, PELORIX_DT_SIGNED},          // utc-offset
        {20, 133, PELORIX_DT_BOOLEAN},              // log-enable
        {4, 40, PELORIX_DT_ENUMERATED},             // feedback-value of a binary output
        {23, kPresentValue, PELORIX_DT_UNSIGNED},   // accumulator
        {21, kPresentValue, PELORIX_DT_ENUMERATED}, // life-safety point
        {kAnalogOutput, kPresentValue, PELORIX_DT_REAL},
        {kBinaryOutput, kPresentValue, PELORIX_DT_ENUMERATED},
        {kMultiStateValue, kPresentValue, PELORIX_DT_UNSIGNED},
        {kAnalogOutput, kDescription, PELORIX_DT_STRING},
        {kAnalogOutput, kStatusFlags, PELORIX_DT_BIT_STRING},
        {kCalendar, kDateList, PELORIX_DT_RAW_BUFFER},
        {kSchedule, kWeeklySchedule, PELORIX_DT_RAW_BUFFER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBacGeneral::GetWriteDataType(c.objectType, c.property), c.type)
            << c.objectType << ":" << c.property;
}

TEST_F(TagWrite, CalendarEntries) {
    IN_OWN_NETWORK();
    start();
    // For a calendar, first picks the kind of entry (0 a date, 1 a date range) and second the
    // field in it: 0 the year, 13 the whole date as text, 17 a day number. The index passed to put
    // is the entry's position, from 0.
    const BacElementSelector year = select(0, 0);
    WORD y2005 = 2005;
    ASSERT_EQ(put({kCalendar, 1}, kDateList, 0, &year, 0, &y2005), 0)
        << client_->GetBacLastErrorString();
    std::vector<PELORIX_CALENDAR_ENTRY> list = date_list();
    // Only the year of entry 0 may change: its month and day stay 3 and 7, the list keeps its
    // three entries, and the unspecified year 0xFFFF of entry 1 survives the rewrite.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(plxtest::copy(list[0].Date.Year), 2005);
    EXPECT_EQ(plxtest::copy(list[0].Date.Month), 3);
    EXPECT_EQ(plxtest::copy(list[0].Date.DayOfMonth), 7);
    EXPECT_EQ(plxtest::copy(list[1].Date.Year), 0xFFFF);

    const BacElementSelector dateText = select(0, 13);
    // The text is day.month.year, so this is 1 February 2003. The day of the week is not worked
    // out from it and stays 0.
    ASSERT_EQ(put({kCalendar, 1}, kDateList, 0, &dateText, 1, "1.2.2003"), 0);
    list = date_list();
    EXPECT_EQ(plxtest::copy(list[1].Date.Year), 2003);
    EXPECT_EQ(plxtest::copy(list[1].Date.Month), 2);
    EXPECT_EQ(plxtest::copy(list[1].Date.DayOfMonth), 1);
    EXPECT_EQ(plxtest::copy(list[1].Date.DayOfWeek), 0u);
    // A part that is no number, a missing part and an overlong part are refused with the same
    // message.
    for (const char* bad : {"1.x.2003", "1.2", "12345678.1.2003"}) {
        EXPECT_EQ(put({kCalendar, 1}, kDateList, 0, &dateText, 1, bad), 1) << bad;
        EXPECT_STREQ(client_->GetBacLastErrorString(), "BAC ERROR: needs numbers in Date string");
    }
    // A valid date followed by 80 blanks, 88 characters in all: the length alone makes it fail.
    const std::string tooLong = "1.2.2003" + std::string(80, ' ');
    EXPECT_EQ(put({kCalendar, 1}, kDateList, 0, &dateText, 1, tooLong.c_str()), 1);
    EXPECT_EQ(plxtest::copy(date_list()[1].Date.Year), 2003);

    const BacElementSelector rangeText = select(1, 13);
    // One date written to a range entry fills both ends, giving 7.3.2004 to 7.3.2004. The
    // effective period of a schedule refuses a single date instead.
    ASSERT_EQ(put({kCalendar, 1}, kDateList, 0, &rangeText, 2, "7.3.2004"), 0);
    list = date_list();
    ASSERT_EQ(plxtest::copy(list[2].Tag), PELORIX_CAL_ENTRY_DATE_RANGE);
    EXPECT_EQ(plxtest::copy(list[2].DateRange.StartDate.DayOfMonth), 7);
    EXPECT_EQ(plxtest::copy(list[2].DateRange.EndDate.DayOfMonth), 7);
    EXPECT_EQ(plxtest::copy(list[2].DateRange.EndDate.Month), 3);

    // Day numbers, also where daylight saving shifts the clock.
    const BacElementSelector dayNumber = select(0, 17);
    const char* zone = std::getenv("TZ");
    // Copied into a string because setenv may replace the storage that getenv pointed to.
    const std::string saved = zone != nullptr ? zone : "";
    // New York changes its clock between day 1 and day 366. Counting days as 24 hours of local
    // time could land an hour off and on the wrong date.
    for (const char* tz : {"UTC", "America/New_York"}) {
        setenv("TZ", tz, 1);
        tzset();
        WORD first = 1, last = 366;
        // Day numbers start at 1 in the leap year 1980, so 1 is 1 January and 366 is 31 December.
        // Index 3 is one past the three entries and appends, as 4 does next; the second time zone
        // overwrites both, so the size stays 5.
        ASSERT_EQ(put({kCalendar, 1}, kDateList, 0, &dayNumber, 3, &first), 0);
        ASSERT_EQ(put({kCalendar, 1}, kDateList, 0, &dayNumber, 4, &last), 0);
        list = date_list();
        ASSERT_EQ(list.size(), 5u);
        EXPECT_EQ(plxtest::copy(list[3].Date.Year), 1980);
        EXPECT_EQ(plxtest::copy(list[3].Date.Month), 1);
        EXPECT_EQ(plxtest::copy(list[3].Date.DayOfMonth), 1);
        EXPECT_EQ(plxtest::copy(list[4].Date.Month), 12);
        EXPECT_EQ(plxtest::copy(list[4].Date.DayOfMonth), 31);
    }
    if (zone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The C library takes up the restored zone only through this call, and later tests in the
    // process share it.
    tzset();
}

TEST_F(TagWrite, WeeklyScheduleEntries) {
    IN_OWN_NETWORK();
    start();
    // Tuesday is empty: entry 2 creates entries 0 to 2.
    double warm = 19.0;
    // For the weekly schedule, second is the day and first the field: 0 the hour, 4 the time as
    // text, 5 the minutes since midnight, 6 the value.
    const BacElementSelector tuesdayValue = select(6, 1);
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &tuesdayValue, 2, &warm), 0)
        << client_->GetBacLastErrorString();
    std::vector<PELORIX_TIME_VALUE> tuesday = day(1);
    ASSERT_EQ(tuesday.size(), 3u);
    // The entries created on the way to index 2 start at hour 0 and hold 0.0 in the type of the
    // written value, so the day has no untyped gaps.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(plxtest::copy(tuesday[i].Time.Hour), 0);
        EXPECT_EQ(plxtest::copy(tuesday[i].Value.Type), PELORIX_DT_REAL);
        EXPECT_EQ(PelorixGetContentsReal(&tuesday[i].Value), 0.0);
    }
    EXPECT_EQ(PelorixGetContentsReal(&tuesday[2].Value), 19.0);

    // Midnight after the first entry is the end of the day.
    const BacElementSelector tuesdayMinutes = select(5, 1);
    WORD midnight = 0;
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &tuesdayMinutes, 1, &midnight), 0)
        << client_->GetBacLastErrorString();
    // The same 0 at index 0 stays the start of the day. The position decides, so entry 0 reads
    // back with hour 0 and entry 1 with hour 23.
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &tuesdayMinutes, 0, &midnight), 0);
    tuesday = day(1);
    EXPECT_EQ(plxtest::copy(tuesday[0].Time.Hour), 0);
    EXPECT_EQ(plxtest::copy(tuesday[1].Time.Hour), 23);
    EXPECT_EQ(plxtest::copy(tuesday[1].Time.Hundredths), 99);
    double number = 0;
    BacElementSelector hour = select(0, 1);
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kSchedule, 1}, kWeeklySchedule, &hour, 1, &number),
        0);
    // The stored end of day, 23:59:59.99, reads back as hour 24 and, below, as 24 * 60 = 1440
    // minutes, not as 23 or 1439.
    EXPECT_EQ(number, 24);
    hour.first = 5;
    ASSERT_EQ(
        client_->GetBacPropertyValue(device, {kSchedule, 1}, kWeeklySchedule, &hour, 1, &number),
        0);
    EXPECT_EQ(number, 1440);

    // Time texts on Monday (07:30 21.5, 12:00 1.0, 17:30 0.0).
    const BacElementSelector mondayText = select(4, 0);
    // 24:0:0:0 is accepted as the end of the day even for the first entry and is stored with hour
    // 23 and hundredths 99.
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &mondayText, 0, "24:0:0:0"), 0);
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &mondayText, 1, "7:30:15:5"), 0);
    // The text has the form hour:minute:second:hundredths. A fifth part is refused, and entry 2 is
    // still there for the next write.
    EXPECT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &mondayText, 2, "7:30:15:5:1"), 1);
    EXPECT_STREQ(client_->GetBacLastErrorString(), "BAC ERROR: needs numbers in Time string");
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &mondayText, 2, "07:30:0:0"), 0);
    std::vector<PELORIX_TIME_VALUE> monday = day(0);
    ASSERT_EQ(monday.size(), 3u);
    EXPECT_EQ(plxtest::copy(monday[0].Time.Hour), 23);
    EXPECT_EQ(plxtest::copy(monday[0].Time.Hundredths), 99);
    EXPECT_EQ(plxtest::copy(monday[1].Time.Hour), 7);
    EXPECT_EQ(plxtest::copy(monday[1].Time.Minute), 30);
    EXPECT_EQ(plxtest::copy(monday[1].Time.Second), 15);
    EXPECT_EQ(plxtest::copy(monday[1].Time.Hundredths), 5);
    // The text 07:30:0:0 did not set a time: entry 2 keeps hour 17, and its value has become NULL.
    EXPECT_EQ(plxtest::copy(monday[2].Value.Type), PELORIX_DT_NULL);
    EXPECT_EQ(plxtest::copy(monday[2].Time.Hour), 17);

    // 65535.0 empties the addressed day only.
    double empty = 65535.0;
    const BacElementSelector mondayValue = select(6, 0);
    ASSERT_EQ(put({kSchedule, 1}, kWeeklySchedule, 0, &mondayValue, 0, &empty), 0);
    // The emptied Monday keeps its place in the week with no entries, so Tuesday is still day 1
    // and keeps its three.
    EXPECT_TRUE(day(0).empty());
    EXPECT_EQ(day(1).size(), 3u);
}

TEST_F(TagWrite, ExceptionScheduleEntries) {
    IN_OWN_NETWORK();
    start();
    // Two special events, the second with one time-value.
    DWORD on = 1;
    PELORIX_TIME_VALUE entries[2] = {};
    for (PELORIX_TIME_VALUE& e : entries) {
        e.Time = {6, 0, 0, 0};
        // The contents refer to on, and the events below refer to entries. All of them have to
        // live until WriteProperty has returned.
        PelorixInitContentsToVar(&e.Value, PELORIX_DT_ENUMERATED, &on, sizeof on);
    }
    PELORIX_SPECIAL_EVENT events[2] = {};
    for (int i = 0; i < 2; ++i) {
        events[i].Tag = PELORIX_SPEC_EVENT_CAL_ENTRY;
        events[i].CalEntry.Tag = PELORIX_CAL_ENTRY_DATE;
        // Year 0xFFFF is unspecified, so the date stands for 25 December of any year.
        events[i].CalEntry.Date = {0xFFFF, static_cast<PELORIX_MONTH>(12), 25, 0};
        events[i].Entries = &entries[i];
        events[i].Count = 1;
        events[i].Priority = 10;
    }
    PELORIX_PROPERTY_CONTENTS value{};
    ASSERT_TRUE(
        PelorixInitContentsToArray(&value, PELORIX_DT_SPECIAL_EVENT, events, sizeof events, 2));
    PELORIX_ERROR error{};
    ASSERT_EQ(
        client_->WriteProperty(device, {kSchedule, 1}, kExceptionSchedule, -1, -1, value, &error),
        PELORIX_STATUS_OK);

    BacElementSelector s = select(2);
    // specialEvent counts from 0 and picks the second event. The field comes from part, with the
    // numbers the weekly schedule uses for first: 0 is the hour, 6 the value.
    s.specialEvent = 1;
    s.part = 0;
    BYTE hour = 9;
    ASSERT_EQ(put({kSchedule, 1}, kExceptionSchedule, 0, &s, 2, &hour), 0)
        << client_->GetBacLastErrorString();
    PELORIX_PROPERTY_CONTENTS read_back = read({kSchedule, 1}, kExceptionSchedule);
    ASSERT_EQ(plxtest::copy(read_back.ElementsNum), 2);
    const auto* special = static_cast<const PELORIX_SPECIAL_EVENT*>(read_back.Buffer);
    // Index 2 in a list of one entry makes three. Entry 0 keeps hour 6, entry 2 gets hour 9, and
    // entry 1 is filled with hour 0 and an enumerated 0, matching the type of the event's existing
    // value.
    ASSERT_EQ(plxtest::copy(special[1].Count), 3);
    EXPECT_EQ(plxtest::copy(special[1].Entries[0].Time.Hour), 6);
    EXPECT_EQ(plxtest::copy(special[1].Entries[1].Time.Hour), 0);
    EXPECT_EQ(plxtest::copy(special[1].Entries[1].Value.Type), PELORIX_DT_ENUMERATED);
    EXPECT_EQ(PelorixGetContentsEnum(&special[1].Entries[1].Value), 0u);
    EXPECT_EQ(plxtest::copy(special[1].Entries[2].Time.Hour), 9);
    EXPECT_EQ(plxtest::copy(special[0].Count), 1);

    double empty = 65535.0;
    s.part = 6;
    s.specialEvent = 0;
    // 65535.0 written to the value empties event 0 only. The event itself stays in the array with
    // a count of 0, and event 1 keeps its three entries.
    ASSERT_EQ(put({kSchedule, 1}, kExceptionSchedule, 0, &s, 0, &empty), 0);
    read_back = read({kSchedule, 1}, kExceptionSchedule);
    // Fetched again because the new read has replaced the storage that the old pointer referred
    // to.
    special = static_cast<const PELORIX_SPECIAL_EVENT*>(read_back.Buffer);
    EXPECT_EQ(plxtest::copy(special[0].Count), 0);
    EXPECT_EQ(plxtest::copy(special[1].Count), 3);
    s.specialEvent = 3;
    // Only events 0 and 1 exist, so 3 is out of range. The result is 279 here, not the 1 that a
    // refused text gives, so callers should test for nonzero.
    EXPECT_EQ(put({kSchedule, 1}, kExceptionSchedule, 0, &s, 0, &empty), 279);

    // The effective period from a range text; one date alone is refused.
    const BacElementSelector periodText = select(0, 13);
    ASSERT_EQ(put({kSchedule, 1}, kEffectivePeriod, 0, &periodText, 0, "1.4.2026 30.9.2026"), 0);
    EXPECT_EQ(put({kSchedule, 1}, kEffectivePeriod, 0, &periodText, 0, "1.4.2026"), 1);
    // Read after the refused single date, so it also shows that the refusal left the period
    // 1.4.2026 to 30.9.2026 in place.
    read_back = read({kSchedule, 1}, kEffectivePeriod);
    const auto* period = static_cast<const PELORIX_DATE_RANGE*>(read_back.Buffer);
    EXPECT_EQ(plxtest::copy(period->StartDate.Month), 4);
    EXPECT_EQ(plxtest::copy(period->EndDate.Month), 9);
    EXPECT_EQ(plxtest::copy(period->EndDate.DayOfMonth), 30);
}

} // namespace
