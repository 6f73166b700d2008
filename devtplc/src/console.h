// The compiler's messages on the standard output.
#pragma once

#include <string>

namespace devtplc {

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a message as it stands.
void Say(const std::string& text);

} // namespace devtplc
