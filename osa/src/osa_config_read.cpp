// Reading configuration values: numbers, strings and string lists, with the
// size protocol of the string readers. A number read as a text, or a text as
// a number, gives the default and a warning.
#include <cinttypes>
#include <cstring>

#include "osa.h"
#include "osa_config.h"

namespace {

// A value of the wrong type is never taken silently: the log names it and
// what is used instead (rate-limited, since some values are read per
// request).
void log_wrong_type(const char* path, const char* stored, const char* wanted,
                    const std::string& used) {
    OSALogLimited(OSA_LOG_WARNING, "Config: %s is a %s, not a %s; %s is used", path, stored, wanted,
                  used.c_str());
}

const char* type_name(uint32_t type) {
    switch (type) {
    case plxreg::type_string:
    case plxreg::type_expand_string:
        return "string";
    case plxreg::type_multi_string:
        return "string list";
    case plxreg::type_dword:
        return "dword";
    default:
        return "binary value";
    }
}

// The octets a string reader hands out: the stored value, with the NULs that
// a string (one) or string list (two) must end with added when missing.
std::vector<uint8_t> terminated(std::vector<uint8_t> data, bool list) {
    if (data.empty())
        return data;
    if (data.back() != 0)
        data.push_back(0);
    if (list && data.size() >= 2 && data[data.size() - 2] != 0)
        data.push_back(0);
    return data;
}

BOOLEAN read_stored(const std::vector<uint8_t>& octets, char* buf, uint32_t* size) {
    // A value stored with no octets reads as the empty string.
    static const std::vector<uint8_t> empty_string(1, 0);
    const std::vector<uint8_t>& text = octets.empty() ? empty_string : octets;
    uint32_t needed = static_cast<uint32_t>(text.size());
    if (buf != nullptr && *size < needed) {
        *size = needed;
        return FALSE;
    }
    if (buf != nullptr)
        std::memcpy(buf, text.data(), needed);
    *size = needed;
    return TRUE;
}

BOOLEAN read_default(const char* def, bool list, char* buf, uint32_t* size) {
    const char* text = def != nullptr ? def : "";
    uint32_t needed = list ? static_cast<uint32_t>(osa::multi_string_length(text))
                           : static_cast<uint32_t>(std::strlen(text) + 1);
    if (buf == nullptr) {
        *size = needed;
        return TRUE;
    }
    if (*size < needed)
        return FALSE;
    std::memcpy(buf, text, needed);
    return TRUE;
}

BOOLEAN read_text(const char* path, char* buf, uint32_t* size, const char* def, bool list) {
    if (path == nullptr || size == nullptr)
        return FALSE;
    std::optional<plxreg::Value> value = osa::config_value(path);
    if (value && value->type != plxreg::type_dword)
        return read_stored(terminated(std::move(value->data), list), buf, size);
    if (value)
        log_wrong_type(path, type_name(value->type), list ? "string list" : "string",
                       std::string("\"") + (def != nullptr ? def : "") + "\"");
    return read_default(def, list, buf, size);
}

} // namespace

// Only a DWORD is a number; any other stored type gives the default.
extern "C" PLX_EXPORT BOOLEAN OSAReadLong(const char* path, int32_t* value, int32_t def) {
    if (value == nullptr)
        return TRUE;
    std::optional<plxreg::Value> stored = osa::config_value(path);
    if (stored && stored->type == plxreg::type_dword && stored->data.size() == 4) {
        std::memcpy(value, stored->data.data(), 4);
        return TRUE;
    }
    if (stored)
        log_wrong_type(path,
                       stored->type == plxreg::type_dword ? "dword of a wrong length"
                                                          : type_name(stored->type),
                       "dword", std::to_string(static_cast<uint32_t>(def)));
    *value = def;
    return TRUE;
}

extern "C" PLX_EXPORT BOOLEAN OSAReadString(const char* path, char* buf, uint32_t* size,
                                            const char* def) {
    return read_text(path, buf, size, def, false);
}

extern "C" PLX_EXPORT BOOLEAN OSAReadMultiString(const char* path, char* buf, uint32_t* size,
                                                 const char* def) {
    return read_text(path, buf, size, def, true);
}
