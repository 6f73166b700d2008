// Property values as the browser prints them: numbers in their shortest
// form, texts quoted, object identifiers as TYPE:INSTANCE, bit strings as 0
// and 1, priority-array slots as null or their value, several elements
// joined by commas.
#pragma once

#include <string>

#include "plxclient.h"

namespace browse {

// A number with at most four decimals, without trailing zeros.
std::string NumberText(double value);

// A text in double quotes, with quotes, backslashes and control characters
// escaped.
std::string QuotedText(const std::string& text);

// The elements of a decoded value; "?TYPE" for a data type it does not show.
std::string ValueText(const PELORIX_PROPERTY_CONTENTS& value);

// The name of a standard object type the table shows, or "type-N".
std::string ObjectTypeName(DWORD type);

} // namespace browse
