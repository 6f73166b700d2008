/*
 * Builds values in the octet form the store holds and takes string lists and key paths apart
 * again. Numbers are stored low octet first and strings end in a zero octet, so multi_strings can
 * undo multi_string_value.
 */
#include "plxregistry.h"

#include <cstdlib>

namespace plxreg {

Value dword_value(std::string name, uint32_t number) {
    Value v{std::move(name), type_dword, {}};
    // 42 is stored as 2A 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        v.data.push_back(static_cast<uint8_t>(number >> shift));
    return v;
}

Value string_value(std::string name, std::string_view text) {
    Value v{std::move(name), type_string, {text.begin(), text.end()}};
    v.data.push_back(0);
    return v;
}

Value multi_string_value(std::string name, const std::vector<std::string>& strings) {
    Value v{std::move(name), type_multi_string, {}};
    for (const std::string& s : strings) {
        v.data.insert(v.data.end(), s.begin(), s.end());
        v.data.push_back(0);
    }
    // The extra zero ends the list: {"ab"} becomes 61 62 00 00. An empty string inside the list
    // would read back as its end.
    v.data.push_back(0);
    return v;
}

Value binary_value(std::string name, std::vector<uint8_t> octets) {
    return Value{std::move(name), type_binary, std::move(octets)};
}

std::vector<std::string> multi_strings(const Value& value) {
    std::vector<std::string> out;
    std::string current;
    for (uint8_t c : value.data) {
        if (c != 0) {
            current += static_cast<char>(c);
        } else if (current.empty()) {
            return out;
        } else {
            out.push_back(std::move(current));
            current.clear();
        }
    }
    // A last string without its zero is still taken.
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::pair<std::string_view, std::string_view> split_last(std::string_view path) {
    size_t cut = path.rfind('\\');
    // Without a backslash the whole path is the last name. Both views point into path.
    if (cut == std::string_view::npos)
        return {std::string_view(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

std::string default_store_path() {
    const char* env = std::getenv("PELORIX_REGISTRY");
    // A variable set to nothing counts as unset.
    if (env != nullptr && *env != '\0')
        return env;
    return "/etc/pelorix/pelorix.reg";
}

} // namespace plxreg
