#include "ValueDialogs.h"

#include "ListDlg.h"

namespace {

// The program's dialogs until the input dialogs are installed: the list
// dialog is ours; an input dialog that is not there reports a cancel.
class CDefaultValueDialogs final : public IValueDialogs {
public:
    bool RunValueDialog(QWidget*, ValueDialogRequest&) override { return false; }
    bool RunListDialog(QWidget* parent, CListDialogRules& rules) override {
        CListDlg dialog(rules, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

IValueDialogs* g_installed = nullptr;

} // namespace

IValueDialogs& ValueDialogs() {
    static CDefaultValueDialogs defaults;
    return g_installed != nullptr ? *g_installed : defaults;
}

void SetValueDialogs(IValueDialogs* dialogs) {
    g_installed = dialogs;
}
