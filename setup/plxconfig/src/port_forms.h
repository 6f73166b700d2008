// The rules of the port dialogs without their widgets: filling the controls
// from a port, building a new port from them, checking it and taking it over
// (the OK routine every port dialog and every B/IP page shares), and the
// commands of the dialogs' own controls.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "controls.h"
#include "plx_prompt.h"
#include "port.h"

namespace plxcfg {

// A port built from a dialog's controls, or the problem of a value that the
// port's fields cannot hold (a UDP port of 70000) and that would otherwise be
// cut to size unseen.
struct Built {
    std::unique_ptr<Port> port;
    std::optional<Problem> problem;
};

// Fills the dialog of the port's kind (not B/IP, whose pages fill themselves).
void FillPortDialog(const Port& port, Controls& controls, const HostResources& host);
// A new port of like's kind from the dialog's controls.
Built ReadPortDialog(const Port& like, const Controls& controls, const HostResources& host);

// The check of the OK routine, without a word to the user: when the built
// port passes its checks, target takes its values and nothing comes back;
// otherwise the problem, with target unchanged.
std::optional<Problem> TakeOver(Port& target, Built built, const HostResources& host);
// Shows a failed check: the failing control gets the focus with its text
// selected, and the rule's message is shown.
void ShowProblem(const Problem& problem, Controls& controls, plxprompt::MessageBox& box);
// The OK routine: TakeOver, and ShowProblem when it fails; true when target
// took the values.
bool PortDialogOk(Port& target, Built built, Controls& controls, const HostResources& host,
                  plxprompt::MessageBox& box);

// The common fields: port identifier 510, network number 512 (for the kinds
// that have one) and attached 511.
void FillCommon(const Port& port, Controls& controls);
void ReadCommon(const Controls& controls, Port& port);

// A decimal number without sign, as an unsigned-number field gives it;
// nothing for a text that is not one (an empty field among them).
std::optional<uint64_t> UnsignedOf(const std::string& text);
// The text cut to at most length characters, as a field of that length
// takes it.
std::string Cut(std::string text, size_t length);
// The "%i" value of a text as a 32-bit number, 0 when nothing converts.
int32_t IntOf(const std::string& text);

// Point-to-point dialog: fill and read, and the commands of its controls
// (true when the command was one of them). parent is the dialog's window, for
// the dialogs the commands open.
void FillPtpDialog(const PtpPort& port, Controls& controls, const HostResources& host);
std::unique_ptr<PtpPort> ReadPtpDialog(const Controls& controls);
// A change of the edit text of a combo box (562 or 565) or of the selection
// of the COM list (560).
void OnPtpTextChanged(uint32_t id, Controls& controls);
// Add and Remove of the networks (563, 564) and of the incoming passwords
// (566, 567); the modem check box (574).
void OnListCommand(uint32_t id, Controls& controls);

// P/HTTP dialog.
void FillPhttpDialog(const PhttpPtpPort& port, Controls& controls);
std::unique_ptr<PhttpPtpPort> ReadPhttpDialog(const Controls& controls);
// "Client" (640) or "Server" (641) clicked: the proxy fields follow.
void OnPhttpSide(Controls& controls);

} // namespace plxcfg
