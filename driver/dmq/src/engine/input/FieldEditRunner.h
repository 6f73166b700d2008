// Runs what a value's rules asked for when one of their fields is edited:
// the dialog it names is opened through dialogs, and on confirm the answer
// goes back to the rules. Called on the GUI thread only.
#pragma once

#include <optional>

#include "FieldEdit.h"

namespace dmq::input {

// True when the user confirmed. Where the rules asked for nothing (the
// field's current kind has no value to enter) nothing opens and nothing
// changes.
bool RunFieldEdit(IValueDialogs& dialogs, std::optional<FieldEdit> edit);

} // namespace dmq::input
