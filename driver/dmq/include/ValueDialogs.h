// The dialogs a value editor asks for: one input dialog per data type and
// the list dialog. The editors and the value rules are handed them at each
// edit and open nothing themselves: a window hands its Qt dialogs
// (WindowValueDialogs.h), a test a scripted double. Called on the GUI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PropertyContents.h"

class CListDialogRules;

// The input dialogs by template number.
enum class ValueDialog : int {
    String = 20029,
    Unsigned = 20030,
    Signed = 20049,
    Boolean = 20031,
    Real = 20032,
    ClientCov = 20035,
    Enumerated = 20038,
    BitString = 20040,
    DateTime = 20050,
    DateRange = 20036,
    ObjectReference = 20034,
    Address = 20054,
    AnyPrimitive = 20060,
    CalendarEntry = 20055,
    TimeValue = 20063,
    SpecialEvent = 20064,
    Recipient = 20053,
    Destination = 20052,
    SetpointReference = 20062,
    Scale = 20059,
    Prescale = 20058,
    PropertyState = 20073,
    EventParameter = 20061,
    WeekNDay = 20057,
    EpChangeOfBitString = 20071,
    EpChangeOfState = 20072,
    EpChangeOfValue = 20070,
    EpCommandFailure = 20068,
    EpFloatingLimit = 20067,
    EpOutOfRange = 20066,
    EpBufferReady = 20069,
    EpUnsignedRange = 20065,
};

// One input dialog to run. value points to size bytes in the API layout of
// the type (for the string dialog a zero-terminated text of size bytes, for
// the any-primitive dialog a CPropertyContents), preset by the caller; the
// dialog writes it back only when the user confirms.
struct ValueDialogRequest {
    explicit ValueDialogRequest(ValueDialog which) : dialog(which) {}

    ValueDialog dialog;
    std::string label;
    void* value = nullptr;
    uint32_t size = 0;
    PELORIX_PROPERTY_ID property = static_cast<PELORIX_PROPERTY_ID>(-1);
    bool dateShown = false;
    bool timeShown = false;
    bool deviceShown = false;
    bool propertyShown = false;
    // Lists a dialog builds for the value (time-values, bit strings,
    // property states) live here until the caller has copied the value.
    std::vector<std::unique_ptr<CPropertyContents>> parts;
};

// The dialogs over one window, which their owner knows.
class IValueDialogs {
public:
    virtual ~IValueDialogs() = default;
    // True when the user confirmed.
    virtual bool RunValueDialog(ValueDialogRequest& request) = 0;
    // Runs the list dialog over rules; true on OK.
    virtual bool RunListDialog(CListDialogRules& rules) = 0;
};
