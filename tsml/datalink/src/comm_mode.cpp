// The line settings of a comm port: the mode text ("9600,n,8,1"), raw mode,
// and the modem strings of the parameter line.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <vector>

#include "comm_internal.h"
#include "util_config.h"

namespace comm {
namespace {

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

std::string switch_text(const char* params, const char* key, const char* def) {
    char value[kTextMax + 1];
    if (!CmdLineGetString(params, key, value, sizeof value))
        return def;
    return value;
}

void read_parameters(Port& port) {
    const char* params = port.params.c_str();
    port.direct = !CmdLineIsKeyPresent(params, "modem");
    int32_t rings = 0;
    port.ringsToAnswer = CmdLineGetInt(params, "rings", &rings) && rings > 0 ? rings - 1 : -1;
    const std::string init = switch_text(params, "initstr", "");
    port.initString = init.empty() ? init : init + "\r";
    port.hangString = switch_text(params, "hangstr", "ATH") + "\r";
    port.dialPrefix = switch_text(params, "dialstr", "ATD");
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: init: %s", 10, init.c_str());
}

void raise_control_lines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines); // a pseudo-terminal has none; nothing to raise there
}

} // namespace

bool parse_mode(const char* text, LineMode* mode) {
    const std::vector<std::string> f = fields_of(text);
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (f.size() > 5 || !parse_speed(field(0), &mode->speed) ||
        !parse_parity(field(1), &mode->parity) || !parse_size(field(2), &mode->size) ||
        !parse_stop(field(3), &mode->twoStop))
        return false;
    const std::string handshake = field(4);
    mode->softFlow = handshake == "x";
    mode->hardFlow = handshake == "p";
    return handshake.empty() || mode->softFlow || mode->hardFlow;
}

bool init_port(Port& port, bool keep) {
    read_parameters(port);
    termios tio{};
    if (tcgetattr(port.fd, &tio) != 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: GetCommState failed", 11);
        return false;
    }
    if (keep)
        port.saved = tio;
    const std::string modeText = switch_text(port.params.c_str(), "MODE", "9600,n,8,1");
    LineMode mode{};
    if (!parse_mode(modeText.c_str(), &mode)) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d:  failed to build DCB", 12);
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= mode.size | mode.parity | CREAD | CLOCAL | HUPCL | (mode.twoStop ? CSTOPB : 0);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (mode.softFlow)
        tio.c_iflag |= IXON | IXOFF;
    if (mode.hardFlow)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, mode.speed);
    cfsetospeed(&tio, mode.speed);
    if (tcsetattr(port.fd, TCSANOW, &tio) != 0) {
        OSALogMessage(OSA_LOG_ERROR, "comm: @%d: Unable to configure the serial port", 13);
        return false;
    }
    raise_control_lines(port.fd);
    tcflush(port.fd, TCIOFLUSH);
    return true;
}

} // namespace comm
