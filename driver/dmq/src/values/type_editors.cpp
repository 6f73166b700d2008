/*
 * Provides one editor for each value type, which tells the type, the size of one value, how to
 * edit it and, where zeros would mislead, its default. Most Edit methods just choose a dialog and
 * its options and leave the rest to EditWithDialog. Any-primitive, null, character string and
 * daily schedule do the work themselves, since their type, size or contents do not fit one fixed
 * record. Those that show a dialog or list change the caller's contents only after it has been
 * accepted.
 */
#include "TypeEditors.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ListEditor.h"
#include "value_layout.h"

namespace {

// Serves both as the size reported when there is no text to measure and as the smallest buffer
// given to the string dialog.
constexpr uint32_t kStringRoom = 1024;
constexpr BYTE kUnspecifiedField = 0xFF;
constexpr WORD kUnspecifiedYear = 0xFFFF;
constexpr BYTE kUnspecifiedDay = 0xFF;
// Zero cannot stand for the whole property, because in BACnet array index 0 means the length of
// the array.
constexpr int32_t kWholeProperty = -1;

// For dialogs that need no options beyond their kind.
ValueDialogRequest Dialog(ValueDialog dialog) {
    return ValueDialogRequest(dialog);
}

// One dialog serves three editors: the date editor shows only the date, the time editor only the
// time, the date-time editor both.
ValueDialogRequest DateTimeDialog(bool date, bool time) {
    ValueDialogRequest request(ValueDialog::DateTime);
    request.dateShown = date;
    request.timeShown = time;
    return request;
}

// The flags make four editors out of one dialog: neither for an object id, property alone for a
// property of an object, device alone for an object in a device, and both for a property of an
// object in a device.
ValueDialogRequest ReferenceDialog(bool device, bool property) {
    ValueDialogRequest request(ValueDialog::ObjectReference);
    request.deviceShown = device;
    request.propertyShown = property;
    return request;
}

// Month and day of week are marked with 0, unlike the year and the day of the month, so filling
// the record with one byte value would not do.
void UnspecifiedDate(PELORIX_DATE& date) {
    date.Year = kUnspecifiedYear;
    date.Month = 0;
    date.DayOfMonth = kUnspecifiedDay;
    date.DayOfWeek = 0;
}

void UnspecifiedTime(PELORIX_TIME& time) {
    time.Hour = time.Minute = time.Second = time.Hundredths = kUnspecifiedField;
}

// The cast is unchecked: value must point to a whole Record, of the size that the same editor's
// GetValueSize gives.
template <typename Record> Record& As(void* value) {
    return *static_cast<Record*>(value);
}

} // namespace

// Any-primitive: the dialog edits a whole value of its own choice of type.
PELORIX_DATA_TYPE CAnyPrimitiveEditor::GetDataType() const {
    return PELORIX_DT_ANY_PRIMITIVE;
}
// The type is chosen in the dialog, so no exact size is known here and the room for a string is
// given.
uint32_t CAnyPrimitiveEditor::GetValueSize(const void*) const {
    return kStringRoom;
}
bool CAnyPrimitiveEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    // The dialog works on a copy, so cancelling leaves contents as it was.
    CPropertyContents copy;
    copy.CopyFrom(contents);
    ValueDialogRequest request(ValueDialog::AnyPrimitive);
    request.label = GetName();
    // Here the dialog gets the whole CPropertyContents, not the raw bytes that the string editor
    // passes, because it may change the type too.
    request.value = &copy;
    if (!ValueDialogs().RunValueDialog(parent, request))
        return false;
    // Takes over type, count and data together, so contents may come back with another type than
    // it had.
    contents.CopyFrom(copy);
    return true;
}

PELORIX_DATA_TYPE CNullEditor::GetDataType() const {
    return PELORIX_DT_NULL;
}
uint32_t CNullEditor::GetValueSize(const void*) const {
    return 0;
}
// There is nothing to choose, so no dialog appears and the edit always succeeds. The count is 1
// although the value has no bytes.
bool CNullEditor::Edit(QWidget*, CPropertyContents& contents) {
    contents.Type = PELORIX_DT_NULL;
    contents.ElementsNum = 1;
    return true;
}

PELORIX_DATA_TYPE CBooleanEditor::GetDataType() const {
    return PELORIX_DT_BOOLEAN;
}
// A boolean takes one byte, unlike the enumerated type with its DWORD.
uint32_t CBooleanEditor::GetValueSize(const void*) const {
    return sizeof(BYTE);
}
bool CBooleanEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Boolean));
}

PELORIX_DATA_TYPE CUnsignedEditor::GetDataType() const {
    return PELORIX_DT_UNSIGNED;
}
// Unsigned values are held in 32 bits, whatever their magnitude.
uint32_t CUnsignedEditor::GetValueSize(const void*) const {
    return sizeof(DWORD);
}
bool CUnsignedEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Unsigned));
}

PELORIX_DATA_TYPE CSignedEditor::GetDataType() const {
    return PELORIX_DT_SIGNED;
}
// The same width as an unsigned value, so only the type tells the two apart.
uint32_t CSignedEditor::GetValueSize(const void*) const {
    return sizeof(int32_t);
}
bool CSignedEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Signed));
}

PELORIX_DATA_TYPE CRealEditor::GetDataType() const {
    return PELORIX_DT_REAL;
}
// A real is held as a double, although BACnet's Real is a four-byte float; code that reads the
// buffer must use eight bytes.
uint32_t CRealEditor::GetValueSize(const void*) const {
    return sizeof(double);
}
bool CRealEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Real));
}

// A character string is its text and the terminating zero.
PELORIX_DATA_TYPE CCharStringEditor::GetDataType() const {
    return PELORIX_DT_STRING;
}
// The only size here that depends on the value: "abc" gives 4. The text must end with a zero,
// since strlen looks for it.
uint32_t CCharStringEditor::GetValueSize(const void* value) const {
    if (value == nullptr)
        return kStringRoom;
    return static_cast<uint32_t>(std::strlen(static_cast<const char*>(value)) + 1);
}
bool CCharStringEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    // A null value or a missing buffer starts the dialog with empty text.
    const bool hasText = contents.Type != PELORIX_DT_NULL && contents.Buffer != nullptr;
    // At least one byte larger than the old contents, so a zero follows the text even if the old
    // buffer had none: 10 bytes give a buffer of 1024, 2000 bytes one of 2001. The addition is
    // done in size_t so that it does not wrap in 32 bits.
    std::vector<char> text(std::max<size_t>(kStringRoom, contents.BufferSize + size_t{1}), '\0');
    if (hasText)
        std::memcpy(text.data(), contents.Buffer, contents.BufferSize);
    ValueDialogRequest request(ValueDialog::String);
    request.label = GetName();
    // The dialog writes into text, not into contents, which keeps the old value intact on cancel.
    request.value = text.data();
    request.size = static_cast<uint32_t>(text.size());
    if (!ValueDialogs().RunValueDialog(parent, request))
        return false;
    // Ends the text even if the dialog filled the whole buffer; the strlen in GetValueSize relies
    // on it.
    text.back() = '\0';
    contents.Type = GetDataType();
    contents.ElementsNum = 1;
    // Stores the text and its zero, not the unused rest of the buffer.
    contents.Assign(GetValueSize(text.data()), text.data());
    return true;
}

PELORIX_DATA_TYPE CBitStringEditor::GetDataType() const {
    return PELORIX_DT_BIT_STRING;
}
// The size of the whole record, regardless of how many bits are in use.
uint32_t CBitStringEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_BIT_STRING);
}
bool CBitStringEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::BitString));
}

PELORIX_DATA_TYPE CEnumeratedEditor::GetDataType() const {
    return PELORIX_DT_ENUMERATED;
}
// The number is stored, not its text, so the size is the same for every enumeration.
uint32_t CEnumeratedEditor::GetValueSize(const void*) const {
    return sizeof(DWORD);
}
bool CEnumeratedEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Enumerated));
}

PELORIX_DATA_TYPE CDateEditor::GetDataType() const {
    return PELORIX_DT_DATE;
}
uint32_t CDateEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DATE);
}
bool CDateEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, DateTimeDialog(true, false));
}
// A zeroed record would carry year 0 and day 0 instead of the marks for unspecified.
void CDateEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE>(value));
}

PELORIX_DATA_TYPE CTimeEditor::GetDataType() const {
    return PELORIX_DT_TIME;
}
uint32_t CTimeEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_TIME);
}
bool CTimeEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, DateTimeDialog(false, true));
}
// Zeros would mean midnight, a real time, so each field gets the unspecified mark.
void CTimeEditor::SetDefault(void* value) const {
    UnspecifiedTime(As<PELORIX_TIME>(value));
}

PELORIX_DATA_TYPE CObjectIdEditor::GetDataType() const {
    return PELORIX_DT_OBJECT_ID;
}
uint32_t CObjectIdEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_OBJECT_ID);
}
// Only type and instance are asked for, so the dialog hides device and property.
bool CObjectIdEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, ReferenceDialog(false, false));
}

PELORIX_DATA_TYPE CDateTimeEditor::GetDataType() const {
    return PELORIX_DT_DATE_TIME;
}
uint32_t CDateTimeEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DATE_TIME);
}
bool CDateTimeEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, DateTimeDialog(true, true));
}
// Both halves must be marked; with the date alone the time would read as midnight.
void CDateTimeEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE_TIME>(value).Date);
    UnspecifiedTime(As<PELORIX_DATE_TIME>(value).Time);
}

PELORIX_DATA_TYPE CObjPropRefEditor::GetDataType() const {
    return PELORIX_DT_OBJ_PROP_REFERENCE;
}
uint32_t CObjPropRefEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_OBJ_PROP_REFERENCE);
}
bool CObjPropRefEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, ReferenceDialog(false, true));
}
// Sets only the index; the object and property stay as the caller prepared them.
void CObjPropRefEditor::SetDefault(void* value) const {
    As<PELORIX_OBJ_PROP_REFERENCE>(value).Index = kWholeProperty;
}

PELORIX_DATA_TYPE CDateRangeEditor::GetDataType() const {
    return PELORIX_DT_DATE_RANGE;
}
uint32_t CDateRangeEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DATE_RANGE);
}
bool CDateRangeEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::DateRange));
}
// Start and end are marked separately, so neither side of the range limits it to a date of zeros.
void CDateRangeEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_DATE_RANGE>(value).StartDate);
    UnspecifiedDate(As<PELORIX_DATE_RANGE>(value).EndDate);
}

PELORIX_DATA_TYPE CCalendarEntryEditor::GetDataType() const {
    return PELORIX_DT_CALENDAR_ENTRY;
}
uint32_t CCalendarEntryEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_CALENDAR_ENTRY);
}
bool CCalendarEntryEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::CalendarEntry));
}
// Touches only the date of the entry; its other members keep what the caller put there.
void CCalendarEntryEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_CALENDAR_ENTRY>(value).Date);
}

PELORIX_DATA_TYPE CTimeValueEditor::GetDataType() const {
    return PELORIX_DT_TIME_VALUE;
}
uint32_t CTimeValueEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_TIME_VALUE);
}
bool CTimeValueEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::TimeValue));
}
// Only the time is marked; the value that belongs to it is left alone.
void CTimeValueEditor::SetDefault(void* value) const {
    UnspecifiedTime(As<PELORIX_TIME_VALUE>(value).Time);
}

PELORIX_DATA_TYPE CSpecialEventEditor::GetDataType() const {
    return PELORIX_DT_SPECIAL_EVENT;
}
uint32_t CSpecialEventEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_SPECIAL_EVENT);
}
bool CSpecialEventEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::SpecialEvent));
}
// Reaches the date inside the calendar entry; the rest of the event is left unchanged.
void CSpecialEventEditor::SetDefault(void* value) const {
    UnspecifiedDate(As<PELORIX_SPECIAL_EVENT>(value).CalEntry.Date);
}

PELORIX_DATA_TYPE CRecipientEditor::GetDataType() const {
    return PELORIX_DT_RECIPIENT;
}
uint32_t CRecipientEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_RECIPIENT);
}
bool CRecipientEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Recipient));
}

PELORIX_DATA_TYPE CSetpointRefEditor::GetDataType() const {
    return PELORIX_DT_SETPOINT_REF;
}
uint32_t CSetpointRefEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_SETPOINT_REF);
}
bool CSetpointRefEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::SetpointReference));
}
// The index lies one level down, in the property reference inside the setpoint reference.
void CSetpointRefEditor::SetDefault(void* value) const {
    As<PELORIX_SETPOINT_REF>(value).Property.Index = kWholeProperty;
}

PELORIX_DATA_TYPE CDestinationEditor::GetDataType() const {
    return PELORIX_DT_DESTINATION;
}
uint32_t CDestinationEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DESTINATION);
}
bool CDestinationEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Destination));
}
// Prepares the record for a recipient that is a device. The object type has to be set because type
// 0 is analog-input, so a zeroed id would not name a device.
void CDestinationEditor::SetDefault(void* value) const {
    auto& destination = As<PELORIX_DESTINATION>(value);
    UnspecifiedTime(destination.FromTime);
    UnspecifiedTime(destination.ToTime);
    destination.Recipient.Device.Type = dmq::kDeviceObjectType;
}

// A daily schedule is edited as its list of time-values, in place.
PELORIX_DATA_TYPE CDailyScheduleEditor::GetDataType() const {
    return PELORIX_DT_DAILY_SCHEDULE;
}
// Counts only the record with its pointer and count; the time-values themselves lie outside it.
uint32_t CDailyScheduleEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DAILY_SCHEDULE);
}
bool CDailyScheduleEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    PELORIX_DAILY_SCHEDULE schedule{};
    // A buffer shorter than the record is not read, and editing then starts with an empty
    // schedule.
    if (contents.Type != PELORIX_DT_NULL && contents.Buffer != nullptr &&
        contents.BufferSize >= sizeof schedule)
        std::memcpy(&schedule, contents.Buffer, sizeof schedule);
    // Declared outside the call so that it is still alive when Assign reads the schedule below.
    CPropertyContents storage;
    // The list editor works on the local schedule, so a cancel returns before contents is touched.
    if (!EditTimeValueList(parent, schedule.Entries, schedule.Count, storage))
        return false;
    contents.Type = GetDataType();
    contents.ElementsNum = 1;
    // The size is that of the record alone, matching GetValueSize, however many entries the list
    // has.
    contents.Assign(sizeof schedule, &schedule);
    return true;
}

PELORIX_DATA_TYPE CDevObjPropRefEditor::GetDataType() const {
    return PELORIX_DT_DEV_OBJ_PROP_REFERENCE;
}
uint32_t CDevObjPropRefEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DEV_OBJ_PROP_REFERENCE);
}
bool CDevObjPropRefEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, ReferenceDialog(true, true));
}
// As with a reference without a device, the index must not stay 0, or it would ask for the array
// length.
void CDevObjPropRefEditor::SetDefault(void* value) const {
    As<PELORIX_DEV_OBJ_PROP_REFERENCE>(value).Index = kWholeProperty;
}

PELORIX_DATA_TYPE CClientCovEditor::GetDataType() const {
    return PELORIX_DT_CLIENT_COV;
}
uint32_t CClientCovEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_CLIENT_COV);
}
bool CClientCovEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::ClientCov));
}

// Type and size must both belong to the same form of the record, the one ending in 2; change them
// only together.
PELORIX_DATA_TYPE CEventParameterEditor::GetDataType() const {
    return PELORIX_DT_EVENT_PARAMETER2;
}
uint32_t CEventParameterEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_EVENT_PARAMETER2);
}
bool CEventParameterEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::EventParameter));
}

PELORIX_DATA_TYPE CDevObjRefEditor::GetDataType() const {
    return PELORIX_DT_DEV_OBJ_REFERENCE;
}
uint32_t CDevObjRefEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_DEV_OBJ_REFERENCE);
}
// Shows the device but hides the property, since this reference ends at the object and has no
// index to set to a default.
bool CDevObjRefEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, ReferenceDialog(true, false));
}

PELORIX_DATA_TYPE CPrescaleEditor::GetDataType() const {
    return PELORIX_DT_PRESCALE;
}
uint32_t CPrescaleEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_PRESCALE);
}
bool CPrescaleEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Prescale));
}

PELORIX_DATA_TYPE CScaleEditor::GetDataType() const {
    return PELORIX_DT_SCALE;
}
uint32_t CScaleEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_SCALE);
}
bool CScaleEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::Scale));
}

// The type number comes from the driver's own constant, not from the PELORIX_DT names that the
// other editors use.
PELORIX_DATA_TYPE CPropertyStateEditor::GetDataType() const {
    return dmq::kPropertyStateType;
}
uint32_t CPropertyStateEditor::GetValueSize(const void*) const {
    return sizeof(PELORIX_PROP_STATES);
}
bool CPropertyStateEditor::Edit(QWidget* parent, CPropertyContents& contents) {
    return EditWithDialog(parent, contents, Dialog(ValueDialog::PropertyState));
}
