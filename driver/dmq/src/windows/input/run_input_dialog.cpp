/*
 * Opens the input dialog that a request names and lets it edit the request's value. RunInputDialog
 * looks the kind up in kDialogs and calls that row's runner, which checks the untyped value, casts
 * it, builds the dialog on the stack and runs it modally. The result is true only when the user
 * confirmed; a cancel, a kind without a row and a value that can't be used all give false. Object
 * references are edited in a local copy that is written back on confirmation.
 */
#include <iterator>

#include "FieldsDlg.h"
#include "ValueDialogs.h"

using dmq::input::NarrowReference;
using dmq::input::WidenReference;

namespace {

using Errors = plxprompt::MessageBox;

// The request's value as a Record, or null when it holds less.
template <typename Record> Record* Value(ValueDialogRequest& request) {
    // A larger buffer is accepted and only its first sizeof(Record) bytes are used: for a 4-byte
    // DWORD, size 8 passes and size 2 gives null.
    if (request.value == nullptr || request.size < sizeof(Record))
        return nullptr;
    return static_cast<Record*>(request.value);
}

// exec blocks until the dialog closes, so the dialog and the records it refers to can be locals of
// the runner.
bool Confirmed(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// What a dialog takes beside its label and value: nothing, the property
// whose names it lists, or the request's parts to keep what the value
// points to.
enum class Takes { Nothing, Names, Parts };

// Only the size is checked against Record, so each table row must pair its kind with the type the
// request really holds. if constexpr compiles just the chosen branch, so a Dialog needs only the
// one matching constructor.
template <typename Dialog, typename Record, Takes takes = Takes::Nothing>
bool Run(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    Record* value = Value<Record>(request);
    if (value == nullptr)
        return false;
    if constexpr (takes == Takes::Names) {
        Dialog dialog(request.label, *value, request.property, errors, parent);
        return Confirmed(dialog);
    } else if constexpr (takes == Takes::Parts) {
        Dialog dialog(request.label, *value, request.parts, errors, parent);
        return Confirmed(dialog);
    } else {
        Dialog dialog(request.label, *value, errors, parent);
        return Confirmed(dialog);
    }
}

// The value is a character buffer of varying length, so its size goes to the dialog instead of
// being compared with a record's. Size 0 is refused, as not even a terminator would fit.
bool RunString(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    if (request.value == nullptr || request.size == 0)
        return false;
    CInputStringDlg dialog(request.label, static_cast<char*>(request.value), request.size, errors,
                           parent);
    return Confirmed(dialog);
}

bool RunAnyPrimitive(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    if (request.value == nullptr)
        return false;
    CInputAnyPrimitiveDlg dialog(request.label, *static_cast<CPropertyContents*>(request.value),
                                 errors, parent);
    return Confirmed(dialog);
}

// Shared by the eight Ep kinds, which edit the same record type; request.dialog tells the dialog
// which of them was asked for.
bool RunEventType(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    auto* value = Value<PELORIX_EVENT_PARAMETER2>(request);
    if (value == nullptr)
        return false;
    CInputEpDlg dialog(request.dialog, request.label, *value, request.parts, errors, parent);
    return Confirmed(dialog);
}

// The date editor hands a date, the time editor a time, the date-time
// editor both; the fields not shown keep a scratch record.
bool RunDateTime(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    // Both pointers start in scratch, so the dialog gets two valid records even when the request
    // holds one. It must outlive the dialog.
    PELORIX_DATE_TIME scratch{};
    PELORIX_DATE* date = &scratch.Date;
    PELORIX_TIME* time = &scratch.Time;
    if (request.dateShown && request.timeShown) {
        auto* both = Value<PELORIX_DATE_TIME>(request);
        if (both == nullptr)
            return false;
        date = &both->Date;
        time = &both->Time;
    } else if (request.dateShown) {
        // The value is a bare PELORIX_DATE here, so its size is checked against that alone; time
        // still points into scratch, which is dropped on return.
        date = Value<PELORIX_DATE>(request);
    } else {
        // Also taken when neither flag is set.
        time = Value<PELORIX_TIME>(request);
    }
    if (date == nullptr || time == nullptr)
        return false;
    CInputDateTimeDlg dialog(request.label, *date, *time, request.dateShown, request.timeShown,
                             errors, parent);
    return Confirmed(dialog);
}

// The dialog edits only the full record type, so WidenReference first makes one from the request.
// The edits stay in that local copy until NarrowReference, and a cancel returns before anything is
// written back.
bool RunObjectReference(QWidget* parent, ValueDialogRequest& request, Errors& errors) {
    std::optional<PELORIX_DEV_OBJ_PROP_REFERENCE> reference = WidenReference(request);
    if (!reference)
        return false;
    CInputObjectRefDlg dialog(request.label, *reference, request.deviceShown, request.propertyShown,
                              errors, parent);
    if (!Confirmed(dialog))
        return false;
    NarrowReference(*reference, request);
    return true;
}

using Runner = bool (*)(QWidget*, ValueDialogRequest&, Errors&);

struct DialogRow {
    ValueDialog dialog;
    Runner run;
};

// Each input dialog and how the request's value reaches it.
constexpr DialogRow kDialogs[] = {
    {ValueDialog::String, RunString},
    {ValueDialog::Unsigned, Run<CInputUnsignedDlg, DWORD>},
    {ValueDialog::Signed, Run<CInputSignedDlg, int32_t>},
    {ValueDialog::Boolean, Run<CInputBooleanDlg, BYTE>},
    {ValueDialog::Real, Run<CInputRealDlg, double>},
    {ValueDialog::ClientCov, Run<CInputClientCovDlg, PELORIX_CLIENT_COV>},
    {ValueDialog::Enumerated, Run<CInputEnumeratedDlg, DWORD, Takes::Names>},
    {ValueDialog::ObjectReference, RunObjectReference},
    {ValueDialog::Address, Run<CInputAddressDlg, PELORIX_ADDRESS>},
    {ValueDialog::DateTime, RunDateTime},
    {ValueDialog::BitString, Run<CInputBitStringDlg, PELORIX_BIT_STRING, Takes::Names>},
    {ValueDialog::WeekNDay, Run<CInputWeekNDayDlg, PELORIX_WEEK_N_DAY>},
    {ValueDialog::DateRange, Run<CInputDateRangeDlg, PELORIX_DATE_RANGE>},
    {ValueDialog::AnyPrimitive, RunAnyPrimitive},
    {ValueDialog::CalendarEntry, Run<CInputCalendarEntryDlg, PELORIX_CALENDAR_ENTRY>},
    {ValueDialog::TimeValue, Run<CInputTimeValueDlg, PELORIX_TIME_VALUE, Takes::Parts>},
    {ValueDialog::SpecialEvent, Run<CInputSpecialEventDlg, PELORIX_SPECIAL_EVENT, Takes::Parts>},
    {ValueDialog::Recipient, Run<CInputRecipientDlg, PELORIX_RECIPIENT>},
    {ValueDialog::Destination, Run<CInputDestinationDlg, PELORIX_DESTINATION>},
    {ValueDialog::SetpointReference, Run<CInputSetpointRefDlg, PELORIX_SETPOINT_REF>},
    {ValueDialog::Scale, Run<CInputScaleDlg, PELORIX_SCALE>},
    {ValueDialog::Prescale, Run<CInputPrescaleDlg, PELORIX_PRESCALE>},
    {ValueDialog::PropertyState, Run<CInputPropertyStateDlg, PELORIX_PROP_STATES>},
    {ValueDialog::EventParameter,
     Run<CInputEventParameterDlg, PELORIX_EVENT_PARAMETER2, Takes::Parts>},
    {ValueDialog::EpChangeOfBitString, RunEventType},
    {ValueDialog::EpChangeOfState, RunEventType},
    {ValueDialog::EpChangeOfValue, RunEventType},
    {ValueDialog::EpCommandFailure, RunEventType},
    {ValueDialog::EpFloatingLimit, RunEventType},
    {ValueDialog::EpOutOfRange, RunEventType},
    {ValueDialog::EpBufferReady, RunEventType},
    {ValueDialog::EpUnsignedRange, RunEventType},
};
// Adding or removing a row means changing this count as well.
static_assert(std::size(kDialogs) == 32);

} // namespace

// The first row with the requested kind wins, and its runner's result is passed on as it is.
bool RunInputDialog(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors) {
    for (const DialogRow& row : kDialogs)
        if (row.dialog == request.dialog)
            return row.run(parent, request, errors);
    return false;
}
