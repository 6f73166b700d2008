/*
 * Shows protocol records as dialog parts and builds the edited record back. The rules based on
 * CFieldRules copy their record into the object, then register drop-downs, check boxes, rows and
 * buttons whose functions work on that copy. A row's ask hands out an edit over a further copy of
 * one field, and confirming writes the answer into the object, so these functions hold this and
 * the object has to outlive them. Memory reached through pointers is passed on in Parts, which
 * must live as long as the record using it. CBitStringRules and the prescale functions work on
 * plain values, without registered parts.
 */
#include "ConstructedRules.h"

#include "BacGeneral.h"

namespace dmq::input {

namespace {

// Marks for date and week fields that have no value yet. They are stored in the record itself, so
// a row's text and the nested dialog both start from them instead of from zero.
constexpr WORD kUnspecifiedYear = 0xFFFF;
constexpr BYTE kUnspecifiedDay = 0xFF;
constexpr DWORD kUnspecifiedWeek = 0xFFFFFFFF;
// Highest index of a drop-down, counted from 0: the week list below has seven entries, so 6 is its
// *Last*. A list that gains or loses an entry needs its constant changed with it.
constexpr DWORD kLastWeekIndex = 6;
constexpr int kLastMonthIndex = 14;
constexpr int kLastWeekdayIndex = 7;
// Tags of a calendar entry. They have to follow the order date, date-range, week-and-day used in
// CCalendarEntryRules, because the index chosen there is stored as the tag.
constexpr DWORD kDateKind = PELORIX_CAL_ENTRY_DATE;
constexpr DWORD kDateRangeKind = PELORIX_CAL_ENTRY_DATE_RANGE;
constexpr DWORD kWeekNDayKind = PELORIX_CAL_ENTRY_WEEK_N_DAY;
constexpr DWORD kCalendarType = PLX_OBJ_CALENDAR;
constexpr DWORD kDeviceType = PLX_OBJ_DEVICE;
// Properties that lend their bit names to the days and the transitions of a destination. Both the
// printed text and the bit string dialog get the same ID, so they agree on the names.
constexpr PELORIX_PROPERTY_ID kValidDaysNames = PLX_PROP_RECIPIENT_LIST;
constexpr PELORIX_PROPERTY_ID kTransitionNames = PLX_PROP_EVENT_ENABLE;
constexpr int kPriorities = 16;

// Marks the year and the day as unspecified; the other members keep the zero of the initialiser.
PELORIX_DATE UnspecifiedDate() {
    PELORIX_DATE date{};
    date.Year = kUnspecifiedYear;
    date.DayOfMonth = kUnspecifiedDay;
    return date;
}

// The kind of a tagged record shown in its drop-down: the tag, or none.
int KindIndex(DWORD tag, size_t kinds) {
    // A tag beyond the known kinds gives -1, so the drop-down shows no entry instead of a wrong
    // one: with 3 kinds, tag 2 gives 2 and tag 3 gives -1.
    return tag < kinds ? static_cast<int>(tag) : -1;
}

} // namespace

// Day and month store the chosen index as it is. The week needs its own mapping, because its first
// entry is not stored as 0.
CWeekNDayRules::CWeekNDayRules(const PELORIX_WEEK_N_DAY& value)
    : CFieldRules("Input week-n-day"), m_value(value) {
    AddChoice({"&Day of week", DayOfWeekChoices(),
               [this] { return IndexWithin(m_value.Day, kLastWeekdayIndex); },
               [this](int index) { m_value.Day = static_cast<DWORD>(index); }});
    // Weeks 1 to 6 are their own index. Everything above 6 is shown as *Any*, including the
    // 0xFFFFFFFF stored for that entry, and so is 0. Choosing "22 to 28" (index 4) stores 4, while
    // choosing *Any* stores 0xFFFFFFFF; a week that came in as 0 stays 0 until the user chooses an
    // entry.
    AddChoice(
        {"&Week of month",
         {"*Any*", "1 to 7", "8 to 14", "15 to 21", "22 to 28", "29 to 31", "*Last*"},
         [this] { return m_value.Week <= kLastWeekIndex ? static_cast<int>(m_value.Week) : 0; },
         [this](int index) {
             m_value.Week = index <= 0 ? kUnspecifiedWeek : static_cast<DWORD>(index);
         }});
    AddChoice({"&Month", MonthChoices(),
               [this] { return IndexWithin(m_value.Month, kLastMonthIndex); },
               [this](int index) { m_value.Month = static_cast<DWORD>(index); }});
}

// Each row edits its date on its own. A confirmed date is copied into m_value, and the row's text
// is rendered from there each time it is asked for, so no cached text has to be refreshed.
CDateRangeRules::CDateRangeRules(const PELORIX_DATE_RANGE& value)
    : CFieldRules("Input date-range"), m_value(value) {
    AddRow({"&Start date",
            [this] {
                return Printed([this](char* text, int32_t size) {
                    // PrintDate takes an address, and a member of a packed record may be
                    // misaligned; the local copy gives it an aligned one. Other renderers below
                    // copy their field first for the same reason.
                    const PELORIX_DATE date = m_value.StartDate;
                    return CBacGeneral::PrintDate(text, size, &date);
                });
            },
            [this]() -> std::optional<FieldEdit> {
                // The address is only used by memcpy inside AskField, so its alignment doesn't
                // matter there. It points into this object, which must still exist when the edit
                // is confirmed.
                return AskField<PELORIX_DATE>(DateRequest("start-date"), &m_value.StartDate);
            },
            {}});
    AddRow({"&End date",
            [this] {
                return Printed([this](char* text, int32_t size) {
                    const PELORIX_DATE date = m_value.EndDate;
                    return CBacGeneral::PrintDate(text, size, &date);
                });
            },
            [this]() -> std::optional<FieldEdit> {
                return AskField<PELORIX_DATE>(DateRequest("end-date"), &m_value.EndDate);
            },
            {}});
}

// Ties a drop-down position to a data type in both directions: the names are built from this list,
// the current type is looked up in it and a chosen index reads from it. A change of order
// therefore moves all three together.
const std::vector<PELORIX_DATA_TYPE>& CAnyPrimitiveRules::Types() {
    static const std::vector<PELORIX_DATA_TYPE> types{
        PELORIX_DT_NULL, PELORIX_DT_BOOLEAN, PELORIX_DT_UNSIGNED,   PELORIX_DT_SIGNED,
        PELORIX_DT_REAL, PELORIX_DT_STRING,  PELORIX_DT_BIT_STRING, PELORIX_DT_ENUMERATED,
        PELORIX_DT_DATE, PELORIX_DT_TIME,    PELORIX_DT_OBJECT_ID};
    return types;
}

CAnyPrimitiveRules::CAnyPrimitiveRules(const PELORIX_PROPERTY_CONTENTS& value)
    : CFieldRules("Input any-primitive") {
    // The rules edit contents of their own. m_editor belongs to the type of these contents, so the
    // two must change together, as they do in UseType.
    m_value.CopyFrom(value);
    m_editor = CreateValueEditorByType(m_value.Type);
    std::vector<std::string> names;
    for (PELORIX_DATA_TYPE type : Types())
        names.emplace_back(CBacGeneral::GetDataTypeString(type));
    AddChoice({"&Type", names,
               [this] {
                   const auto& types = Types();
                   for (size_t at = 0; at < types.size(); ++at)
                       if (types[at] == m_value.Type)
                           return static_cast<int>(at);
                   // A type outside the list leaves the drop-down without a selection; the value
                   // row still works if an editor was created for it.
                   return -1;
               },
               [this](int index) { UseType(Types().at(static_cast<size_t>(index))); }});
    AddRow({"&Value",
            [this] {
                // Where no editor was created for the type, the text stays empty and the row's ask
                // opens nothing.
                std::string text;
                if (m_editor)
                    m_editor->Print(m_value, text);
                return text;
            },
            [this]() -> std::optional<FieldEdit> {
                if (m_editor == nullptr)
                    return std::nullopt;
                return FieldEdit::Editor(*m_editor, m_value);
            },
            {}});
}

// Replaces the value with a fresh one, since the old bytes would mean something else in another
// type; choosing the type already shown resets it too. The editor is created first because it
// tells how many bytes a value takes, and without an editor the size is 0. An index of -1 doesn't
// get this far: the at() in the drop-down's function throws std::out_of_range for it.
void CAnyPrimitiveRules::UseType(PELORIX_DATA_TYPE type) {
    m_editor = CreateValueEditorByType(type);
    m_value.Type = type;
    m_value.ElementsNum = 1;
    m_value.Assign(m_editor ? m_editor->GetValueSize(nullptr) : 0, nullptr);
}

// One record holds three kinds, told apart by Tag. The row's functions look at the tag when they
// are called, not when the row is added, so a single row serves each kind and follows a later
// choice.
CCalendarEntryRules::CCalendarEntryRules(const PELORIX_CALENDAR_ENTRY& value)
    : CFieldRules("Input calendar-entry"), m_value(value) {
    AddChoice({"Entry &type",
               {"date", "date-range", "week-and-day"},
               [this] { return KindIndex(m_value.Tag, 3); },
               [this](int index) {
                   // The whole record is cleared first, so that bytes of the previous kind can't
                   // be read as the new one. The tag is set next because the tests after it depend
                   // on it. Choosing the kind already shown starts over as well.
                   m_value = PELORIX_CALENDAR_ENTRY{};
                   m_value.Tag = static_cast<DWORD>(index);
                   if (m_value.Tag == kDateKind)
                       m_value.Date = UnspecifiedDate();
                   if (m_value.Tag == kDateRangeKind)
                       m_value.DateRange = {UnspecifiedDate(), UnspecifiedDate()};
                   // The middle value marks the week as unspecified, which CWeekNDayRules shows as
                   // *Any*.
                   if (m_value.Tag == kWeekNDayKind)
                       m_value.WeekNDay = {0, kUnspecifiedWeek, 0};
               }});
    AddRow({"Entry &value",
            [this] {
                return Printed([this](char* text, int32_t size) -> int32_t {
                    // Printing goes by the tag of this copy; a tag that is none of the three
                    // writes nothing and returns 0.
                    const PELORIX_CALENDAR_ENTRY entry = m_value;
                    if (entry.Tag == kDateKind)
                        return CBacGeneral::PrintDate(text, size, &entry.Date);
                    if (entry.Tag == kDateRangeKind)
                        return CBacGeneral::PrintDateRange(text, size, &entry.DateRange);
                    if (entry.Tag == kWeekNDayKind)
                        return CBacGeneral::PrintWeekNDay(text, size, &entry.WeekNDay);
                    return 0;
                });
            },
            [this]() -> std::optional<FieldEdit> {
                // The type given to AskField has to be the type of the member, because it decides
                // how many bytes are copied out and, on confirm, back in.
                if (m_value.Tag == kDateKind)
                    return AskField<PELORIX_DATE>(DateRequest("date"), &m_value.Date);
                if (m_value.Tag == kDateRangeKind)
                    return AskField<PELORIX_DATE_RANGE>(
                        Request(ValueDialog::DateRange, "date-range"), &m_value.DateRange);
                if (m_value.Tag == kWeekNDayKind)
                    return AskField<PELORIX_WEEK_N_DAY>(
                        Request(ValueDialog::WeekNDay, "week-n-day"), &m_value.WeekNDay);
                return std::nullopt;
            },
            {}});
}

// The chosen index is stored as the tag, so the entries have to stay in the order of
// PELORIX_RECIPIENT_DEVICE and PELORIX_RECIPIENT_ADDRESS. An unknown tag shows no entry, and its
// row has no dialog.
CRecipientRules::CRecipientRules(const PELORIX_RECIPIENT& value)
    : CFieldRules("Input recipient"), m_value(value) {
    AddChoice({"Recipient &type",
               {"device-instance", "address"},
               [this] { return KindIndex(m_value.Tag, 2); },
               [this](int index) {
                   m_value = PELORIX_RECIPIENT{};
                   m_value.Tag = static_cast<DWORD>(index);
                   // A new device recipient starts with the device type in its object ID, so the
                   // reference dialog opens on a device. A new address simply stays cleared.
                   if (m_value.Tag == PELORIX_RECIPIENT_DEVICE)
                       m_value.Device = {kDeviceType, 0};
               }});
    AddRow({"Recipient value",
            [this] {
                return Printed([this](char* text, int32_t size) -> int32_t {
                    const PELORIX_RECIPIENT recipient = m_value;
                    if (recipient.Tag == PELORIX_RECIPIENT_DEVICE)
                        return CBacGeneral::PrintObjectID(text, size, &recipient.Device);
                    if (recipient.Tag == PELORIX_RECIPIENT_ADDRESS)
                        return CBacGeneral::PrintAddress(text, size, &recipient.Address);
                    return 0;
                });
            },
            [this]() -> std::optional<FieldEdit> {
                if (m_value.Tag == PELORIX_RECIPIENT_DEVICE)
                    return AskField<PELORIX_OBJECT_ID>(
                        Request(ValueDialog::ObjectReference, "device"), &m_value.Device);
                if (m_value.Tag == PELORIX_RECIPIENT_ADDRESS)
                    return AskField<PELORIX_ADDRESS>(Request(ValueDialog::Address, "address"),
                                                     &m_value.Address);
                return std::nullopt;
            },
            {}});
}

// Type is mapped by name in both directions here, so the order of the two entries doesn't depend
// on the values of the constants. A type that is neither shows no entry, prints nothing and has no
// dialog.
CScaleRules::CScaleRules(const PELORIX_SCALE& value) : CFieldRules("Input scale"), m_value(value) {
    AddChoice({"Scale &type",
               {"signed", "real"},
               [this] {
                   if (m_value.Type == PELORIX_SCALE_INTEGER)
                       return 0;
                   return m_value.Type == PELORIX_SCALE_FLOAT ? 1 : -1;
               },
               [this](int index) {
                   // The number is not carried over to the other type: a signed 3 does not become
                   // a real 3.0.
                   m_value = PELORIX_SCALE{};
                   m_value.Type = index == 0 ? PELORIX_SCALE_INTEGER : PELORIX_SCALE_FLOAT;
               }});
    AddRow({"&Value",
            [this] {
                return Printed([this](char* text, int32_t size) -> int32_t {
                    const PELORIX_SCALE scale = m_value;
                    if (scale.Type == PELORIX_SCALE_INTEGER)
                        return CBacGeneral::PrintSigned(text, size, scale.IntegerScale);
                    if (scale.Type == PELORIX_SCALE_FLOAT)
                        return CBacGeneral::PrintReal(text, size, scale.FloatScale);
                    return 0;
                });
            },
            [this]() -> std::optional<FieldEdit> {
                if (m_value.Type == PELORIX_SCALE_INTEGER)
                    return AskField<int32_t>(Request(ValueDialog::Signed, "signed scale"),
                                             &m_value.IntegerScale);
                if (m_value.Type == PELORIX_SCALE_FLOAT)
                    return AskField<double>(Request(ValueDialog::Real, "real scale"),
                                            &m_value.FloatScale);
                return std::nullopt;
            },
            {}});
}

// Time and value are held apart because the value has a buffer behind a pointer and needs contents
// that can copy it. Commit joins the two again.
CTimeValueRules::CTimeValueRules(const PELORIX_TIME_VALUE& value)
    : CFieldRules("Input time-value"), m_time(value.Time),
      m_contents(std::make_unique<CPropertyContents>()) {
    m_contents->CopyFrom(value.Value);
    AddRow({"&Time",
            [this] {
                return Printed([this](char* text, int32_t size) {
                    return CBacGeneral::PrintTime(text, size, &m_time);
                });
            },
            [this]() -> std::optional<FieldEdit> {
                return AskField<PELORIX_TIME>(TimeRequest("time"), &m_time);
            },
            {}});
    AddRow({"&Value",
            [this] {
                return Printed([this](char* text, int32_t size) {
                    return CBacGeneral::PrintContents(text, size, m_contents.get(),
                                                      CValueEditor::kNoProperty, 0);
                });
            },
            [this]() -> std::optional<FieldEdit> {
                // AskField copies bytes, which would leave two contents with the same buffer
                // pointer. This edit works on separate contents filled by CopyFrom instead, and
                // confirm copies them back the same way; without a confirm, m_contents stays as it
                // was.
                auto copy = std::make_shared<CPropertyContents>();
                copy->CopyFrom(*m_contents);
                ValueDialogRequest request = Request(ValueDialog::AnyPrimitive, "value");
                request.value = copy.get();
                FieldEdit edit = FieldEdit::Dialog(std::move(request), copy);
                edit.confirm = [this, copy](FieldEdit&) { m_contents->CopyFrom(*copy); };
                return edit;
            },
            {}});
}

// The returned value uses the buffer of the contents moved into parts, so parts must live at least
// as long as the value. The value is filled before the move, because m_contents is null after it.
PELORIX_TIME_VALUE CTimeValueRules::Commit(Parts& parts) {
    PELORIX_TIME_VALUE value{};
    value.Time = m_time;
    value.Value = *m_contents;
    parts.push_back(std::move(m_contents));
    // The rows still dereference m_contents, so it is replaced at once and refilled from the
    // value. The rules stay usable, and another Commit hands out another buffer.
    m_contents = std::make_unique<CPropertyContents>();
    m_contents->CopyFrom(value.Value);
    return value;
}

// The priority is kept outside the record until Accept. One outside 1 to 16 becomes 0: a 17 turns
// into 0, the drop-down gets index -1 and Accept refuses until the user chooses. A 3 is shown at
// index 2 and goes back as 3.
CSpecialEventRules::CSpecialEventRules(const PELORIX_SPECIAL_EVENT& value)
    : CFieldRules("Input special-event"), m_value(value),
      m_priority(value.Priority >= 1 && value.Priority <= kPriorities ? value.Priority : 0) {
    AddChoice({"Period &type",
               {"calendar-entry", "calendar-reference"},
               [this] { return KindIndex(m_value.Tag, 2); },
               [this](int index) {
                   m_value.Tag = static_cast<DWORD>(index);
                   // Only the period is cleared, since the time-value list and the priority apply
                   // to both kinds and must survive the change. The entry's own tag is then 0,
                   // which CCalendarEntryRules shows as "date", so it is the date that gets a
                   // starting value.
                   std::memset(&m_value.CalEntry, 0, sizeof m_value.CalEntry);
                   if (m_value.Tag == PELORIX_SPEC_EVENT_CAL_ENTRY)
                       m_value.CalEntry.Date = UnspecifiedDate();
                   else
                       m_value.CalRef = {kCalendarType, 0};
               }});
    AddRow({"Period &value",
            [this] {
                return Printed([this](char* text, int32_t size) -> int32_t {
                    const PELORIX_SPECIAL_EVENT event = m_value;
                    if (event.Tag == PELORIX_SPEC_EVENT_CAL_ENTRY)
                        return CBacGeneral::PrintCalendarEntry(text, size, &event.CalEntry);
                    if (event.Tag == PELORIX_SPEC_EVENT_CAL_REF)
                        return CBacGeneral::PrintObjectID(text, size, &event.CalRef);
                    return 0;
                });
            },
            [this]() -> std::optional<FieldEdit> {
                if (m_value.Tag == PELORIX_SPEC_EVENT_CAL_ENTRY)
                    return AskField<PELORIX_CALENDAR_ENTRY>(
                        Request(ValueDialog::CalendarEntry, "calendar-entry"), &m_value.CalEntry);
                if (m_value.Tag == PELORIX_SPEC_EVENT_CAL_REF)
                    return AskField<PELORIX_OBJECT_ID>(
                        Request(ValueDialog::ObjectReference, "calendar-reference"),
                        &m_value.CalRef);
                return std::nullopt;
            },
            {}});
    std::vector<std::string> priorities;
    for (int priority = 1; priority <= kPriorities; ++priority)
        priorities.push_back(std::to_string(priority));
    // Priorities count from 1 and positions from 0, hence the shift by one in both directions.
    AddChoice({"&Priority", priorities, [this] { return m_priority - 1; },
               [this](int index) { m_priority = index + 1; }});
    // m_storage holds the memory of an edited list. The callback sets the pointer and the count
    // together, so a new list is never walked with the old length. Until an edit is confirmed,
    // Entries points to the list that came in with the record.
    AddButton({"Edit time-value list...", [this]() -> std::optional<FieldEdit> {
                   return AskTimeValueList(m_value.Entries, m_value.Count, m_storage,
                                           [this](PELORIX_TIME_VALUE* entries, WORD count) {
                                               m_value.Entries = entries;
                                               m_value.Count = count;
                                           });
               }});
}

// Has to succeed before the record is taken, because this is where the chosen priority gets into
// it. A refusal changes nothing and sends the focus to the second drop-down, kChoiceField + 1 =
// 101, as the period type was added before the priority.
std::optional<Rejection> CSpecialEventRules::Accept() {
    if (m_priority < 1 || m_priority > kPriorities)
        return Rejection{"", kChoiceField + 1};
    m_value.Priority = static_cast<BYTE>(m_priority);
    return std::nullopt;
}

// Hands the memory of edited lists to the caller. The record still points into it, so parts must
// live as long as the record does. Clearing drops the emptied elements, and a second call adds
// nothing.
void CSpecialEventRules::KeepParts(Parts& parts) {
    for (auto& part : m_storage)
        parts.push_back(std::move(part));
    m_storage.clear();
}

namespace {

// Makes a row's text function from a printer. The printer is captured by value, because the row
// calls it after the constructor has returned.
template <typename Print> std::function<std::string()> Text(Print print) {
    return [print] { return Printed(print); };
}

} // namespace

// Several rows differ only in the member they show, so the helpers build a row's functions from
// the member's offset. The helpers are locals of the constructor; what they return captures this,
// the offset and the other arguments by value and nothing of the helpers themselves.
CDestinationRules::CDestinationRules(const PELORIX_DESTINATION& value)
    : CFieldRules("Input destination"), m_value(value) {
    auto bits = [this](size_t offset, PELORIX_PROPERTY_ID names) {
        return Text([this, offset, names](char* text, int32_t size) {
            // Bytes are copied out by offset because a typed pointer into the packed record could
            // be misaligned.
            PELORIX_BIT_STRING field;
            std::memcpy(&field, reinterpret_cast<const std::byte*>(&m_value) + offset,
                        sizeof field);
            return CBacGeneral::PrintBitString(text, size, &field, names, 0);
        });
    };
    auto editBits = [this](size_t offset, PELORIX_PROPERTY_ID names, const char* label) {
        return [this, offset, names, label]() -> std::optional<FieldEdit> {
            ValueDialogRequest request = Request(ValueDialog::BitString, label);
            request.property = names;
            return AskField<PELORIX_BIT_STRING>(std::move(request),
                                                reinterpret_cast<std::byte*>(&m_value) + offset);
        };
    };
    auto time = [this](size_t offset) {
        return Text([this, offset](char* text, int32_t size) {
            PELORIX_TIME field;
            std::memcpy(&field, reinterpret_cast<const std::byte*>(&m_value) + offset,
                        sizeof field);
            return CBacGeneral::PrintTime(text, size, &field);
        });
    };
    // Only the pointer of label is captured, so the text has to outlive the row; the calls below
    // pass literals.
    auto editTime = [this](size_t offset, const char* label) {
        return [this, offset, label]() -> std::optional<FieldEdit> {
            return AskField<PELORIX_TIME>(TimeRequest(label),
                                          reinterpret_cast<std::byte*>(&m_value) + offset);
        };
    };
    // The text and the edit must get the same offset, or the row would show one member and change
    // another.
    AddRow({"&Valid days",
            bits(offsetof(PELORIX_DESTINATION, Days), kValidDaysNames),
            editBits(offsetof(PELORIX_DESTINATION, Days), kValidDaysNames, "valid-days"),
            {}});
    AddRow({"&From time",
            time(offsetof(PELORIX_DESTINATION, FromTime)),
            editTime(offsetof(PELORIX_DESTINATION, FromTime), "from-time"),
            {}});
    AddRow({"&To time",
            time(offsetof(PELORIX_DESTINATION, ToTime)),
            editTime(offsetof(PELORIX_DESTINATION, ToTime), "to-time"),
            {}});
    AddRow({"&Recipient",
            Text([this](char* text, int32_t size) {
                const PELORIX_RECIPIENT recipient = m_value.Recipient;
                return CBacGeneral::PrintRecipient(text, size, &recipient);
            }),
            [this]() -> std::optional<FieldEdit> {
                return AskField<PELORIX_RECIPIENT>(Request(ValueDialog::Recipient, "recipient"),
                                                   &m_value.Recipient);
            },
            {}});
    AddRow({"&Process ID",
            Text([this](char* text, int32_t size) {
                // The number is passed by value, so no aligned copy is needed first.
                return CBacGeneral::PrintUnsigned(text, size, m_value.ProcessID);
            }),
            [this]() -> std::optional<FieldEdit> {
                return AskField<DWORD>(Request(ValueDialog::Unsigned, "process-id"),
                                       &m_value.ProcessID);
            },
            {}});
    AddRow({"&Conf. notif.",
            Text([this](char* text, int32_t size) {
                return CBacGeneral::PrintBoolean(text, size, m_value.ConfFlag);
            }),
            [this]() -> std::optional<FieldEdit> {
                // The flag takes one byte, so the record type is BYTE; a wider one would overwrite
                // the members after it on confirm.
                return AskField<BYTE>(Request(ValueDialog::Boolean, "issue-conf-notification"),
                                      &m_value.ConfFlag);
            },
            {}});
    AddRow({"Tran&sitions",
            bits(offsetof(PELORIX_DESTINATION, TransBits), kTransitionNames),
            editBits(offsetof(PELORIX_DESTINATION, TransBits), kTransitionNames, "transitions"),
            {}});
}

// Clearing the box sets Present to 0 and disables the row but leaves the reference alone, so
// ticking it again brings the former reference back.
CSetpointRefRules::CSetpointRefRules(const PELORIX_SETPOINT_REF& value)
    : CFieldRules("Input setpoint-reference"), m_value(value) {
    AddCheck({"&Present", [this] { return m_value.Present != 0; },
              [this](bool present) { m_value.Present = present ? 1 : 0; }});
    AddRow({"&Object property reference", Text([this](char* text, int32_t size) {
                const PELORIX_OBJ_PROP_REFERENCE reference = m_value.Property;
                return CBacGeneral::PrintObjPropReference(text, size, &reference, 0);
            }),
            [this]() -> std::optional<FieldEdit> {
                ValueDialogRequest request = Request(ValueDialog::ObjectReference, "value");
                // The record holds an object and one of its properties, so the dialog has to offer
                // both.
                request.propertyShown = true;
                return AskField<PELORIX_OBJ_PROP_REFERENCE>(std::move(request), &m_value.Property);
            },
            [this] { return m_value.Present != 0; }});
}

namespace {

// One kind of state: its drop-down text, the data type that selects the editor and the property
// whose value names that editor uses.
struct StateKind {
    const char* text;
    PELORIX_DATA_TYPE type;
    PELORIX_PROPERTY_ID names;
};

constexpr PELORIX_PROPERTY_ID kNoNames = CValueEditor::kNoProperty;

// A row's position is its tag in the record, so rows can't be reordered or removed, and a new one
// goes at the end. Tag 11 is "unsigned", for example, and 13 is the last tag with a row.
const StateKind kStateKinds[] = {
    {"boolean", PELORIX_DT_BOOLEAN, kNoNames},
    {"binary", PELORIX_DT_ENUMERATED, PLX_PROP_PRESENT_VALUE},
    {"event-type", PELORIX_DT_ENUMERATED, PLX_PROP_EVENT_TYPE},
    {"polarity", PELORIX_DT_ENUMERATED, PLX_PROP_POLARITY},
    {"program-change", PELORIX_DT_ENUMERATED, PLX_PROP_PROGRAM_CHANGE},
    {"program-state", PELORIX_DT_ENUMERATED, PLX_PROP_PROGRAM_STATE},
    {"reason-for-halt", PELORIX_DT_ENUMERATED, PLX_PROP_REASON_FOR_HALT},
    {"reliability", PELORIX_DT_ENUMERATED, PLX_PROP_RELIABILITY},
    {"state", PELORIX_DT_ENUMERATED, PLX_PROP_EVENT_STATE},
    {"system-status", PELORIX_DT_ENUMERATED, PLX_PROP_SYSTEM_STATUS},
    {"units", PELORIX_DT_ENUMERATED, PLX_PROP_UNITS},
    {"unsigned", PELORIX_DT_UNSIGNED, kNoNames},
    {"life-safety-mode", PELORIX_DT_ENUMERATED, PLX_PROP_MODE},
    {"life-safety-state", PELORIX_DT_ENUMERATED, PLX_PROP_TRACKING_VALUE},
};

} // namespace

// Built once from kStateKinds, so the entries can't drift from the table. The size of the list is
// also the bound below which a tag counts as known.
const std::vector<std::string>& CPropertyStateRules::Kinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> texts;
        for (const StateKind& kind : kStateKinds)
            texts.emplace_back(kind.text);
        return texts;
    }();
    return kinds;
}

CPropertyStateRules::CPropertyStateRules(const PELORIX_PROP_STATES& value)
    : CFieldRules("Input property-state"), m_kind(value.Tag) {
    // Unsigned is read whatever the tag is, as the raw bytes of the value. This call also creates
    // m_contents, which the row and Value dereference.
    UseKind(value.Tag, value.Unsigned);
    AddChoice({"&Type", Kinds(), [this] { return KindIndex(m_kind, Kinds().size()); },
               [this](int index) { UseKind(static_cast<DWORD>(index), 0); }});
    AddRow({"&Value",
            [this] {
                std::string text;
                if (m_editor)
                    m_editor->Print(*m_contents, text);
                return text;
            },
            [this]() -> std::optional<FieldEdit> {
                if (m_editor == nullptr)
                    return std::nullopt;
                return FieldEdit::Editor(*m_editor, *m_contents);
            },
            {}});
}

// Starts the editor and the contents afresh. A kind without a row, 14 or above, gets no editor, so
// its text is empty and nothing opens, but m_kind keeps the tag and Value returns it.
void CPropertyStateRules::UseKind(DWORD kind, DWORD value) {
    m_kind = kind;
    m_editor.reset();
    m_contents = std::make_unique<CPropertyContents>();
    if (kind >= std::size(kStateKinds))
        return;
    const StateKind& row = kStateKinds[kind];
    m_editor = CreateValueEditorByType(row.type);
    m_editor->SetPropertyId(row.names);
    m_contents->Type = row.type;
    m_contents->ElementsNum = 1;
    // The editor tells how many bytes the value takes, so it has to exist before the buffer is
    // made.
    const uint32_t size = m_editor->GetValueSize(nullptr);
    m_contents->Assign(size, nullptr);
    // Copying the smaller size overruns neither the 4-byte number nor the buffer. With a size of 1
    // just the first byte is taken, which on little-endian Windows is the lowest: 1 stays 1.
    std::memcpy(m_contents->Buffer, &value, std::min<size_t>(size, sizeof value));
}

// Reverses UseKind. The record starts at zero, so a buffer shorter than 4 bytes leaves the rest 0:
// a single byte 1 comes back as 0x00000001. Without a buffer the number stays 0.
PELORIX_PROP_STATES CPropertyStateRules::Value() const {
    PELORIX_PROP_STATES value{};
    value.Tag = m_kind;
    if (m_contents->Buffer != nullptr)
        std::memcpy(&value.Unsigned, m_contents->Buffer,
                    std::min<size_t>(m_contents->BufferSize, sizeof value.Unsigned));
    return value;
}

PrescaleFields PrescaleFieldsOf(const PELORIX_PRESCALE& value) {
    return {std::to_string(value.Multiplier), std::to_string(value.ModuloDivide)};
}

// Both texts are parsed before either number is stored, so a refusal leaves value untouched even
// when only the second is wrong. The multiplier is checked first and gets the focus if both are
// wrong.
std::optional<Rejection> ApplyPrescale(const PrescaleFields& fields, PELORIX_PRESCALE& value) {
    const std::optional<uint32_t> multiplier = ParseUnsigned(fields.multiplier);
    if (!multiplier)
        return Rejection{"", kMultiplierField};
    const std::optional<uint32_t> divide = ParseUnsigned(fields.moduloDivide);
    if (!divide)
        return Rejection{"", kModuloDivideField};
    value.Multiplier = *multiplier;
    value.ModuloDivide = *divide;
    return std::nullopt;
}

// Rows come from one of two sources. Without a property the value's own length sets their number
// and they are called bit-0, bit-1 and so on; with one, the property's table gives number and
// names. Both are capped at kLongest.
CBitStringRules::CBitStringRules(const PELORIX_BIT_STRING& value, PELORIX_PROPERTY_ID property)
    : m_lengthChosen(property == CValueEditor::kNoProperty) {
    PELORIX_BIT_STRING bits = value;
    if (m_lengthChosen) {
        const unsigned length = bits.BitCount;
        const unsigned count = std::min<unsigned>(length, kLongest);
        for (unsigned bit = 0; bit < count; ++bit)
            m_names.push_back("bit-" + std::to_string(bit));
    } else {
        const uint32_t table = CBacGeneral::MapPropIDToTableID(property);
        const uint32_t count = std::min<uint32_t>(CBacGeneral::GetEnumNStandard(table), kLongest);
        for (uint32_t bit = 0; bit < count; ++bit)
            m_names.emplace_back(CBacGeneral::GetTableEntry(table, static_cast<int32_t>(bit)));
    }
    // A named row beyond the value's length starts unchecked: a 3-bit value on a table of 7 gives
    // rows 3 to 6 unchecked. From here on m_checks and m_names have the same size.
    for (size_t bit = 0; bit < m_names.size(); ++bit)
        m_checks.push_back(bit < bits.BitCount &&
                           CBacGeneral::TestBitStringBit(&bits, static_cast<unsigned>(bit)) != 0);
}

std::vector<std::string> CBitStringRules::Lengths() {
    std::vector<std::string> lengths;
    for (unsigned length = 1; length <= kLongest; ++length)
        lengths.push_back(std::to_string(length) + " bits");
    return lengths;
}

// Entry 0 of Lengths is one bit, so 8 rows give index 7. An empty bit string has no entry and
// gives -1.
int CBitStringRules::LengthIndex() const {
    return m_names.empty() ? -1 : static_cast<int>(m_names.size()) - 1;
}

// Index 7 gives 8 rows. Bits that remain keep their state, added ones start unchecked and those
// cut off are forgotten, even if the length grows again. Where a property fixes the rows, or the
// index is out of range, nothing changes.
void CBitStringRules::ChooseLength(int index) {
    if (!m_lengthChosen || index < 0 || index >= static_cast<int>(kLongest))
        return;
    const size_t count = static_cast<size_t>(index) + 1;
    m_checks.resize(count, false);
    m_names.clear();
    for (size_t bit = 0; bit < count; ++bit)
        m_names.push_back("bit-" + std::to_string(bit));
}

// A row out of range is ignored.
void CBitStringRules::Check(size_t row, bool checked) {
    if (row < m_checks.size())
        m_checks[row] = checked;
}

// The result is as long as the list of rows, whatever length the value came in with: a 3-bit value
// shown on 7 named rows goes back with 7 bits.
PELORIX_BIT_STRING CBitStringRules::Value() const {
    PELORIX_BIT_STRING bits{};
    bits.BitCount = static_cast<DWORD>(m_checks.size());
    for (size_t bit = 0; bit < m_checks.size(); ++bit)
        CBacGeneral::SetBitStringBit(&bits, static_cast<unsigned>(bit), m_checks[bit] ? 1 : 0);
    return bits;
}

} // namespace dmq::input
