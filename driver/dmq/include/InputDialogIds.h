// The control ids of the input dialogs: their widgets carry them as their
// object name (ControlName), and the tests find them by it.
#pragma once

namespace dmqctl::input {

// The label that names the value above a dialog's fields (every input
// dialog and the priority dialog).
inline constexpr int kLabel = 20118;

// The number dialog (CInputDlg): its caption, its unit and the number.
inline constexpr int kNumberCaption = 1031;
inline constexpr int kNumberUnit = 1032;
inline constexpr int kNumber = 1033;

} // namespace dmqctl::input
