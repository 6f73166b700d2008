/*
 * Turns service results into lists ready for display or print: each builder makes a ReportList
 * from its template id, title and column headings, counts the entries in the footer text, then
 * adds one row of cell texts per entry. The cells go through small text helpers, which let
 * CBacGeneral print identifiers and bit strings or look enumerated values up in its tables. An
 * empty input gives a list without rows whose count text starts with 0.
 */
#include "ReportLists.h"

#include <array>

#include "BacGeneral.h"

namespace objscout {
namespace {

// Printed texts of the list cells stay well below this.
constexpr int32_t kCellText = 256;

// Hands print a zero-filled buffer and its size, then reads the text up to the first zero byte. If
// print writes nothing, the result is an empty string.
template <typename Print> std::string Printed(Print print) {
    std::array<char, kCellText> text{};
    print(text.data(), static_cast<int32_t>(text.size()));
    return text.data();
}

// The property picks the table and value the entry in it, so one helper serves both event states
// and event types.
std::string TableText(PELORIX_PROPERTY_ID property, uint32_t value) {
    return CBacGeneral::GetTableEntry(CBacGeneral::MapPropIDToTableID(property),
                                      static_cast<int32_t>(value));
}

std::string Counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what + " reported";
}

} // namespace

std::string ObjectIdText(const PELORIX_OBJECT_ID& id) {
    return Printed([&](char* t, int32_t n) { CBacGeneral::PrintObjectID(t, n, &id); });
}

std::string EventStateText(uint32_t state) {
    return TableText(PLX_PROP_EVENT_STATE, state);
}

std::string EventTypeText(uint32_t type) {
    return TableText(PLX_PROP_EVENT_TYPE, type);
}

ReportList ObjectReportList(const std::vector<ObjectReport>& reports) {
    ReportList list{kObjectListTemplate,
                    "Object list",
                    {{"Device", 60}, {"Object", 150}, {"Name", 200}},
                    {},
                    Counted(reports.size(), "object(s)")};
    // The cells of a row are matched to the columns by position, so a new column needs its cell at
    // the same place here.
    for (const ObjectReport& r : reports)
        list.rows.push_back(
            {std::to_string(r.device), ObjectIdText({r.objectType, r.objectInstance}), r.name});
    return list;
}

ReportList AlarmSummaryList(const std::vector<PELORIX_ALARM_SUMMARY>& entries) {
    ReportList list{kAlarmSummaryTemplate,
                    "Alarm summary",
                    {{"Object", 150}, {"State", 60}, {"Acked transitions", 100}},
                    {},
                    Counted(entries.size(), "alarm(s)")};
    for (const PELORIX_ALARM_SUMMARY& e : entries) {
        // The printers take a reference or an address, so they get locals of this pass, which live
        // until the row is finished.
        const PELORIX_OBJECT_ID id = e.ObjectID;
        const PELORIX_BIT_STRING acked = e.Acked;
        list.rows.push_back(
            {ObjectIdText(id), EventStateText(e.State), Printed([&](char* t, int32_t n) {
                 CBacGeneral::PrintBitString(t, n, &acked, PLX_PROP_EVENT_ENABLE, 1);
             })});
    }
    return list;
}

ReportList EnrollmentSummaryList(const std::vector<PELORIX_ENRL_SUMMARY>& entries) {
    ReportList list{kEnrollmentSummaryTemplate,
                    "Enrollment summary",
                    {{"Object", 150},
                     {"Type", 105},
                     {"State", 60},
                     {"Pr.", 30, true},
                     {"Notif. class", 70, true}},
                    {},
                    Counted(entries.size(), "enrollment(s)")};
    for (const PELORIX_ENRL_SUMMARY& e : entries) {
        const PELORIX_OBJECT_ID id = e.ObjectID;
        list.rows.push_back({ObjectIdText(id), EventTypeText(e.EventType),
                             EventStateText(e.EventState), std::to_string(e.Priority),
                             std::to_string(e.NotClass)});
    }
    return list;
}

} // namespace objscout
