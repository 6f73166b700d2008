// The text a host tag takes from a property value.
#pragma once

#include <cstddef>

#include "plxclient.h"

namespace brxlink {

// Characters of a tag text without its terminator; the caller's buffer holds
// one more.
inline constexpr size_t kTagTextMax = 255;
// "2004-03-07"
inline constexpr size_t kDateTextLength = 10;

// "2004-03-07", asterisks for unspecified fields; out holds 11 characters.
void TagDateText(const PELORIX_DATE& date, char* out);
// "14:05:00" without hundredths; out holds 9 characters.
void TagTimeText(const PELORIX_TIME& time, char* out);
// A string cut to 255 characters, a date, a time, a date and a time, or the
// rendering of any other value in at most 254 characters.
void TagText(const PELORIX_PROPERTY_CONTENTS& value, PELORIX_PROPERTY_ID property, char* text);

} // namespace brxlink
