// Pass 2: parses the tokens of a device description and writes the template
// source.
#pragma once

#include <cstdio>
#include <string>

namespace devtplc {

// Compiles the token file into the output file; reports errors, and on failure
// removes the output file. True when the template was written.
bool CompileTokens(std::FILE* tokens, const std::string& outputName, const std::string& label);

} // namespace devtplc
