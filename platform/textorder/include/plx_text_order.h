// The order of names in the windows' lists: text in character order, except
// that a run of decimal digits compares as the number it writes, so that
// "Zone 2" comes before "Zone 10".
#pragma once

#include <string_view>

namespace plxtext {

// Negative when a comes before b, 0 when they are the same text, positive
// when a comes after b. Leading zeros do not change a number's value; two
// texts that differ only in them ("07", "7") are ordered by their characters,
// so the order is total. Characters other than the ASCII digits compare by
// their byte values (the code points' order for UTF-8).
int CompareNumbersByValue(std::string_view a, std::string_view b);

inline bool NumbersByValueLess(std::string_view a, std::string_view b) {
    return CompareNumbersByValue(a, b) < 0;
}

} // namespace plxtext
