// Pass 1: cuts the object section of a device description into tokens.
#pragma once

#include <cstdio>

namespace devtplc {

inline constexpr char kSectionMarker[] = "List of Objects in test device:";
inline constexpr char kEndMarker[] = "End of BACnet Protocol Implementation Conformance Statement";

// Reads the input file's object section and writes one "%04u <token>" line per
// token into the token file. Reports its errors; false when it failed.
bool WriteTokens(const char* inputName, std::FILE* tokens);

} // namespace devtplc
