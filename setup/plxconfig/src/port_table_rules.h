// The rules of the port-table dialog without its widgets: the rows and their
// icons, the buttons' enabling, the commands Edit, Add, Remove, Up and Down,
// the check before a save, and the title.
#pragma once

#include <functional>
#include <string>

#include "control_ids.h"
#include "controls.h"
#include "plx_prompt.h"
#include "plxregistry.h"
#include "port_table.h"

namespace plxcfg {

// Row icons by the port's state and type.
enum RowIcon : uint32_t {
    kIconPhysical = 100,
    kIconVirtual = 101,
    kIconPointToPoint = 102,
    kIconProblem = 103,
};

// The kinds of the Add menu, in its order, with their entries.
struct AddEntry {
    uint32_t command;
    const char* text;
    PortKind kind;
};
inline constexpr AddEntry kAddMenu[] = {
    {ctl::kAddPointToPoint, "Point-To-Point", PortKind::Ptp},
    {ctl::kAddVirtual, "Virtual", PortKind::Virtual},
    {ctl::kAddBip, "BACnet/IP", PortKind::Bip},
    {ctl::kAddEthernet, "Ethernet", PortKind::Ethernet},
};

// The column titles of the list: the port's fields, then its name in the
// service's log lines.
inline constexpr const char* kColumns[] = {"Port ID",  "Attached", "Network Num", "Type",
                                           "Protocol", "NIC",      "Sec. Info",   "Label"};

// The window title: message 112 with "v%lu.%lu" of the installed version,
// or, where the store names none (a store made by hand, a build run where it
// was built), the version of the program itself, as its --version says.
std::string TableTitle(plxreg::Store& store);

class PortTableRules {
public:
    // Edits a port in its dialog; true when the user confirmed.
    using EditPort = std::function<bool(Port&)>;
    // Called after every change of the list.
    using Changed = std::function<void()>;

    PortTableRules(PortTable& table, Controls& controls, plxprompt::MessageBox& box, EditPort edit,
                   Changed changed)
        : table_(table), controls_(controls), box_(box), edit_(std::move(edit)),
          changed_(std::move(changed)) {}

    // Rows of every port, the first selected, and the buttons.
    void Fill();
    void OnEdit();
    void OnAdd(PortKind kind);
    void OnRemove();
    void OnUp();
    void OnDown();
    // The check before a save: true when the table may be saved.
    bool CheckPortTable();

    Row RowOf(size_t index) const;

private:
    void Refresh(int select);
    void UpdateButtons();
    void Swap(int upper);

    PortTable& table_;
    Controls& controls_;
    plxprompt::MessageBox& box_;
    EditPort edit_;
    Changed changed_;
};

} // namespace plxcfg
