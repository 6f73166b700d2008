// The host macro file: a header line, then one macro per three lines, its
// name between the first "<" and the next ">" of the first of the three.
#include "HostAlarmFiles.h"

#include "brx_host.h"

#include <fstream>

namespace dmq {
namespace {

constexpr size_t kMaxLineLength = 254;
constexpr size_t kMaxNameLength = 255;
constexpr size_t kLinesPerMacro = 3;

std::string CutLine(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxLineLength)
        line.resize(kMaxLineLength);
    return line;
}

} // namespace

std::vector<std::string> ReadHostMacroNames(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return names;
    std::string line;
    if (!std::getline(in, line))
        return names; // the header line
    for (size_t index = 0; std::getline(in, line); ++index) {
        if (index % kLinesPerMacro != 0)
            continue;
        char name[kMaxNameLength + 1];
        if (LstEStr2Str(CutLine(line).c_str(), name, sizeof name) > 0)
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> HostMacroNames() {
    char path[4096];
    if (ZfrGetFileName(BRX_FILE_MACRO, "brxmacro", path, sizeof path) != BRX_OK)
        return {};
    return ReadHostMacroNames(path);
}

} // namespace dmq
