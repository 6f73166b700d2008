// Switch texts: the readers of Secondary_Info, the P/HTTP Nic
// text and the BDT entries.
#include "util_config.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

bool is_key_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool valid_key(const char* key) {
    if (key == nullptr || *key == '\0')
        return false;
    for (const char* p = key; *p != '\0'; ++p)
        if (!is_key_char(*p))
            return false;
    return true;
}

bool same_letter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// The character after the first switch of that key, or nullptr. At every '/'
// or '-' the following characters are compared with the key; on a full match
// followed by a character that cannot continue a key the switch is found,
// otherwise the scan goes on where the comparison stopped.
const char* find_switch(const char* text, const char* key) {
    const char* p = text;
    while (*p != '\0') {
        if (*p != '/' && *p != '-') {
            ++p;
            continue;
        }
        const char* t = p + 1;
        const char* k = key;
        while (*k != '\0' && *t != '\0' && same_letter(*t, *k)) {
            ++t;
            ++k;
        }
        if (*k == '\0' && !is_key_char(*t))
            return t;
        p = t;
    }
    return nullptr;
}

// Copies the value of a switch whose key ends at p into buf, cut to size - 1
// characters with a NUL (nothing for size 0); false when the switch has no
// value (no ':'). A quoted value ends at the closing quote, two double quotes
// standing for one; an unquoted one at the first white space.
bool switch_value(const char* p, char* buf, size_t size) {
    if (*p != ':')
        return false;
    ++p;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size)
            buf[n++] = c;
    };
    if (*p == '"') {
        for (++p; *p != '\0'; ++p) {
            if (*p == '"') {
                if (p[1] != '"')
                    break;
                ++p;
            }
            put(*p);
        }
    } else {
        for (; *p != '\0' && std::isspace(static_cast<unsigned char>(*p)) == 0; ++p)
            put(*p);
    }
    if (size > 0)
        buf[n] = '\0';
    return true;
}

bool find_value(const char* text, const char* key, char* buf, size_t size) {
    if (text == nullptr || !valid_key(key))
        return false;
    const char* p = find_switch(text, key);
    return p != nullptr && switch_value(p, buf, size);
}

// A number in the "%i" form: optional white space and sign, then decimal,
// 0x-prefixed hexadecimal or 0-prefixed octal; 0 when nothing converts. The
// result is the low 32 bits, as scanf stores into an int.
int32_t scan_int(const char* text) {
    const long long v = std::strtoll(text, nullptr, 0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

} // namespace

extern "C" {

BOOLEAN CmdLineIsKeyPresent(const char* text, const char* key) {
    if (text == nullptr || !valid_key(key))
        return FALSE;
    return find_switch(text, key) != nullptr ? TRUE : FALSE;
}

BOOLEAN CmdLineGetInt(const char* text, const char* key, int32_t* value) {
    // Longer than any number a 64-bit conversion takes, with room for blanks
    // and leading zeros.
    char number[128];
    if (value == nullptr || !find_value(text, key, number, sizeof number))
        return FALSE;
    *value = scan_int(number);
    return TRUE;
}

BOOLEAN CmdLineGetString(const char* text, const char* key, char* buf, uint32_t size) {
    return find_value(text, key, buf, buf == nullptr ? 0 : size) ? TRUE : FALSE;
}

} // extern "C"
