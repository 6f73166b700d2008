// The value dialogs a window opens over itself: the input dialogs, with
// their errors in Qt message boxes, and the list dialog. A window that lets
// the user edit a value hands these to the editor or the rules it starts;
// the value model holds no dialogs of its own, so an edit cannot start
// without them. Called on the GUI thread only.
#pragma once

#include "ValueDialogs.h"
#include "plx_prompt_qt.h"

class QWidget;

class CWindowValueDialogs final : public IValueDialogs {
public:
    explicit CWindowValueDialogs(QWidget* parent) : m_parent(parent) {}

    bool RunValueDialog(ValueDialogRequest& request) override;
    bool RunListDialog(CListDialogRules& rules) override;

private:
    QWidget* m_parent;
    plxprompt::QtMessageBox m_errors;
};

// Puts a test's scripted dialogs in the place of every window's Qt dialogs
// (not owned; null brings the Qt dialogs back).
void SetValueDialogs(IValueDialogs* dialogs);
