/*
 * Runs one field's edit through the dialog, list or editor that its kind selects, and calls the
 * optional confirm step only after the user has accepted; a missing edit counts as not confirmed.
 */
#include "FieldEditRunner.h"

#include "ListDialogRules.h"

namespace dmq::input {

namespace {

bool Confirmed(IValueDialogs& dialogs, FieldEdit& edit) {
    switch (edit.kind) {
    case FieldEdit::Kind::Dialog:
        return dialogs.RunValueDialog(*edit.request);
    case FieldEdit::Kind::List:
        return dialogs.RunListDialog(*edit.list);
    case FieldEdit::Kind::Editor:
        return edit.editor->Edit(dialogs, *edit.contents);
    }
    return false;
}

} // namespace

bool RunFieldEdit(IValueDialogs& dialogs, std::optional<FieldEdit> edit) {
    if (!edit || !Confirmed(dialogs, *edit))
        return false;
    if (edit->confirm)
        edit->confirm(*edit);
    return true;
}

} // namespace dmq::input
