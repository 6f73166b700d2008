// The editors of the single data types. Most edit one record of a fixed
// size through their input dialog; the null, any-primitive, string and
// daily-schedule editors have their own ways.
#pragma once

#include <utility>

#include "ValueEditor.h"

// Fields an input dialog shows (date-time and reference dialogs).
enum : unsigned {
    // Each field has its own bit so that a dialog can take several at once: kShowsDate |
    // kShowsTime is 3, kShowsDevice | kShowsProperty is 12.
    kShowsDate = 1,
    kShowsTime = 2,
    kShowsDevice = 4,
    kShowsProperty = 8,
};

// An editor of values of Type, each one Record, entered in Dialog.
template <PELORIX_DATA_TYPE Type, typename Record, ValueDialog Dialog, unsigned Shown = 0>
class CDialogEditor : public CValueEditor {
public:
    // Ties the editor to its row in the factory table; EditWithDialog also stamps this type on the
    // contents once a dialog is accepted.
    PELORIX_DATA_TYPE GetDataType() const override { return Type; }
    // The argument is ignored, so the size can be asked for with null before any value exists, as
    // EditWithDialog does.
    uint32_t GetValueSize(const void*) const override { return sizeof(Record); }
    // Unpacks Shown into the four flags of the request and leaves label, property, value and size
    // to EditWithDialog. With Shown at 12 the device and property fields are shown and date and
    // time are not; with the default 0 all four flags are false.
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override {
        ValueDialogRequest request(Dialog);
        request.dateShown = (Shown & kShowsDate) != 0;
        request.timeShown = (Shown & kShowsTime) != 0;
        request.deviceShown = (Shown & kShowsDevice) != 0;
        request.propertyShown = (Shown & kShowsProperty) != 0;
        return EditWithDialog(dialogs, contents, std::move(request));
    }
};

// Any-primitive values: the dialog picks the primitive type and its value.
class CAnyPrimitiveEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // A fixed room of 1024 bytes, not the length of the value passed in.
    uint32_t GetValueSize(const void* value) const override;
    // Gives the dialog a copy of the whole contents instead of the bytes of one record, so the
    // type can change along with the value.
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override;
};

// Null: nothing to enter.
class CNullEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    // Runs no dialog and returns true, so the caller sees a finished edit and not a cancelled one.
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override;
};

// Character strings: the text and its terminating zero.
class CCharStringEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // Null asks for the room of a new text, 1024 bytes; otherwise the text is measured, so "abc"
    // gives 4.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override;
};

// Daily schedules: edited as their list of time-values.
class CDailyScheduleEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // The size of the schedule record itself, the same for any number of time-values.
    uint32_t GetValueSize(const void* value) const override;
    // Works on a local record, so a cancelled list edit leaves contents as it was.
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override;
};

// Record has to match how the value lies in the contents buffer, because EditWithDialog copies
// bytes without converting them. Here that is a single byte.
class CBooleanEditor final : public CDialogEditor<PELORIX_DT_BOOLEAN, BYTE, ValueDialog::Boolean> {
};

class CUnsignedEditor final
    : public CDialogEditor<PELORIX_DT_UNSIGNED, DWORD, ValueDialog::Unsigned> {};

class CSignedEditor final : public CDialogEditor<PELORIX_DT_SIGNED, int32_t, ValueDialog::Signed> {
};

// The record is a double, so a real value takes 8 bytes, not the 4 of a float.
class CRealEditor final : public CDialogEditor<PELORIX_DT_REAL, double, ValueDialog::Real> {};

class CBitStringEditor final
    : public CDialogEditor<PELORIX_DT_BIT_STRING, PELORIX_BIT_STRING, ValueDialog::BitString> {};

// Has the same DWORD record as the unsigned editor; the data type and the dialog set the two
// apart.
class CEnumeratedEditor final
    : public CDialogEditor<PELORIX_DT_ENUMERATED, DWORD, ValueDialog::Enumerated> {};

// Dates, times and date-times share one dialog, and Shown alone tells it which fields to offer: 1
// here, 2 for a time, 3 for both.
class CDateEditor final
    : public CDialogEditor<PELORIX_DT_DATE, PELORIX_DATE, ValueDialog::DateTime, kShowsDate> {
protected:
    // Called by CreateContents when there is no initial value; marks the date as unspecified
    // instead of leaving it to look like a real one.
    void SetDefault(void* value) const override;
};

class CTimeEditor final
    : public CDialogEditor<PELORIX_DT_TIME, PELORIX_TIME, ValueDialog::DateTime, kShowsTime> {
protected:
    void SetDefault(void* value) const override;
};

// The four reference editors share the ObjectReference dialog. Shown is 0 here, so it offers
// neither a device nor a property; the others pass 8, 12 and 4.
class CObjectIdEditor final
    : public CDialogEditor<PELORIX_DT_OBJECT_ID, PELORIX_OBJECT_ID, ValueDialog::ObjectReference> {
};

class CDateTimeEditor final : public CDialogEditor<PELORIX_DT_DATE_TIME, PELORIX_DATE_TIME,
                                                   ValueDialog::DateTime, kShowsDate | kShowsTime> {
protected:
    void SetDefault(void* value) const override;
};

class CObjPropRefEditor final
    : public CDialogEditor<PELORIX_DT_OBJ_PROP_REFERENCE, PELORIX_OBJ_PROP_REFERENCE,
                           ValueDialog::ObjectReference, kShowsProperty> {
protected:
    // Sets Index to -1, because 0 would be an index of its own and not stand for the whole
    // property.
    void SetDefault(void* value) const override;
};

// Has a dialog of its own, so no Shown bits are needed to choose fields.
class CDateRangeEditor final
    : public CDialogEditor<PELORIX_DT_DATE_RANGE, PELORIX_DATE_RANGE, ValueDialog::DateRange> {
protected:
    // Both ends of the range start out unspecified.
    void SetDefault(void* value) const override;
};

class CCalendarEntryEditor final
    : public CDialogEditor<PELORIX_DT_CALENDAR_ENTRY, PELORIX_CALENDAR_ENTRY,
                           ValueDialog::CalendarEntry> {
protected:
    // Touches the Date member only; the other members of the entry are left as CreateContents made
    // them.
    void SetDefault(void* value) const override;
};

class CTimeValueEditor final
    : public CDialogEditor<PELORIX_DT_TIME_VALUE, PELORIX_TIME_VALUE, ValueDialog::TimeValue> {
protected:
    void SetDefault(void* value) const override;
};

class CSpecialEventEditor final
    : public CDialogEditor<PELORIX_DT_SPECIAL_EVENT, PELORIX_SPECIAL_EVENT,
                           ValueDialog::SpecialEvent> {
protected:
    // Reaches only the date inside the event's calendar entry.
    void SetDefault(void* value) const override;
};

class CRecipientEditor final
    : public CDialogEditor<PELORIX_DT_RECIPIENT, PELORIX_RECIPIENT, ValueDialog::Recipient> {};

class CSetpointRefEditor final : public CDialogEditor<PELORIX_DT_SETPOINT_REF, PELORIX_SETPOINT_REF,
                                                      ValueDialog::SetpointReference> {
protected:
    void SetDefault(void* value) const override;
};

class CDestinationEditor final
    : public CDialogEditor<PELORIX_DT_DESTINATION, PELORIX_DESTINATION, ValueDialog::Destination> {
protected:
    // Sets both times to unspecified and gives the recipient's device reference the device object
    // type.
    void SetDefault(void* value) const override;
};

// Shown is 12, which adds the device to what the object-property reference editor shows.
class CDevObjPropRefEditor final
    : public CDialogEditor<PELORIX_DT_DEV_OBJ_PROP_REFERENCE, PELORIX_DEV_OBJ_PROP_REFERENCE,
                           ValueDialog::ObjectReference, kShowsDevice | kShowsProperty> {
protected:
    void SetDefault(void* value) const override;
};

class CClientCovEditor final
    : public CDialogEditor<PELORIX_DT_CLIENT_COV, PELORIX_CLIENT_COV, ValueDialog::ClientCov> {};

class CEventParameterEditor final
    : public CDialogEditor<PELORIX_DT_EVENT_PARAMETER2, PELORIX_EVENT_PARAMETER2,
                           ValueDialog::EventParameter> {};

// Shown is 4: a device but no property. Without a SetDefault of its own it uses the empty one of
// CValueEditor.
class CDevObjRefEditor final
    : public CDialogEditor<PELORIX_DT_DEV_OBJ_REFERENCE, PELORIX_DEV_OBJ_REFERENCE,
                           ValueDialog::ObjectReference, kShowsDevice> {};

class CPrescaleEditor final
    : public CDialogEditor<PELORIX_DT_PRESCALE, PELORIX_PRESCALE, ValueDialog::Prescale> {};

class CScaleEditor final
    : public CDialogEditor<PELORIX_DT_SCALE, PELORIX_SCALE, ValueDialog::Scale> {};

class CPropertyStateEditor final : public CDialogEditor<PELORIX_DT_PROP_STATES, PELORIX_PROP_STATES,
                                                        ValueDialog::PropertyState> {};
