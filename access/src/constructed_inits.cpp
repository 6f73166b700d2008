// Initialisers of the constructed records that fill several fields at once.
// Each checks every part it copies before it writes anything.
#include <cstring>

#include "plxaccess.h"

namespace {

// Bit counts of a destination's two bit strings: one bit for each weekday and one for each event
// transition.
constexpr DWORD kWeekDays = 7;
constexpr DWORD kTransitions = 3;

// Same unspecified pattern as PelorixInitDateTime uses for its date: year 0xFFFF, month 0, day
// 0xFF.
BOOLEAN unspecified_date(PELORIX_DATE* date) {
    return PelorixInitDate(date, 0xFFFF, 0, 0xFF);
}

// Fills the fields common to the object-property references with and without a device. The object
// identifier is copied, and nothing is written if either pointer is NULL.
template <typename Rec>
BOOLEAN init_reference(Rec* rec, const PELORIX_OBJECT_ID* object, DWORD property) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjID = *object;
    rec->PropID = property;
    // Index -1 stands for no array index, as the caller gave none; 0 would be a real index.
    rec->Index = -1;
    return TRUE;
}

// Does not test the record: both callers get here only after their copy routine has succeeded. It
// returns TRUE so that they can end with its result. The entries are kept by pointer and remain
// the caller's.
BOOLEAN set_entries(PELORIX_SPECIAL_EVENT* rec, PELORIX_TIME_VALUE* entries, WORD count,
                    BYTE priority) {
    rec->Entries = entries;
    rec->Count = count;
    rec->Priority = priority;
    return TRUE;
}

} // namespace

extern "C" {

// Leaves both ends unspecified; the two setters below then fill them separately.
PLX_EXPORT BOOLEAN PelorixInitDateRange(PELORIX_DATE_RANGE* rec) {
    if (rec == nullptr)
        return FALSE;
    unspecified_date(&rec->StartDate);
    return unspecified_date(&rec->EndDate);
}

// Changes the start only. It is not compared with the end, so the two may be set in either order.
PLX_EXPORT BOOLEAN PelorixSetDateRangeStartDate(PELORIX_DATE_RANGE* rec, WORD year,
                                                PELORIX_MONTH month, BYTE day) {
    return rec != nullptr && PelorixInitDate(&rec->StartDate, year, month, day);
}

PLX_EXPORT BOOLEAN PelorixSetDateRangeEndDate(PELORIX_DATE_RANGE* rec, WORD year,
                                              PELORIX_MONTH month, BYTE day) {
    return rec != nullptr && PelorixInitDate(&rec->EndDate, year, month, day);
}

PLX_EXPORT BOOLEAN PelorixInitWeekNDay(PELORIX_WEEK_N_DAY* rec, DWORD month, DWORD week,
                                       DWORD day) {
    if (rec == nullptr)
        return FALSE;
    rec->Month = month;
    rec->Week = week;
    rec->Day = day;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitObjPropReference(PELORIX_OBJ_PROP_REFERENCE* rec,
                                               const PELORIX_OBJECT_ID* object, DWORD property) {
    return init_reference(rec, object, property);
}

// Builds on the plain reference and then clears DevPresent, because no device is passed in. The
// flag is written only if the common part succeeded.
PLX_EXPORT BOOLEAN PelorixInitDevObjPropReference(PELORIX_DEV_OBJ_PROP_REFERENCE* rec,
                                                  const PELORIX_OBJECT_ID* object, DWORD property) {
    if (!init_reference(rec, object, property))
        return FALSE;
    rec->DevPresent = 0;
    return TRUE;
}

// Gives the record a defined choice, a boolean state of 0, until the caller sets another.
PLX_EXPORT BOOLEAN PelorixInitPropStates(PELORIX_PROP_STATES* rec) {
    if (rec == nullptr)
        return FALSE;
    rec->Tag = PELORIX_PROP_STATES_BOOLEAN;
    rec->Unsigned = 0;
    return TRUE;
}

// Both parts are copied by plain assignment. The contents descriptor therefore still points to the
// same value buffer as the caller's, and that buffer must stay alive.
PLX_EXPORT BOOLEAN PelorixInitTimeValue(PELORIX_TIME_VALUE* rec, const PELORIX_TIME* time,
                                        const PELORIX_PROPERTY_CONTENTS* value) {
    if (rec == nullptr || time == nullptr || value == nullptr)
        return FALSE;
    rec->Time = *time;
    rec->Value = *value;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitSpecEventCalEntry(PELORIX_SPECIAL_EVENT* rec,
                                                const PELORIX_CALENDAR_ENTRY* entry,
                                                PELORIX_TIME_VALUE* entries, WORD count,
                                                BYTE priority) {
    // The calendar entry is set first because that step can fail; Entries, Count and Priority are
    // then left untouched.
    if (!PelorixCopySpecEventCalEntry(rec, entry))
        return FALSE;
    return set_entries(rec, entries, count, priority);
}

// Same order as the calendar-entry form, with a reference to a calendar object in place of an
// entry.
PLX_EXPORT BOOLEAN PelorixInitSpecEventCalRef(PELORIX_SPECIAL_EVENT* rec,
                                              const PELORIX_OBJECT_ID* calendar,
                                              PELORIX_TIME_VALUE* entries, WORD count,
                                              BYTE priority) {
    if (!PelorixCopySpecEventCalRef(rec, calendar))
        return FALSE;
    return set_entries(rec, entries, count, priority);
}

PLX_EXPORT BOOLEAN PelorixInitRecipProcess(PELORIX_RECIP_PROCESS* rec,
                                           const PELORIX_RECIPIENT* recipient, DWORD processID) {
    // The recipient step decides the outcome, so the ID is written only after it has succeeded.
    if (!PelorixCopyRecipProcessRecip(rec, recipient))
        return FALSE;
    rec->ID = processID;
    return TRUE;
}

// A NULL record counts as empty, so FALSE guarantees that there is a record to read.
PLX_EXPORT BOOLEAN PelorixIsSetpointRefEmpty(const PELORIX_SETPOINT_REF* rec) {
    return rec == nullptr || rec->Present == 0;
}

// Every day valid, no transition chosen yet.
PLX_EXPORT BOOLEAN PelorixInitDestination(PELORIX_DESTINATION* rec, const PELORIX_TIME* from,
                                          const PELORIX_TIME* to,
                                          const PELORIX_RECIPIENT* recipient, DWORD processID,
                                          BYTE confirmed) {
    if (rec == nullptr || from == nullptr || to == nullptr || recipient == nullptr)
        return FALSE;
    // This must precede the loop: it sets the count to 7, and PelorixSetBitStringBit refuses an
    // index at or above the count. Days 0 to 6 then set masks 0x80 down to 0x02, which makes the
    // first octet 0xFE.
    PelorixInitBitString(&rec->Days, kWeekDays);
    for (DWORD day = 0; day < kWeekDays; ++day)
        PelorixSetBitStringBit(&rec->Days, day, TRUE);
    // Three bits, all clear. The caller can set bits 0 to 2 with PelorixSetBitStringBit; index 3
    // would be refused.
    PelorixInitBitString(&rec->TransBits, kTransitions);
    rec->FromTime = *from;
    rec->ToTime = *to;
    rec->Recipient = *recipient;
    rec->ProcessID = processID;
    rec->ConfFlag = confirmed;
    return TRUE;
}

// An empty schedule is the setter called with no entries and a count of 0.
PLX_EXPORT BOOLEAN PelorixInitDailySchedule(PELORIX_DAILY_SCHEDULE* rec) {
    return PelorixSetDailyScheduleEntries(rec, nullptr, 0);
}

PLX_EXPORT BOOLEAN PelorixInitPropValue(PELORIX_PROPERTY_VALUE* rec, DWORD property,
                                        const PELORIX_PROPERTY_CONTENTS* value) {
    // Cloning the value can fail, so it comes before the identifier and the two defaults; a
    // failure returns without writing them here.
    if (!PelorixClonePropValueValue(rec, value))
        return FALSE;
    rec->PropID = property;
    // Index and priority are both optional, and -1 in each says that none was given.
    rec->Index = -1;
    rec->Priority = -1;
    return TRUE;
}

// Refers to the whole property: Index -1 selects no single array element.
PLX_EXPORT BOOLEAN PelorixInitPropReference(PELORIX_PROP_REFERENCE* rec, DWORD property) {
    if (rec == nullptr)
        return FALSE;
    rec->PropID = property;
    rec->Index = -1;
    return TRUE;
}

} // extern "C"
