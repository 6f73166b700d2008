// The line settings of a comm port: raw mode in the line mode of the mode
// text, and the modem strings of the parameter line.
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <vector>

#include "comm_internal.h"
#include "util_config.h"

namespace comm {
namespace {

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
    // The monitoring thread answers when its count of earlier rings equals this value: "rings" of
    // 3 gives 2, so the third ring is answered. A missing, zero or negative number gives -1.
    port.ringsToAnswer = CmdLineGetInt(params, "rings", &rings) && rings > 0 ? rings - 1 : -1;
    const std::string init = switch_text(params, "initstr", "");
    port.initString = init.empty() ? init : init + "\r";
    port.hangString = switch_text(params, "hangstr", "ATH") + "\r";
    // No carriage return here, because dial() sends the number right behind the prefix on the same
    // command line.
    port.dialPrefix = switch_text(params, "dialstr", "ATD");
    OSALogMessage(OSA_LOG_INFO, " comm: @%d: init: %s", 10, init.c_str());
}

void raise_control_lines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines); // a pseudo-terminal has none; nothing to raise there
}

} // namespace

bool init_port(Port& port, bool keep) {
    // Comes first so that `direct` and the modem strings are up to date even when a later step
    // fails.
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
    // The size is a field of several bits, so the old one must be cleared before the new one is
    // ORed in; CS7 over a leftover CS8 would stay CS8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL keeps the tty from acting on a lost carrier itself; the monitoring thread follows the
    // carrier instead.
    tio.c_cflag |= mode.size | mode.parity | CREAD | CLOCAL | HUPCL | (mode.twoStop ? CSTOPB : 0);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (mode.softFlow)
        tio.c_iflag |= IXON | IXOFF;
    if (mode.hardFlow)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    // With both at 0 a read returns at once with whatever is there, which matters because the
    // monitoring thread reads while holding readLock.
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
