/*
 * Holds the defaults of the single-type editors and the edits that do not fit the fixed-record
 * pattern. The SetDefault methods fill a new record through As and the two Unspecified helpers,
 * and are reached from CreateContents when no initial value is given. The any-primitive, string
 * and daily-schedule edits each work on a local copy and write to contents only after the dialog
 * is accepted.
 */
#include "TypeEditors.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ListEditor.h"
#include "ValueByteLayout.h"

namespace {

constexpr uint32_t kStringRoom = 1024;
constexpr BYTE kUnspecifiedField = 0xFF;
constexpr WORD kUnspecifiedYear = 0xFFFF;
constexpr BYTE kUnspecifiedDay = 0xFF;
constexpr int32_t kWholeProperty = -1;

// The fields do not share one marker: year and day of month use all bits set, month and day of
// week use 0.
void UnspecifiedDate(PELORIX_DATE& date) {
    date.Year = kUnspecifiedYear;
    date.Month = 0;
    date.DayOfMonth = kUnspecifiedDay;
    date.DayOfWeek = 0;
}

// Here all four fields take 0xFF, since 0 is a valid hour, minute, second and hundredth.
void UnspecifiedTime(PELORIX_TIME& time) {
    time.Hour = time.Minute = time.Second = time.Hundredths = kUnspecifiedField;
}

// Casts without any check, so the caller must pass a buffer of at least sizeof(Record) bytes that
// really holds a Record.
template <typename Record> Record& As(void* value) {
    return *static_cast<Record*>(value);
}

} // namespace

// Any-primitive: the dialog edits a whole value of its own choice of type.
PELORIX_DATA_TYPE CAnyPrimitiveEditor::GetDataType() const {
    return PELORIX_DT_ANY_PRIMITIVE;
}
uint32_t CAnyPrimitiveEditor::GetValueSize(const void*) const {
    return kStringRoom;
}
bool CAnyPrimitiveEditor::Edit(IValueDialogs& dialogs, CPropertyContents& contents) {
    // The dialog changes this copy, so cancelling leaves contents untouched.
    CPropertyContents copy;
    copy.CopyFrom(contents);
    ValueDialogRequest request(ValueDialog::AnyPrimitive);
    request.label = GetName();
    request.value = &copy;
    if (!dialogs.RunValueDialog(request))
        return false;
    // Takes over the type the dialog left in the copy, which is why GetDataType is not written
    // here as in the other editors.
    contents.CopyFrom(copy);
    return true;
}

PELORIX_DATA_TYPE CNullEditor::GetDataType() const {
    return PELORIX_DT_NULL;
}
uint32_t CNullEditor::GetValueSize(const void*) const {
    return 0;
}
// Changes only the type and the count. The buffer stays, so code that reads contents must test for
// the null type before it trusts the buffer.
bool CNullEditor::Edit(IValueDialogs&, CPropertyContents& contents) {
    contents.Type = PELORIX_DT_NULL;
    contents.ElementsNum = 1;
    return true;
}

// A character string is its text and the terminating zero.
PELORIX_DATA_TYPE CCharStringEditor::GetDataType() const {
    return PELORIX_DT_STRING;
}
uint32_t CCharStringEditor::GetValueSize(const void* value) const {
    if (value == nullptr)
        return kStringRoom;
    // Counts up to the first zero, so the value passed in must be terminated.
    return static_cast<uint32_t>(std::strlen(static_cast<const char*>(value)) + 1);
}
bool CCharStringEditor::Edit(IValueDialogs& dialogs, CPropertyContents& contents) {
    const bool hasText = contents.Type != PELORIX_DT_NULL && contents.Buffer != nullptr;
    // One byte more than the held text, but at least 1024: a buffer of 2000 bytes gets 2001, one
    // of 10 gets 1024. The added zero ends a text that came without a terminator.
    std::vector<char> text(std::max<size_t>(kStringRoom, contents.BufferSize + size_t{1}), '\0');
    if (hasText)
        std::memcpy(text.data(), contents.Buffer, contents.BufferSize);
    ValueDialogRequest request(ValueDialog::String);
    request.label = GetName();
    request.value = text.data();
    // Tells the dialog the full room, which can exceed kStringRoom for a long text.
    request.size = static_cast<uint32_t>(text.size());
    if (!dialogs.RunValueDialog(request))
        return false;
    // Makes sure there is a zero within the vector, so that the strlen in GetValueSize cannot run
    // past its end.
    text.back() = '\0';
    contents.Type = GetDataType();
    contents.ElementsNum = 1;
    // Stores only the text and its zero, not the whole room: "abc" takes 4 of the 1024 bytes.
    contents.Assign(GetValueSize(text.data()), text.data());
    return true;
}

void CDateEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE>(value));
}

void CTimeEditor::SetDefault(void* value) const {
    UnspecifiedTime(As<PELORIX_TIME>(value));
}

void CDateTimeEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE_TIME>(value).Date);
    UnspecifiedTime(As<PELORIX_DATE_TIME>(value).Time);
}

void CObjPropRefEditor::SetDefault(void* value) const {
    // Sets this one field; the object and the property are left for the dialog to fill.
    As<PELORIX_OBJ_PROP_REFERENCE>(value).Index = kWholeProperty;
}

void CDateRangeEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE_RANGE>(value).StartDate);
    UnspecifiedDate(As<PELORIX_DATE_RANGE>(value).EndDate);
}

void CCalendarEntryEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_CALENDAR_ENTRY>(value).Date);
}

void CTimeValueEditor::SetDefault(void* value) const {
    UnspecifiedTime(As<PELORIX_TIME_VALUE>(value).Time);
}

void CSpecialEventEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_SPECIAL_EVENT>(value).CalEntry.Date);
}

void CSetpointRefEditor::SetDefault(void* value) const {
    // The index sits one level down, in the reference the setpoint record holds.
    As<PELORIX_SETPOINT_REF>(value).Property.Index = kWholeProperty;
}

void CDestinationEditor::SetDefault(void* value) const {
    auto& destination = As<PELORIX_DESTINATION>(value);
    UnspecifiedTime(destination.FromTime);
    UnspecifiedTime(destination.ToTime);
    // A recipient's device can only be a device object, so the type is set ahead of the instance.
    destination.Recipient.Device.Type = PLX_OBJ_DEVICE;
}

// A daily schedule is edited as its list of time-values, in place.
PELORIX_DATA_TYPE CDailyScheduleEditor::GetDataType() const {
    return PELORIX_DT_DAILY_SCHEDULE;
}
uint32_t CDailyScheduleEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DAILY_SCHEDULE);
}
bool CDailyScheduleEditor::Edit(IValueDialogs& dialogs, CPropertyContents& contents) {
    PELORIX_DAILY_SCHEDULE schedule{};
    // A buffer shorter than the record is not copied in part, as EditWithDialog would do; the edit
    // then starts from an empty schedule, so Entries and Count always come from the same record.
    if (contents.Type != PELORIX_DT_NULL && contents.Buffer != nullptr &&
        contents.BufferSize >= sizeof schedule)
        std::memcpy(&schedule, contents.Buffer, sizeof schedule);
    CPropertyContents storage;
    if (!EditTimeValueList(dialogs, schedule.Entries, schedule.Count, storage))
        return false;
    contents.Type = GetDataType();
    contents.ElementsNum = 1;
    // Writes the record back whole, after the list editor has worked on its entries and count.
    contents.Assign(sizeof schedule, &schedule);
    return true;
}

void CDevObjPropRefEditor::SetDefault(void* value) const {
    As<PELORIX_DEV_OBJ_PROP_REFERENCE>(value).Index = kWholeProperty;
}
