// What the rules of the dialogs built from field rows ask the window to open,
// with no dialog anywhere: for each kind a value holds, the dialog named, its
// label and the fields it shows, the list dialog, or the value's own editor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "ConstructedRules.h"
#include "ListDialogRules.h"

using namespace dmq::input;

namespace {

using Kind = FieldEdit::Kind;

// Checks, as a table, which edit each rules class requests for a given value, and then how an edit
// is confirmed. A case builds its rules from a zeroed record with a few fields set, Ask clicks one
// row or button, and the returned FieldEdit is compared with the columns that apply to its kind.
// An edit carries a request, a list or an editor, and the test reads only the one that its kind
// calls for. Two further tests follow the destination rules: an answer reaches the rules through
// confirm, and the valid days name the property used for their bit names.
constexpr PELORIX_PROPERTY_ID kValidDaysNames = PLX_PROP_RECIPIENT_LIST;

// Which part of the rules is clicked: a field row, or a button.
enum class Part { Row, Button };

// One click and the edit expected from it. The index counts within Rows() or Buttons(), as part
// selects. For Kind::Editor the dialog column is used as well: it tells the test which data type
// the editor must have. The three flags default to false, so a case names them only up to the last
// one that is true.
struct Case {
    const char* name;
    // A factory and not a finished object, so the static table holds no rules and each case gets
    // fresh ones when it runs.
    std::function<std::unique_ptr<CFieldRules>()> rules;
    Part part;
    size_t index;
    std::optional<Kind> kind; // nothing: the rules ask for nothing
    ValueDialog dialog;       // for Kind::Dialog
    const char* label;        // for Kind::Dialog, the request's; for Kind::List, the rules'
    bool dateShown = false;
    bool deviceShown = false;
    bool propertyShown = false;
};

// Both template arguments have to be spelled out by the caller, since a lambda does not deduce to
// a std::function parameter. Record also fixes what auto& means in the lambdas of the table.
template <typename Rules, typename Record>
std::function<std::unique_ptr<CFieldRules>()> Over(std::function<void(Record&)> set) {
    // Captured by value, because the returned factory runs long after this call has ended.
    return [set] {
        // Value-initialised, so a field that set leaves alone is zero; several cases pass an empty
        // set and rely on that.
        Record value{};
        set(value);
        return std::make_unique<Rules>(value);
    };
}

// Counterpart of Over for CEpRules, which serves several event-parameter dialogs and is told at
// run time which one it stands for. The cases leave the record's own Tag at zero, so the dialog
// argument alone makes the choice.
std::function<std::unique_ptr<CFieldRules>()>
Ep(ValueDialog dialog, std::function<void(PELORIX_EVENT_PARAMETER2&)> set) {
    return [dialog, set] {
        PELORIX_EVENT_PARAMETER2 value{};
        set(value);
        return std::make_unique<CEpRules>(dialog, value);
    };
}

void CalendarTag(PELORIX_CALENDAR_ENTRY& entry, DWORD tag) {
    entry.Tag = tag;
}

// Only asks and confirms nothing. at() throws on an index outside the rows or buttons, so a wrong
// index in the table fails the test.
std::optional<FieldEdit> Ask(const CFieldRules& rules, Part part, size_t index) {
    if (part == Part::Row)
        return rules.Rows().at(index).ask();
    return rules.Buttons().at(index).ask();
}

// The flags at the end of a case are date, device and property, in that order. The command failure
// feedback ends in false, true, true: it shows the device and property fields but no date.
const Case kCases[] = {
    {"calendar date", Over<CCalendarEntryRules, PELORIX_CALENDAR_ENTRY>([](auto& v) {
         // The one case that expects the date to be shown. The destination's from-time opens the
         // same DateTime dialog with dateShown false.
         CalendarTag(v, PELORIX_CAL_ENTRY_DATE);
     }),
     Part::Row, 0, Kind::Dialog, ValueDialog::DateTime, "date", true},
    {"calendar date range", Over<CCalendarEntryRules, PELORIX_CALENDAR_ENTRY>([](auto& v) {
         CalendarTag(v, PELORIX_CAL_ENTRY_DATE_RANGE);
     }),
     Part::Row, 0, Kind::Dialog, ValueDialog::DateRange, "date-range"},
    {"calendar week-n-day", Over<CCalendarEntryRules, PELORIX_CALENDAR_ENTRY>([](auto& v) {
         CalendarTag(v, PELORIX_CAL_ENTRY_WEEK_N_DAY);
     }),
     Part::Row, 0, Kind::Dialog, ValueDialog::WeekNDay, "week-n-day"},
    {"calendar of no kind",
     Over<CCalendarEntryRules, PELORIX_CALENDAR_ENTRY>([](auto& v) { CalendarTag(v, 7); }),
     Part::Row, 0, std::nullopt, ValueDialog::DateTime, ""},
    {"recipient device",
     Over<CRecipientRules, PELORIX_RECIPIENT>([](auto& v) { v.Tag = PELORIX_RECIPIENT_DEVICE; }),
     Part::Row, 0, Kind::Dialog, ValueDialog::ObjectReference, "device"},
    {"recipient address",
     Over<CRecipientRules, PELORIX_RECIPIENT>([](auto& v) { v.Tag = PELORIX_RECIPIENT_ADDRESS; }),
     Part::Row, 0, Kind::Dialog, ValueDialog::Address, "address"},
    {"special event calendar entry", Over<CSpecialEventRules, PELORIX_SPECIAL_EVENT>([](auto& v) {
         // Row 0 follows the tag: a calendar entry opens its own dialog, a calendar reference an
         // object reference. The time-values case sets no tag and goes through the button instead.
         v.Tag = PELORIX_SPEC_EVENT_CAL_ENTRY;
     }),
     Part::Row, 0, Kind::Dialog, ValueDialog::CalendarEntry, "calendar-entry"},
    {"special event calendar reference",
     Over<CSpecialEventRules, PELORIX_SPECIAL_EVENT>(
         [](auto& v) { v.Tag = PELORIX_SPEC_EVENT_CAL_REF; }),
     Part::Row, 0, Kind::Dialog, ValueDialog::ObjectReference, "calendar-reference"},
    {"special event time-values", Over<CSpecialEventRules, PELORIX_SPECIAL_EVENT>([](auto&) {}),
     Part::Button, 0, Kind::List, ValueDialog::TimeValue, "value"},
    {"setpoint reference",
     Over<CSetpointRefRules, PELORIX_SETPOINT_REF>([](auto& v) { v.Present = 1; }), Part::Row, 0,
     Kind::Dialog, ValueDialog::ObjectReference, "value", false, false, true},
    {"destination valid days", Over<CDestinationRules, PELORIX_DESTINATION>([](auto&) {}),
     Part::Row, 0, Kind::Dialog, ValueDialog::BitString, "valid-days"},
    {"destination from time", Over<CDestinationRules, PELORIX_DESTINATION>([](auto&) {}), Part::Row,
     1, Kind::Dialog, ValueDialog::DateTime, "from-time"},
    {"any primitive value",
     Over<CAnyPrimitiveRules, PELORIX_PROPERTY_CONTENTS>([](auto& v) { v.Type = PELORIX_DT_REAL; }),
     Part::Row, 0, Kind::Editor, ValueDialog::Real, ""},
    {"any primitive without an editor",
     Over<CAnyPrimitiveRules, PELORIX_PROPERTY_CONTENTS>(
         [](auto& v) { v.Type = static_cast<PELORIX_DATA_TYPE>(999); }),
     Part::Row, 0, std::nullopt, ValueDialog::Real, ""},
    {"property state units",
     Over<CPropertyStateRules, PELORIX_PROP_STATES>([](auto& v) { v.Tag = 10; }), Part::Row, 0,
     Kind::Editor, ValueDialog::Enumerated, ""},
    {"event parameter floating limit",
     Over<CEventParameterRules, PELORIX_EVENT_PARAMETER2>(
         [](auto& v) { v.Tag = PELORIX_EVENT_FLOATING_LIMIT; }),
     Part::Row, 0, Kind::Dialog, ValueDialog::EpFloatingLimit, "parameter"},
    {"event parameter buffer ready of old",
     Over<CEventParameterRules, PELORIX_EVENT_PARAMETER2>(
         [](auto& v) { v.Tag = PELORIX_EVENT_BUFFER_READY_OLD; }),
     Part::Row, 0, Kind::Dialog, ValueDialog::EpBufferReady, "parameter"},
    {"event parameter without a dialog",
     Over<CEventParameterRules, PELORIX_EVENT_PARAMETER2>(
         [](auto& v) { v.Tag = PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY; }),
     Part::Row, 0, std::nullopt, ValueDialog::Real, ""},
    {"criteria bit mask",
     Ep(ValueDialog::EpChangeOfValue, [](auto& v) { v.COV.Params.COVTag = PELORIX_COV_BITMASK; }),
     Part::Row, 1, Kind::Dialog, ValueDialog::BitString, "bit-mask criteria"},
    {"criteria increment",
     Ep(ValueDialog::EpChangeOfValue, [](auto& v) { v.COV.Params.COVTag = PELORIX_COV_INCREMENT; }),
     Part::Row, 1, Kind::Dialog, ValueDialog::Real, "increment criteria"},
    {"criteria of no kind",
     Ep(ValueDialog::EpChangeOfValue, [](auto& v) { v.COV.Params.COVTag = 9; }), Part::Row, 1,
     std::nullopt, ValueDialog::Real, ""},
    {"command failure feedback", Ep(ValueDialog::EpCommandFailure, [](auto&) {}), Part::Row, 1,
     Kind::Dialog, ValueDialog::ObjectReference, "feedback-property", false, true, true},
    {"bit string values", Ep(ValueDialog::EpChangeOfBitString, [](auto&) {}), Part::Button, 0,
     Kind::List, ValueDialog::BitString, "value"},
    {"state values", Ep(ValueDialog::EpChangeOfState, [](auto&) {}), Part::Button, 0, Kind::List,
     ValueDialog::PropertyState, "value"},
};

TEST(FieldEditRequests, EachKindAsksForItsDialog) {
    for (const Case& c : kCases) {
        const std::unique_ptr<CFieldRules> rules = c.rules();
        const std::optional<FieldEdit> edit = Ask(*rules, c.part, c.index);
        // An assertion that fails here ends the whole test, so later cases are not run; the case
        // name in the message tells where it stopped.
        ASSERT_EQ(edit.has_value(), c.kind.has_value()) << c.name;
        // Cases that expect no edit end here, so their dialog and label columns are placeholders
        // that are not compared.
        if (!edit)
            continue;
        // Has to hold before the branches below, which follow the pointer belonging to that kind.
        ASSERT_EQ(edit->kind, *c.kind) << c.name;
        if (edit->kind == Kind::Dialog) {
            EXPECT_EQ(edit->request->dialog, c.dialog) << c.name;
            EXPECT_EQ(edit->request->label, c.label) << c.name;
            EXPECT_EQ(edit->request->dateShown, c.dateShown) << c.name;
            EXPECT_EQ(edit->request->deviceShown, c.deviceShown) << c.name;
            EXPECT_EQ(edit->request->propertyShown, c.propertyShown) << c.name;
            EXPECT_NE(edit->request->value, nullptr) << c.name;
        }
        if (edit->kind == Kind::List) {
            EXPECT_EQ(edit->list->Label(), c.label) << c.name;
        }
        if (edit->kind == Kind::Editor) {
            // Knows two editor types only: Real expects PELORIX_DT_REAL and any other dialog
            // PELORIX_DT_ENUMERATED. An editor case of a third type needs this choice extended.
            const PELORIX_DATA_TYPE edited =
                c.dialog == ValueDialog::Real ? PELORIX_DT_REAL : PELORIX_DT_ENUMERATED;
            EXPECT_EQ(edit->editor->GetDataType(), edited) << c.name;
        }
    }
}

// Plays the dialog by writing 77 straight into the request's value. The row still reads "0" until
// confirm is called with the edit, which shows that the request works on a copy.
TEST(FieldEditRequests, TheValueChangesOnlyOnConfirm) {
    PELORIX_DESTINATION destination{};
    CDestinationRules rules(destination);
    std::optional<FieldEdit> edit = rules.Rows().at(4).ask();
    ASSERT_TRUE(edit);
    // Asserted before the cast below, which is valid only if the request's value is a DWORD.
    ASSERT_EQ(edit->request->dialog, ValueDialog::Unsigned);
    *static_cast<DWORD*>(edit->request->value) = 77;
    EXPECT_EQ(rules.Rows().at(4).text(), "0") << "an answer not confirmed changes nothing";
    edit->confirm(*edit);
    EXPECT_EQ(rules.Rows().at(4).text(), "77");
}

TEST(FieldEditRequests, ValidDaysListTheirNames) {
    PELORIX_DESTINATION destination{};
    CDestinationRules rules(destination);
    const std::optional<FieldEdit> edit = rules.Rows().at(0).ask();
    ASSERT_TRUE(edit);
    // The request names the property whose bit names the dialog is to list. For valid days that is
    // the recipient list's property, not one of the day field itself.
    EXPECT_EQ(edit->request->property, kValidDaysNames);
}

} // namespace
