// The host's files that the alarm action dialog lists from: the macro file
// and the zone tables of the image files.
#pragma once

#include <string>
#include <vector>

namespace dmq {

// The macro names of a host macro file, in file order; none when the file
// cannot be read.
std::vector<std::string> ReadHostMacroNames(const std::string& path);

// The zone names of an image file, in file order; none when the file cannot
// be read, its version is unknown or its zone table lies outside the file.
std::vector<std::string> ReadImageZoneNames(const std::string& path);

// The host's own macro file, located through the host.
std::vector<std::string> HostMacroNames();

// The zones of the host image named image, located through the host.
std::vector<std::string> HostImageZoneNames(const std::string& image);

} // namespace dmq
