// The APDU settings pcnode takes from the driver's INT file ("XDIBCN??.INT"
// in the current folder): eight keys, each setting one field of the
// library's APDU defaults and its presence bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plxapicore.h"

namespace pcnode {

struct IntLine {
    std::string key;
    int32_t value = 0;
};

// The lines of an INT file's text: text lines of at most 255 characters (a
// longer one goes on as the next), each whose first blank-delimited word has
// 1 to 40 characters, with the rest read as a signed decimal number (0 when
// none is there).
std::vector<IntLine> ParseIntText(std::string_view text);

// The first by name of the regular files in folder whose names match
// "XDIBCN??.INT" without regard to case; nothing when none does.
std::optional<std::filesystem::path> FindIntFile(const std::filesystem::path& folder);

// Clears the record's presence mask, then for each key of the table the
// first line with that key (compared without regard to case) sets its field
// and its bit.
void ApplyApduKeys(const std::vector<IntLine>& lines, PELORIX_APDU_PROP& props);

} // namespace pcnode
