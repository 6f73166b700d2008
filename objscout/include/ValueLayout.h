// The layout of a rendered value in the browser's value field.
#pragma once

#include <string>
#include <string_view>

namespace objscout {

// Each brace level on lines of its own, indented one TAB per level; commas
// outside parentheses end a line; what stands in parentheses stays on one
// line. The result may be longer than the rendering it lays out.
std::string LayOutValue(std::string_view text);

} // namespace objscout
