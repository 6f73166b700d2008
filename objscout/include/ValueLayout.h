// The layout of a rendered value in the browser's value field.
#pragma once

#include <string>
#include <string_view>

namespace objscout {

// How the elements of the outermost list are marked: not at all, or each
// with its position from 1 and ": " (the slots of a priority array, which a
// reader otherwise counts by hand).
enum class ListNumbers { None, Slots };

// Each brace level on lines of its own, indented one TAB per level; commas
// outside parentheses end a line; what stands in parentheses stays on one
// line. The result may be longer than the rendering it lays out.
std::string LayOutValue(std::string_view text, ListNumbers numbers = ListNumbers::None);

} // namespace objscout
