/*
 * Opens the value and list dialogs over m_parent, unless SetValueDialogs has set a scripted
 * object, which then answers both calls. Setting null brings the Qt dialogs back.
 */
#include "WindowValueDialogs.h"

#include "InputDialogs.h"
#include "ListDlg.h"

namespace {

// Not owned: the object must live until it is replaced.
IValueDialogs* g_scripted = nullptr;

} // namespace

bool CWindowValueDialogs::RunValueDialog(ValueDialogRequest& request) {
    if (g_scripted != nullptr)
        return g_scripted->RunValueDialog(request);
    return RunInputDialog(m_parent, request, m_errors);
}

bool CWindowValueDialogs::RunListDialog(CListDialogRules& rules) {
    if (g_scripted != nullptr)
        return g_scripted->RunListDialog(rules);
    CListDlg dialog(rules, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void SetValueDialogs(IValueDialogs* dialogs) {
    g_scripted = dialogs;
}
