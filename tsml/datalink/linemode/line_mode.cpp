// The mode text of a serial line read into its line settings.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dl_line_mode.h"

namespace comm {
namespace {

// Reads a mode text in two steps. The text is first cut at its commas into lower-case fields
// without blanks, then one small parser per field turns the field into a termios value or refuses
// it. parse_mode runs the parsers in field order and stops at the first refusal, so settings of
// earlier fields may already be written by then.
struct Speed {
    uint32_t baud;
    speed_t speed;
};
constexpr Speed kSpeeds[] = {{110, B110},     {300, B300},       {600, B600},
                             {1200, B1200},   {2400, B2400},     {4800, B4800},
                             {9600, B9600},   {19200, B19200},   {38400, B38400},
                             {57600, B57600}, {115200, B115200}, {230400, B230400}};

std::vector<std::string> fields_of(const char* text) {
    std::vector<std::string> fields(1);
    // Each comma opens a new field, so "9600,,7" gives "9600", "" and "7", and an empty text gives
    // one empty field.
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ',')
            fields.emplace_back();
        else if (*c != ' ' && *c != '\t')
            fields.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return fields;
}

bool parse_speed(const std::string& field, speed_t* speed) {
    char* end = nullptr;
    const unsigned long baud = std::strtoul(field.c_str(), &end, 10);
    // Text behind the digits, as in "9600b", leaves end short of the terminator. A number too
    // large becomes ULONG_MAX, which matches no table row.
    if (field.empty() || *end != '\0')
        return false;
    for (const Speed& s : kSpeeds)
        if (s.baud == baud) {
            *speed = s.speed;
            return true;
        }
    return false; // 0 and rates the tty cannot run are refused
}

bool parse_parity(const std::string& field, tcflag_t* parity) {
    if (field.empty() || field == "n")
        *parity = 0;
    else if (field == "e")
        *parity = PARENB;
    else if (field == "o")
        *parity = PARENB | PARODD;
    else
        return false;
    return true;
}

bool parse_size(const std::string& field, tcflag_t* size) {
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (field.empty()) {
        *size = CS8;
        return true;
    }
    // The range test keeps the index within the table: '7' gives 2, which is CS7.
    if (field.size() != 1 || field[0] < '5' || field[0] > '8')
        return false;
    *size = sizes[field[0] - '5'];
    return true;
}

bool parse_stop(const std::string& field, bool* two) {
    if (field.empty() || field == "1")
        *two = false;
    else if (field == "2")
        *two = true;
    else
        return false;
    return true;
}

} // namespace

bool parse_mode(const char* text, LineMode* mode) {
    const std::vector<std::string> f = fields_of(text);
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    // Missing fields read as empty and take their defaults, so "9600" alone means no parity, 8
    // data bits and 1 stop bit.
    if (f.size() > 5 || !parse_speed(field(0), &mode->speed) ||
        !parse_parity(field(1), &mode->parity) || !parse_size(field(2), &mode->size) ||
        !parse_stop(field(3), &mode->twoStop))
        return false;
    const std::string handshake = field(4);
    mode->softFlow = handshake == "x";
    mode->hardFlow = handshake == "p";
    return handshake.empty() || mode->softFlow || mode->hardFlow;
}

} // namespace comm
