#include "ValueDialogs.h"

#include "InputDialogs.h"
#include "ListDlg.h"
#include "plx_prompt_qt.h"

namespace {

// The program's dialogs: the input dialogs, with their errors in Qt message
// boxes, and the list dialog.
class CDefaultValueDialogs final : public IValueDialogs {
public:
    bool RunValueDialog(QWidget* parent, ValueDialogRequest& request) override {
        return RunInputDialog(parent, request, m_errors);
    }
    bool RunListDialog(QWidget* parent, CListDialogRules& rules) override {
        CListDlg dialog(rules, parent);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    plxprompt::QtMessageBox m_errors;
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
