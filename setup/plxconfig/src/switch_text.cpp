// Switch readers on the service's own, so that both read a text alike; the
// unquoted run and the conversion of numbers are this library's rule.
#include "switch_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "util_config.h"

namespace plxcfg {

namespace {

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Where the value of the first switch of that name starts (after its ':'),
// or npos when the switch is missing or has no value.
size_t value_start(const std::string& text, const char* name) {
    const size_t length = std::strlen(name);
    for (size_t at = 0; at < text.size(); ++at) {
        if ((text[at] != '/' && text[at] != '-') || at + 1 + length > text.size() ||
            strncasecmp(text.c_str() + at + 1, name, length) != 0 ||
            is_name_char(text.c_str()[at + 1 + length]))
            continue;
        const size_t colon = at + 1 + length;
        return text.c_str()[colon] == ':' ? colon + 1 : std::string::npos;
    }
    return std::string::npos;
}

} // namespace

bool HasSwitch(const std::string& text, const char* name) {
    return CmdLineIsKeyPresent(text.c_str(), name) != FALSE;
}

bool GetSwitchString(const std::string& text, const char* name, std::string& value, size_t size,
                     std::string_view def) {
    const size_t start = value_start(text, name);
    if (start == std::string::npos || size == 0) {
        value = std::string(def.substr(0, size == 0 ? 0 : std::min(def.size(), size - 1)));
        return start != std::string::npos;
    }
    std::vector<char> buffer(size);
    CmdLineGetString(text.c_str(), name, buffer.data(), static_cast<uint32_t>(size));
    value = buffer.data();
    if (text[start] != '"') {
        size_t run = 0;
        while (run < value.size() && is_name_char(value[run]))
            ++run;
        value.resize(run);
    }
    return true;
}

int32_t GetSwitchNumber(const std::string& text, const char* name, int32_t def) {
    std::string value;
    constexpr size_t kNumberSize = 128;
    if (!GetSwitchString(text, name, value, kNumberSize, ""))
        return def;
    if (text[value_start(text, name)] == '"')
        return 0;
    const long long number = std::strtoll(value.c_str(), nullptr, 0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(number)));
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
    return out;
}

} // namespace plxcfg
