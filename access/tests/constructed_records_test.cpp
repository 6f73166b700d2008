// The multi-field initialisers of the constructed records and their failures.
#include <gtest/gtest.h>

#include <cstring>

#include "plx_packed.h"
#include "plxaccess.h"
#include "record_fill.h"

namespace {

using namespace recordfill;

// Expects the values that mark a date as unspecified; note that month and weekday use 0 where the
// year uses 0xFFFF and the day 0xFF.
void expect_unspecified(PELORIX_DATE* date) {
    EXPECT_EQ(PelorixGetDateYear(date), 0xFFFF);
    EXPECT_EQ(PelorixGetDateMonth(date), 0u);
    EXPECT_EQ(PelorixGetDateDayOfMonth(date), 0xFF);
    EXPECT_EQ(PelorixGetDateDayOfWeek(date), 0u);
}

// Both dates are read through the pointers the range hands out, which lead into the record itself.
// Setting the end date by year, month and day leaves its weekday at 0.
TEST(DateRange, StartsWithBothDatesUnspecified) {
    auto rec = filled<PELORIX_DATE_RANGE>();
    EXPECT_TRUE(PelorixInitDateRange(&rec));
    expect_unspecified(PelorixGetDateRangeStartDatePtr(&rec));
    expect_unspecified(PelorixGetDateRangeEndDatePtr(&rec));
    EXPECT_TRUE(PelorixSetDateRangeEndDate(&rec, 2024, 2, 29));
    EXPECT_EQ(plxtest::copy(rec.EndDate.Year), 2024);
    EXPECT_EQ(plxtest::copy(rec.EndDate.DayOfWeek), 0u);
    EXPECT_FALSE(PelorixSetDateRangeStartDate(nullptr, 2024, 2, 29));
}

TEST(References, StartWithoutIndexAndWithoutDevice) {
    const PELORIX_OBJECT_ID object{2, 7};
    auto ref = filled<PELORIX_OBJ_PROP_REFERENCE>();
    EXPECT_TRUE(PelorixInitObjPropReference(&ref, &object, 85));
    // An index of -1 stands for no index, since 0 is a possible index.
    EXPECT_EQ(ref.Index, -1);
    EXPECT_EQ(ref.PropID, 85u);
    EXPECT_EQ(ref.ObjID.InstNum, 7u);

    auto dev = filled<PELORIX_DEV_OBJ_PROP_REFERENCE>();
    // The object is checked before the first write, so a refused call leaves the filled record
    // intact.
    EXPECT_FALSE(PelorixInitDevObjPropReference(&dev, nullptr, 85));
    EXPECT_TRUE(unchanged(dev));
    EXPECT_TRUE(PelorixInitDevObjPropReference(&dev, &object, 85));
    // While DevPresent is 0 the accessor returns null instead of the address of the unused device
    // field, so callers can test the pointer.
    EXPECT_EQ(PelorixGetDevObjPropReferenceDevPtr(&dev), nullptr);
    EXPECT_EQ(PelorixIsDevObjPropReferenceDevPresent(&dev), 0);

    const PELORIX_OBJECT_ID device{8, 1000};
    // Copying from a null device fails and must not mark the device as present.
    EXPECT_FALSE(PelorixCopyDevObjPropReferenceDevice(&dev, nullptr));
    EXPECT_EQ(dev.DevPresent, 0);
    EXPECT_TRUE(PelorixCopyDevObjPropReferenceDevice(&dev, &device));
    // The device identifier follows the object, property, index and presence flag at octet 17.
    // That is not a multiple of four, so the addresses are compared as octet pointers.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(PelorixGetDevObjPropReferenceDevPtr(&dev)),
              reinterpret_cast<uint8_t*>(&dev) + 17);
    EXPECT_EQ(plxtest::copy(dev.Dev.InstNum), 1000u);
}

TEST(PropStates, StartAsBooleanFalse) {
    auto rec = filled<PELORIX_PROP_STATES>();
    EXPECT_TRUE(PelorixInitPropStates(&rec));
    EXPECT_EQ(PelorixGetPropStatesTag(&rec), PELORIX_PROP_STATES_BOOLEAN);
    EXPECT_EQ(PelorixGetPropStatesBoolean(&rec), FALSE);
    // The getters give out-of-band values for a null record: 0xFF is neither TRUE nor FALSE, and
    // units give 0xFFFFFFFF.
    EXPECT_EQ(PelorixGetPropStatesBoolean(nullptr), 0xFF);
    EXPECT_EQ(PelorixGetPropStatesUnits(nullptr), 0xFFFFFFFFu);
    // The states share one storage place. The 3 stored as an event state is also what the
    // reliability getter returns, because it does not check the tag; the tag must be read to
    // choose the right getter.
    EXPECT_TRUE(PelorixSetPropStatesEvState(&rec, 3));
    EXPECT_EQ(rec.Tag, PELORIX_PROP_STATES_EV_STATE);
    EXPECT_EQ(PelorixGetPropStatesReliability(&rec), 3u);
}

// The copy of the descriptor is shallow: the record's value points at the same variable as the
// caller's, not at a copy of 42. The variable must therefore outlive the record. A missing time or
// value is refused before anything is written.
TEST(TimeValue, ClonesTheValueDescriptor) {
    uint32_t value = 42;
    const PELORIX_TIME time{8, 30, 0, 0};
    const PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_UNSIGNED, &value, 4, 1};
    auto rec = filled<PELORIX_TIME_VALUE>();
    EXPECT_FALSE(PelorixInitTimeValue(&rec, &time, nullptr));
    EXPECT_FALSE(PelorixInitTimeValue(&rec, nullptr, &contents));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitTimeValue(&rec, &time, &contents));
    EXPECT_EQ(PelorixGetTimeValueValuePtr(&rec)->Buffer, &value);
    EXPECT_EQ(PelorixGetTimeValueTimePtr(&rec)->Minute, 30);
}

// The record keeps a pointer to the caller's array, so the entry pointers it returns are addresses
// in that array, which must stay alive as long as the record is used.
TEST(SpecialEvent, HoldsTheVariantAndSharesItsEntries) {
    PELORIX_TIME_VALUE entries[3]{};
    const PELORIX_OBJECT_ID calendar{6, 1};
    auto rec = filled<PELORIX_SPECIAL_EVENT>();
    EXPECT_FALSE(PelorixInitSpecEventCalRef(&rec, nullptr, entries, 3, 5));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitSpecEventCalRef(&rec, &calendar, entries, 3, 5));
    EXPECT_EQ(PelorixGetSpecEventTag(&rec), PELORIX_SPEC_EVENT_CAL_REF);
    EXPECT_EQ(PelorixGetSpecEventEntryPtr(&rec, 2), &entries[2]);
    // Entry 2 must lie exactly two record sizes in, which shows that the library steps through the
    // array with the same packed size as the caller.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(PelorixGetSpecEventEntryPtr(&rec, 2)),
              reinterpret_cast<uint8_t*>(entries) + 2 * sizeof(PELORIX_TIME_VALUE));
    // The stored count of 3 bounds the index, so 3 is already outside and gives null.
    EXPECT_EQ(PelorixGetSpecEventEntryPtr(&rec, 3), nullptr);
    EXPECT_EQ(PelorixGetSpecEventPriority(&rec), 5);

    PELORIX_CALENDAR_ENTRY entry{};
    const PELORIX_WEEK_N_DAY weekNDay{12, 0xFF, 1};
    PelorixInitCalEntryWeekNDay(&entry, &weekNDay);
    // Null entries are accepted together with a count of 0. Initialising again replaces the tag
    // and the count too, so the old entries can no longer be reached and index 0 gives null.
    EXPECT_TRUE(PelorixInitSpecEventCalEntry(&rec, &entry, nullptr, 0, 16));
    EXPECT_EQ(PelorixGetSpecEventTag(&rec), PELORIX_SPEC_EVENT_CAL_ENTRY);
    EXPECT_EQ(PelorixGetCalEntryWeekNDayPtr(PelorixGetSpecEventCalEntryPtr(&rec))->Month, 12u);
    EXPECT_EQ(PelorixGetSpecEventEntryPtr(&rec, 0), nullptr);
}

// The two numbers passed last are the process identifier and the confirmation flag; the recipient
// is copied into the record and read back from there. A missing end time or recipient is refused
// with the record unchanged.
TEST(Destination, StartsWithEveryDayAndNoTransition) {
    const PELORIX_TIME from{0, 0, 0, 0};
    const PELORIX_TIME to{23, 59, 59, 99};
    PELORIX_RECIPIENT recipient{};
    const PELORIX_OBJECT_ID device{8, 99};
    PelorixInitRecipientDevice(&recipient, &device);
    auto rec = filled<PELORIX_DESTINATION>();
    EXPECT_FALSE(PelorixInitDestination(&rec, &from, nullptr, &recipient, 1, 1));
    EXPECT_FALSE(PelorixInitDestination(&rec, &from, &to, nullptr, 1, 1));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitDestination(&rec, &from, &to, &recipient, 7, 1));
    EXPECT_EQ(rec.Days.BitCount, 7u);
    // Seven weekdays are set from the most significant bit down, 1111 1110, which leaves the
    // eighth bit clear.
    EXPECT_EQ(rec.Days.Bits[0], 0xFE);
    EXPECT_EQ(plxtest::copy(rec.TransBits.BitCount), 3u);
    // The three transition bits exist but are clear, so a caller has to set the wanted ones after
    // initialising.
    EXPECT_EQ(rec.TransBits.Bits[0], 0);
    EXPECT_EQ(PelorixGetDestinationProcessID(&rec), 7u);
    EXPECT_EQ(PelorixGetDestinationConfFlag(&rec), 1);
    EXPECT_EQ(plxtest::copy(
                  PelorixGetRecipientDevicePtr(PelorixGetDestinationRecipientPtr(&rec))->InstNum),
              99u);
}

// A null reference counts as empty too, so a caller may ask before it looks at the pointer. The
// property accessor follows the same state: null while empty, and the copied property afterwards.
TEST(SetpointRef, IsEmptyUntilAPropertyIsCopied) {
    EXPECT_TRUE(PelorixIsSetpointRefEmpty(nullptr));
    auto rec = filled<PELORIX_SETPOINT_REF>();
    EXPECT_TRUE(PelorixInitSetpointRef(&rec));
    EXPECT_TRUE(PelorixIsSetpointRefEmpty(&rec));
    EXPECT_EQ(PelorixGetSetpointRefPropertyPtr(&rec), nullptr);
    const PELORIX_OBJ_PROP_REFERENCE property{{0, 1}, 85, -1};
    EXPECT_TRUE(PelorixCopySetpointRefProperty(&rec, &property));
    EXPECT_FALSE(PelorixIsSetpointRefEmpty(&rec));
    EXPECT_EQ(plxtest::copy(PelorixGetSetpointRefPropertyPtr(&rec)->PropID), 85u);
}

// With a count of 0 even index 0 gives null. After the entries are set, the schedule points into
// the caller's array and index 2 is one past its end.
TEST(Schedules, DailyScheduleStartsEmptyAndIndexesItsEntries) {
    auto rec = filled<PELORIX_DAILY_SCHEDULE>();
    EXPECT_TRUE(PelorixInitDailySchedule(&rec));
    EXPECT_EQ(PelorixGetDailyScheduleCount(&rec), 0);
    EXPECT_EQ(PelorixGetDailyScheduleEntryPtr(&rec, 0), nullptr);
    PELORIX_TIME_VALUE entries[2]{};
    EXPECT_TRUE(PelorixSetDailyScheduleEntries(&rec, entries, 2));
    EXPECT_EQ(PelorixGetDailyScheduleEntryPtr(&rec, 1), &entries[1]);
    EXPECT_EQ(PelorixGetDailyScheduleEntryPtr(&rec, 2), nullptr);
}

// Index and priority both start at -1, meaning not given, and the value is read back through the
// embedded descriptor. A missing value is refused without touching the record.
TEST(PropValue, StartsWithoutIndexOrPriority) {
    double real = 1.5;
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, 8, 1};
    auto rec = filled<PELORIX_PROPERTY_VALUE>();
    EXPECT_FALSE(PelorixInitPropValue(&rec, 85, nullptr));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitPropValue(&rec, 85, &value));
    EXPECT_EQ(PelorixGetPropValueIndex(&rec), -1);
    EXPECT_EQ(plxtest::copy(rec.Priority), -1);
    EXPECT_EQ(PelorixGetContentsReal(PelorixGetPropValueValuePtr(&rec)), 1.5);

    auto ref = filled<PELORIX_PROP_REFERENCE>();
    EXPECT_TRUE(PelorixInitPropReference(&ref, 77));
    EXPECT_EQ(PelorixGetPropReferenceIndex(&ref), -1);
    // A null record gives 0 and not the -1 of an absent index, so callers must check the pointer
    // themselves.
    EXPECT_EQ(PelorixGetPropReferenceIndex(nullptr), 0);
}

// The recipient with its nested address lies inside the record, so the MAC length of 6 can be read
// there directly; a null recipient leaves the record unchanged.
TEST(RecipProcess, CopiesTheRecipient) {
    PELORIX_RECIPIENT recipient{};
    PELORIX_ADDRESS address{};
    const BYTE mac[6] = {192, 168, 1, 2, 0xBA, 0xC0};
    PelorixInitAddrLocal(&address, mac, 6);
    PelorixInitRecipientAddress(&recipient, &address);
    auto rec = filled<PELORIX_RECIP_PROCESS>();
    EXPECT_FALSE(PelorixInitRecipProcess(&rec, nullptr, 4));
    EXPECT_TRUE(unchanged(rec));
    EXPECT_TRUE(PelorixInitRecipProcess(&rec, &recipient, 4));
    EXPECT_EQ(PelorixGetRecipProcessID(&rec), 4u);
    EXPECT_EQ(PelorixGetRecipientTag(PelorixGetRecipProcessRecipPtr(&rec)),
              PELORIX_RECIPIENT_ADDRESS);
    EXPECT_EQ(plxtest::copy(rec.Recip.Address.MACLength), 6u);
}

} // namespace
