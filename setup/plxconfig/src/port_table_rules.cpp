// The port-table dialog's rules.
#include "port_table_rules.h"

#include <cstdio>

#include "control_ids.h"
#include "field_names.h"
#include "messages.h"
#include "plx_standard_options.h"
#include "reg_key.h"

namespace plxcfg {

namespace {

// Turns the port table into list rows, carries out the list's commands and decides whether the
// table may be saved. The commands share one path: check the selection, change the table, let
// Refresh redraw the rows and buttons, then call changed_. Edits run through the edit_ callback,
// and when it returns false the command ends without a redraw or a notification. CheckPortTable
// relies on the states from GetPortState and puts its questions to the user through box_.
constexpr const char* kVersionPath = "SOFTWARE\\Ostrelan\\Pelorix\\CurrentVersion";
constexpr uint32_t kMissing = 0xFFFFFFFFu;

// One line per invalid port: its row, its name, its kind and identifier, and
// the field its checks find wrong first, with the check's own message where
// it says more than that a field is wrong.
std::string DescribeInvalid(const PortTable& table) {
    std::string lines;
    const auto& ports = table.ports();
    for (size_t i = 0; i < ports.size(); ++i) {
        const Port& port = *ports[i];
        const std::optional<Problem> problem = port.Validate(table.host());
        // Duplicates pass Validate and are not listed here; rows are numbered from 1, so the port
        // at index 0 is "Row 1".
        if (!problem)
            continue;
        if (!lines.empty())
            lines += "\n";
        // The point-to-point and virtual kinds have no protocol text of
        // their own; their type names them.
        const std::string protocol = port.GetProtocolText();
        const std::string kind = protocol == "n/a" ? port.GetTypeText() : protocol;
        lines += "Row " + std::to_string(i + 1) + ", \"" + port.GetLabelText() + "\" (" + kind +
                 ", Port ID " + port.GetPortIdText() + "): " + FieldName(problem->control);
        if (problem->message != kMessageInvalidField)
            lines += ": " + MessageText(problem->message);
    }
    return lines;
}

} // namespace

std::string TableTitle(plxreg::Store& store) {
    std::string version = std::string("v") + plxcli::ProjectVersion();
    std::shared_ptr<const plxreg::Tree> tree;
    if (store.snapshot(tree) == 0 && tree != nullptr) {
        const RegReadKey machine = RegReadKey::LocalMachine(*tree);
        RegReadKey key;
        // Both values must exist, otherwise the program's own version stays in the title. With 3
        // and 1 the text becomes "v3.1".
        if (key.OpenForRead(machine, kVersionPath) && key.HasValue("MajorVersion") &&
            key.HasValue("MinorVersion")) {
            // Two 32-bit numbers take at most 10 digits each, so the longest text is 22 characters
            // plus the terminator.
            char text[32];
            std::snprintf(text, sizeof text, "v%lu.%lu",
                          static_cast<unsigned long>(key.ReadDword("MajorVersion", kMissing)),
                          static_cast<unsigned long>(key.ReadDword("MinorVersion", kMissing)));
            version = text;
        }
    }
    std::string title = MessageText(kMessageTitle);
    // The title message must contain "%s": if find returned npos, replace would throw
    // std::out_of_range.
    title.replace(title.find("%s"), 2, version);
    return title;
}

// The index must be below the number of ports, and the texts must keep the order of kColumns.
Row PortTableRules::RowOf(size_t index) const {
    const Port& port = *table_.ports()[index];
    Row row{{port.GetPortIdText(), port.GetAttachedText(), port.GetDnetText(), port.GetTypeText(),
             port.GetProtocolText(), port.GetNicText(), port.GetSecondaryInfoText(),
             port.GetLabelText()}};
    const PortState state = table_.GetPortState(index);
    // State goes before type, so a detached port gets the problem icon too, like a duplicate or an
    // invalid one.
    if (state != kPortAttached)
        row.icon = kIconProblem;
    else if (port.GetType() == kTypeVirtual)
        row.icon = kIconVirtual;
    else if (port.GetType() == kTypePointToPoint)
        row.icon = kIconPointToPoint;
    else
        row.icon = kIconPhysical;
    return row;
}

void PortTableRules::Fill() {
    Refresh(0);
}

// The state of a port depends on the ports before it, so every row is
// rendered again after a change.
void PortTableRules::Refresh(int select) {
    std::vector<Row> rows;
    for (size_t i = 0; i < table_.ports().size(); ++i)
        rows.push_back(RowOf(i));
    controls_.SetRows(ctl::kPortList, rows);
    controls_.Select(ctl::kPortList, select);
    UpdateButtons();
}

void PortTableRules::UpdateButtons() {
    const size_t count = table_.ports().size();
    // The same limit is tested again in OnAdd, so the table cannot grow past kMaxPorts even if the
    // command arrives by another way than the button.
    controls_.SetEnabled(ctl::kAdd, count < kMaxPorts);
    controls_.SetEnabled(ctl::kEdit, count >= 1);
    controls_.SetEnabled(ctl::kRemove, count >= 1);
    controls_.SetEnabled(ctl::kUp, count >= 2);
    controls_.SetEnabled(ctl::kDown, count >= 2);
}

void PortTableRules::OnEdit() {
    const int selected = controls_.Selected(ctl::kPortList);
    // A negative selection means that no row is selected; it has to be caught before the cast to
    // size_t makes it huge.
    if (selected < 0 || static_cast<size_t>(selected) >= table_.ports().size())
        return;
    if (!edit_(*table_.ports()[static_cast<size_t>(selected)]))
        return;
    Refresh(selected);
    changed_();
}

void PortTableRules::OnAdd(PortKind kind) {
    if (table_.ports().size() >= kMaxPorts)
        return;
    std::unique_ptr<Port> port = NewPort(kind, table_.host());
    // The new port is edited before it joins the table, so cancelling its dialog simply destroys
    // it.
    if (port == nullptr || !edit_(*port))
        return;
    table_.ports().push_back(std::move(port));
    // The first port of an empty table gets selected; later additions go to the end and leave the
    // selection where it was.
    const int only = table_.ports().size() == 1 ? 0 : controls_.Selected(ctl::kPortList);
    Refresh(only);
    changed_();
}

void PortTableRules::OnRemove() {
    auto& ports = table_.ports();
    const int selected = controls_.Selected(ctl::kPortList);
    if (selected < 0 || static_cast<size_t>(selected) >= ports.size())
        return;
    ports.erase(ports.begin() + selected);
    // The selection stays on the same row number, or moves up when the last row went: removing row
    // index 2 of three selects index 1. An emptied table selects -1.
    Refresh(ports.empty() ? -1 : std::min(selected, static_cast<int>(ports.size()) - 1));
    changed_();
}

// The caller makes sure that upper + 1 is still a valid index. Only the pointers change places, so
// each port takes its origin along and Save still finds its stored values.
void PortTableRules::Swap(int upper) {
    std::swap(table_.ports()[static_cast<size_t>(upper)],
              table_.ports()[static_cast<size_t>(upper) + 1]);
}

void PortTableRules::OnUp() {
    const int selected = controls_.Selected(ctl::kPortList);
    // The top row, index 0, has nowhere to go up, hence the limit of 1 instead of 0.
    if (selected < 1 || static_cast<size_t>(selected) >= table_.ports().size())
        return;
    Swap(selected - 1);
    Refresh(selected - 1);
    changed_();
}

void PortTableRules::OnDown() {
    const int selected = controls_.Selected(ctl::kPortList);
    if (selected < 0 || static_cast<size_t>(selected) + 1 >= table_.ports().size())
        return;
    Swap(selected);
    Refresh(selected + 1);
    changed_();
}

bool PortTableRules::CheckPortTable() {
    const auto& ports = table_.ports();
    if (ports.empty())
        return AskOkCancel(box_, kMessageTooFewPorts);
    size_t non_virtual = 0;
    size_t non_ptp = 0;
    bool invalid_shown = false;
    bool duplicate_shown = false;
    for (size_t i = 0; i < ports.size(); ++i) {
        const PortState state = table_.GetPortState(i);
        if (state == kPortAttached || state == kPortDetached) {
            // Only attached and detached ports count. A port that is neither virtual nor
            // point-to-point adds to both sums; a virtual port and a point-to-point port together
            // also satisfy both, but two virtual ports leave non_virtual at 0.
            non_virtual += ports[i]->GetType() != kTypeVirtual ? 1 : 0;
            non_ptp += ports[i]->GetType() != kTypePointToPoint ? 1 : 0;
            continue;
        }
        // The reference picks the flag of this kind of problem, so the user is asked at most once
        // about invalid ports and once about duplicates, with the first such row selected. The
        // question about invalid ports already lists them all.
        bool& shown = state == kPortInvalid ? invalid_shown : duplicate_shown;
        if (shown)
            continue;
        shown = true;
        controls_.Select(ctl::kPortList, static_cast<int>(i));
        const bool go_on = state == kPortInvalid
                               ? AskOkCancel(box_, kMessageInvalidEntries, DescribeInvalid(table_))
                               : AskOkCancel(box_, kMessageDuplicates);
        if (!go_on)
            return false;
    }
    if (non_virtual > 0 && non_ptp > 0)
        return true;
    // Too few usable ports is a question and not a refusal: the user can still confirm the save.
    return AskOkCancel(box_, kMessageTooFewPorts);
}

} // namespace plxcfg
