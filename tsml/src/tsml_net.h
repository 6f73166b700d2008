// The network layer as the transaction layer uses it. Everything TSML asks of
// the network layer goes through these calls, all on the protocol worker
// (TsmlNetStart before the worker runs).
#pragma once

#include <cstdint>

#include "tsml_pipelink.h"
#include "util_pdu.h"
#include "util_tagcodec.h"
#include "util_timer.h"

// A port of the network layer; TSML only compares and hands back the pointer.
struct NL_PORT;

// Called whenever the network layer or a data link queues work for the
// worker, from any thread.
using TsmlWakeFunc = void (*)(void);

// Starts the network layer and its data links; 0 or a TSML_STATUS. header_room
// is the room outgoing PDUs need in front of the APDU for the network layer.
uint32_t TsmlNetStart(TsmlWakeFunc wake, UTIL_TIMER_QUEUE* timers, uint32_t* header_room);
void TsmlNetStop(void);

// The port an application registers on (0: the first usable port that is not
// point-to-point): 0, or 514 no such port, 515 a point-to-point port, 516 port
// not usable.
uint32_t TsmlNetOpenPort(uint32_t port_id, NL_PORT** port, NADDRESS* own_addr, uint32_t* max_apdu);
void TsmlNetReleasePort(NL_PORT* port);
// The port's identifier, -1 for none.
int32_t TsmlNetPortId(NL_PORT* port);
// The address of the host the peer on the port runs on (its IP address on
// B/IP, the peer itself otherwise).
NADDRESS TsmlNetPeerHost(NL_PORT* port, const NADDRESS& peer);

// Handles everything the data links queued since the last call. Each APDU
// for this device goes to ApduReceive (tsm_apdu.h), on the worker.
void TsmlNetProcess(void);

// Sends an APDU from the own address on the port. 0: the PDU is the network
// layer's; any other status (the network layer's): the caller still holds it.
uint32_t TsmlNetTransmit(NL_PORT* port, const NADDRESS* source, const NADDRESS* destination,
                         PDU_HANDLE pdu, uint8_t priority, bool expecting_reply);

// Management codes 64 and up. The reader stands after the request code; argc
// counts the values left. 0 when the answer was written (result first), 6
// when the writer had no room.
uint32_t TsmlNetIoctl(uint32_t code, IO_READER* request, IO_WRITER* answer, uint32_t argc);
