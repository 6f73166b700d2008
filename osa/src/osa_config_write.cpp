// Writing and deleting configuration values. Writes create the keys on the
// way; nothing is logged on failure.
#include <cerrno>

#include "osa.h"
#include "osa_config.h"

namespace {

BOOLEAN write_value(const char* path, plxreg::Value value) {
    if (path == nullptr)
        return FALSE;
    osa::ConfigPath where = osa::config_path(path);
    value.name = where.name;
    return osa::config_change([&](plxreg::Tree& tree) { return tree.set_value(where.key, value); });
}

} // namespace

extern "C" PLX_EXPORT BOOLEAN OSAWriteLong(const char* path, int32_t value) {
    return write_value(path, plxreg::dword_value("", static_cast<uint32_t>(value)));
}

extern "C" PLX_EXPORT BOOLEAN OSAWriteString(const char* path, const char* value) {
    if (value == nullptr)
        return FALSE;
    return write_value(path, plxreg::string_value("", value));
}

extern "C" PLX_EXPORT BOOLEAN OSAWriteMultiString(const char* path, const char* value) {
    if (value == nullptr)
        return FALSE;
    const auto* octets = reinterpret_cast<const uint8_t*>(value);
    return write_value(path, plxreg::Value{"",
                                           plxreg::type_multi_string,
                                           {octets, octets + osa::multi_string_length(value)}});
}

// Deletes the value of that name, or else the key of that name with
// everything below it.
extern "C" PLX_EXPORT BOOLEAN OSADeleteKey(const char* path) {
    if (path == nullptr)
        return FALSE;
    osa::ConfigPath where = osa::config_path(path);
    return osa::config_change([&](plxreg::Tree& tree) {
        if (tree.erase_value(where.key, where.name) == 0)
            return 0;
        return where.name.empty() ? ENOENT : tree.erase_key(where.key + "\\" + where.name);
    });
}
