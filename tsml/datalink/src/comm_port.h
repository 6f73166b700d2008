// The serial port and modem layer ("comm" in its log lines): a byte stream
// over a tty in raw mode, optionally with a Hayes-style modem on it. One
// monitoring thread per port reads incoming octets into a ring, follows the
// carrier and answers incoming calls; callers read octets one at a time,
// collect outgoing octets in a write buffer, dial out and hang up.
//
// The parameter line is a switch text: /modem /rings:N /initstr:"..."
// /hangstr:"..." /dialstr:"..." /MODE:"9600,n,8,1" /retries:N
// /phones:"n1 n2" /interval:S.
#pragma once

#include <cstdint>

#include "plxtypes.h"

struct COMM_PORT;

// Results of CommRead.
constexpr uint32_t COMM_READ_OK = 0;
constexpr uint32_t COMM_READ_NOTHING = 1;
constexpr uint32_t COMM_READ_FAILED = 3;

// Line-error flags of a line status (break, framing, overrun, ring overflow,
// parity).
constexpr uint32_t COMM_CE_BREAK = 0x01;
constexpr uint32_t COMM_CE_FRAME = 0x02;
constexpr uint32_t COMM_CE_OVERRUN = 0x04;
constexpr uint32_t COMM_CE_RXOVER = 0x08;
constexpr uint32_t COMM_CE_RXPARITY = 0x10;

struct CommLineStatus {
    uint8_t carrier; // 1 while the carrier-detect line is up
    uint32_t errors; // COMM_CE_... seen since the last reading
};

// Reads the line status of an open device. Called on the port's monitoring
// thread, every time it wakes; FALSE when the status cannot be read (taken as
// no carrier). The default reads the tty's modem lines.
typedef BOOLEAN (*COMM_LINE_STATUS_FUNC)(int fd, const char* device, CommLineStatus* status);
// Replaces the source of line status for every port; nullptr restores the
// default. Tests drive carrier and line errors through it.
void CommSetLineStatusSource(COMM_LINE_STATUS_FUNC source);

BOOLEAN CommInitComm();
void CommExitComm();

// The open port, or nullptr (the reason is logged).
COMM_PORT* CommCreatePort(const char* device, const char* params);
// Hangs up a modem, stops the monitoring thread, restores the line settings
// and closes the device.
void CommClosePort(COMM_PORT* port);
// Ends every dial, hang-up and string wait of the port promptly, now and
// later; used before a port is closed so that no thread stays in a dial.
void CommCancel(COMM_PORT* port);

// Takes one octet: COMM_READ_OK, COMM_READ_NOTHING within `ms`, or
// COMM_READ_FAILED when the port was cancelled.
uint32_t CommRead(COMM_PORT* port, uint8_t* octet, uint32_t ms);
// Buffers one octet (a full buffer is written out); FALSE without carrier on
// a modem or when the full buffer could not be written.
BOOLEAN CommWrite(COMM_PORT* port, uint8_t octet);
// Writes out the buffered octets; FALSE without carrier on a modem or on a
// write error.
BOOLEAN CommFlush(COMM_PORT* port);
// Writes the text at once, past the write buffer; 0 on success.
int32_t CommSendString(COMM_PORT* port, const char* text);
// Consumes octets until one of the `count` strings has been seen (its index)
// or `ms` ran out (-1). The octets examined are copied into `answer` when one
// is given (at most size - 1, NUL-terminated).
int32_t CommAwaitStrings(COMM_PORT* port, const char* const* strings, const uint32_t* lengths,
                         uint32_t count, uint32_t ms, char* answer, uint32_t answerSize);

// TRUE when connected, or on a direct line; FALSE when no call was made.
BOOLEAN CommDialOut(COMM_PORT* port, uint32_t limitMs);
// 0 when the modem confirmed the hang-up, -1 on a direct line, other values
// on failure.
int32_t DropLine(COMM_PORT* port);
// DropLine, repeated once when it fails.
int32_t CommHangUp(COMM_PORT* port);
// TRUE on a direct line or while the carrier is present.
BOOLEAN CommConnected(COMM_PORT* port);
