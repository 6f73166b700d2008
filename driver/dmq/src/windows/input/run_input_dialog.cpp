#include "FieldsDlg.h"
#include "ValueDialogs.h"

namespace {

// The request's value as a Record, or null when it holds less.
template <typename Record> Record* Value(ValueDialogRequest& request) {
    if (request.value == nullptr || request.size < sizeof(Record))
        return nullptr;
    return static_cast<Record*>(request.value);
}

// A dialog that keeps what the value points to in the request's parts.
template <typename Dialog, typename Record>
bool RunKeeping(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors) {
    Record* value = Value<Record>(request);
    if (value == nullptr)
        return false;
    Dialog dialog(request.label, *value, request.parts, errors, parent);
    return dialog.exec() == QDialog::Accepted;
}

template <typename Dialog, typename Record, typename... Extra>
bool Run(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors,
         Extra... extra) {
    Record* value = Value<Record>(request);
    if (value == nullptr)
        return false;
    Dialog dialog(request.label, *value, extra..., errors, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The date editor hands a date, the time editor a time, the date-time
// editor both; the fields not shown keep a scratch record.
bool RunDateTime(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors) {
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
        date = Value<PELORIX_DATE>(request);
    } else {
        time = Value<PELORIX_TIME>(request);
    }
    if (date == nullptr || time == nullptr)
        return false;
    CInputDateTimeDlg dialog(request.label, *date, *time, request.dateShown, request.timeShown,
                             errors, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The object identifier, obj-prop-reference and dev-obj-reference editors hand
// the narrower records; the dialog edits the widest one and the fields shown
// go back.
bool RunObjectReference(QWidget* parent, ValueDialogRequest& request,
                        plxprompt::MessageBox& errors) {
    PELORIX_DEV_OBJ_PROP_REFERENCE reference{};
    reference.Index = -1;
    reference.Dev.Type = PLX_OBJ_DEVICE;
    auto* id = Value<PELORIX_OBJECT_ID>(request);
    if (id == nullptr)
        return false;
    auto* full = request.deviceShown && request.propertyShown
                     ? Value<PELORIX_DEV_OBJ_PROP_REFERENCE>(request)
                     : nullptr;
    auto* property = !request.deviceShown && request.propertyShown
                         ? Value<PELORIX_OBJ_PROP_REFERENCE>(request)
                         : nullptr;
    auto* device = request.deviceShown && !request.propertyShown
                       ? Value<PELORIX_DEV_OBJ_REFERENCE>(request)
                       : nullptr;
    if ((request.deviceShown || request.propertyShown) && full == nullptr && property == nullptr &&
        device == nullptr)
        return false;
    if (full != nullptr)
        reference = *full;
    reference.ObjID = *id;
    if (property != nullptr) {
        reference.PropID = property->PropID;
        reference.Index = property->Index;
    }
    if (device != nullptr) {
        reference.DevPresent = device->DevPresent;
        reference.Dev = device->Dev;
    }
    CInputObjectRefDlg dialog(request.label, reference, request.deviceShown, request.propertyShown,
                              errors, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (full != nullptr) {
        *full = reference;
        return true;
    }
    *id = reference.ObjID;
    if (property != nullptr) {
        property->PropID = reference.PropID;
        property->Index = reference.Index;
    }
    if (device != nullptr) {
        device->DevPresent = reference.DevPresent;
        device->Dev = reference.Dev;
    }
    return true;
}

} // namespace

bool RunInputDialog(QWidget* parent, ValueDialogRequest& request, plxprompt::MessageBox& errors) {
    switch (request.dialog) {
    case ValueDialog::String: {
        if (request.value == nullptr || request.size == 0)
            return false;
        CInputStringDlg dialog(request.label, static_cast<char*>(request.value), request.size,
                               errors, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case ValueDialog::Unsigned:
        return Run<CInputUnsignedDlg, DWORD>(parent, request, errors);
    case ValueDialog::Signed:
        return Run<CInputSignedDlg, int32_t>(parent, request, errors);
    case ValueDialog::Boolean:
        return Run<CInputBooleanDlg, BYTE>(parent, request, errors);
    case ValueDialog::Real:
        return Run<CInputRealDlg, double>(parent, request, errors);
    case ValueDialog::ClientCov:
        return Run<CInputClientCovDlg, PELORIX_CLIENT_COV>(parent, request, errors);
    case ValueDialog::Enumerated:
        return Run<CInputEnumeratedDlg, DWORD>(parent, request, errors, request.property);
    case ValueDialog::ObjectReference:
        return RunObjectReference(parent, request, errors);
    case ValueDialog::Address:
        return Run<CInputAddressDlg, PELORIX_ADDRESS>(parent, request, errors);
    case ValueDialog::DateTime:
        return RunDateTime(parent, request, errors);
    case ValueDialog::BitString:
        return Run<CInputBitStringDlg, PELORIX_BIT_STRING>(parent, request, errors,
                                                           request.property);
    case ValueDialog::WeekNDay:
        return Run<CInputWeekNDayDlg, PELORIX_WEEK_N_DAY>(parent, request, errors);
    case ValueDialog::DateRange:
        return Run<CInputDateRangeDlg, PELORIX_DATE_RANGE>(parent, request, errors);
    case ValueDialog::AnyPrimitive: {
        if (request.value == nullptr)
            return false;
        CInputAnyPrimitiveDlg dialog(request.label, *static_cast<CPropertyContents*>(request.value),
                                     errors, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    case ValueDialog::CalendarEntry:
        return Run<CInputCalendarEntryDlg, PELORIX_CALENDAR_ENTRY>(parent, request, errors);
    case ValueDialog::TimeValue:
        return RunKeeping<CInputTimeValueDlg, PELORIX_TIME_VALUE>(parent, request, errors);
    case ValueDialog::SpecialEvent:
        return RunKeeping<CInputSpecialEventDlg, PELORIX_SPECIAL_EVENT>(parent, request, errors);
    case ValueDialog::Recipient:
        return Run<CInputRecipientDlg, PELORIX_RECIPIENT>(parent, request, errors);
    case ValueDialog::Destination:
        return Run<CInputDestinationDlg, PELORIX_DESTINATION>(parent, request, errors);
    case ValueDialog::SetpointReference:
        return Run<CInputSetpointRefDlg, PELORIX_SETPOINT_REF>(parent, request, errors);
    case ValueDialog::Scale:
        return Run<CInputScaleDlg, PELORIX_SCALE>(parent, request, errors);
    case ValueDialog::Prescale:
        return Run<CInputPrescaleDlg, PELORIX_PRESCALE>(parent, request, errors);
    case ValueDialog::PropertyState:
        return Run<CInputPropertyStateDlg, PELORIX_PROP_STATES>(parent, request, errors);
    case ValueDialog::EventParameter:
        return RunKeeping<CInputEventParameterDlg, PELORIX_EVENT_PARAMETER2>(parent, request,
                                                                             errors);
    case ValueDialog::EpChangeOfBitString:
    case ValueDialog::EpChangeOfState:
    case ValueDialog::EpChangeOfValue:
    case ValueDialog::EpCommandFailure:
    case ValueDialog::EpFloatingLimit:
    case ValueDialog::EpOutOfRange:
    case ValueDialog::EpBufferReady:
    case ValueDialog::EpUnsignedRange: {
        auto* value = Value<PELORIX_EVENT_PARAMETER2>(request);
        if (value == nullptr)
            return false;
        CInputEpDlg dialog(request.dialog, request.label, *value, request.parts, errors, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    }
    return false;
}
