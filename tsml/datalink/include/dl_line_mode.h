// The line settings of a serial port as a mode text gives them
// ("9600,n,8,1[,x|,p]"). One parser serves the point-to-point data link,
// which opens the line with them, and the configuration tools, which refuse
// a mode the data link could not open.
#pragma once

#include <termios.h>

namespace comm {

struct LineMode {
    speed_t speed;
    tcflag_t size;   // CS5 .. CS8
    tcflag_t parity; // 0, PARENB, PARENB | PARODD
    bool twoStop;
    bool softFlow; // ",x": XON/XOFF
    bool hardFlow; // ",p": RTS/CTS
};

// Fields separated by commas, blanks ignored, letters in either case: a baud
// rate of 110 to 230400 that the tty can run, parity n, e or o (empty: n),
// data bits 5 to 8 (empty: 8), stop bits 1 or 2 (empty: 1), then optionally
// x or p. False for anything else (mark and space parity, 1.5 stop bits, a
// sixth field); mode is then partly written.
bool parse_mode(const char* text, LineMode* mode);

} // namespace comm
