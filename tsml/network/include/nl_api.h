/* The network layer and router of the service as the transaction layer sees
 * it: start and stop, the ports applications register on, sending APDUs,
 * the input processing run by the protocol worker, and the upward path of
 * received APDUs.
 *
 * Threads: every function here runs on the protocol worker, the one thread
 * that owns the network layer's state (NlInit and NlClose also before the
 * worker starts and after it stopped). Data links reach the worker only
 * through the data-link frame's locked receive queue and the wake-up
 * function given to NlInit; nothing here is locked. */
#ifndef NL_API_H
#define NL_API_H

#include "dl_frame.h"
#include "plxnaddress.h"
#include "util_pdu.h"
#include "util_timer.h"

PLX_BEGIN_C

/* A port of the network layer; opaque to its users. */
typedef struct NL_PORT NL_PORT;

#pragma pack(push, 1)

/* An APDU with its addresses: handed to NlTransmit, and queued for the APDU
 * receiver on receipt. On the delivery queue an empty port marks a global
 * broadcast for every port that has applications; the receiver always gets a
 * unit with a port. */
typedef struct NL_DATA_UNIT {
    NL_PORT* port;
    NADDRESS source;
    NADDRESS destination;
    PDU_HANDLE pdu; /* data = the APDU */
    uint8_t priority;
    uint8_t expectingReply;
} NL_DATA_UNIT;

#pragma pack(pop)

/* Receives every APDU addressed to this device, from NlProcess.
 * Thread: the protocol worker. Buffer: the receiver takes over unit->pdu (one
 * reference): it releases it with PDUDereference or keeps it; the unit record
 * itself is the network layer's and is valid only during the call.
 * It may call NlTransmit, NlOpenPort, NlReleasePort and NlGetPortId, never
 * NlProcess, NlReceive or NlClose. */
typedef void (*NL_APDU_RECEIVER)(const NL_DATA_UNIT* unit, void* context);

/* Results of the network layer beside the data-link frame's (dl_status.h). */
#define NL_ST_BAD_UNIT 4u
#define NL_ST_NO_RESOURCES 6u
#define NL_ST_EMPTY_TABLE 9u
#define NL_ST_TOO_LONG 260u
#define NL_ST_PORT_DOWN 513u
#define NL_ST_NO_SUCH_PORT 514u
#define NL_ST_PTP_PORT 515u
#define NL_ST_PORT_NOT_UP 516u
#define NL_ST_UNREACHABLE 517u

/* Header room the network layer needs in front of an APDU beyond the
 * data links' own (NlOpenPort adds the largest link header room). */
#define NL_APDU_HEADER_RESERVE 23u

/* Starts the data-link frame, reads the settings and the port table, binds
 * the ports and sends the first router announcement. wakeup is called
 * whenever work is queued for the worker; timers is the worker's timer queue.
 * rcvQueueSize -1 takes Nl\To_App_Queue. 0, or DlInit's status, 6 (no
 * memory) or 9 (empty table, no usable ports). *headerRoom: the header room
 * applications leave in front of their APDUs. */
uint32_t NlInit(DL_WAKEUP_FUNC wakeup, UTIL_TIMER_QUEUE* timers, int32_t rcvQueueSize,
                uint32_t* headerRoom);
uint32_t NlClose(void);

/* The upward path; set before the first NlProcess. A NULL receiver drops
 * every APDU (counted as NL_DROP_NO_APPLICATION). */
void NlSetApduReceiver(NL_APDU_RECEIVER receiver, void* context);

/* Port id 0: the first port in table order that has a data link and is not
 * point-to-point. 0, 514, 516 or 515. */
uint32_t NlOpenPort(uint32_t portId, NL_PORT** port, NADDRESS* own, uint32_t* maxApdu,
                    uint32_t* headerRoom);
void NlReleasePort(NL_PORT* port);
/* The port's id, -1 for no port. */
int32_t NlGetPortId(const NL_PORT* port);
/* The address of the host a peer on the port runs on: on a B/IP port a peer
 * of the local network is its IP address (a 4-octet MAC, the UDP port left
 * out); every other peer, a routed one by its network and MAC, is its own
 * address. */
NADDRESS NlPeerHost(const NL_PORT* port, const NADDRESS* peer);

/* Sends an APDU. 0: taken (sent, queued or delivered locally) and the PDU
 * reference is the network layer's; any other result: the caller still holds
 * it. */
uint32_t NlTransmit(const NL_DATA_UNIT* unit);

/* Input processing, on the worker's wake-up: delivers queued APDUs and takes
 * messages from the data-link frame until it has none. */
void NlProcess(void);
/* Processes one message of the data-link frame; FALSE when there was none. */
BOOLEAN NlReceive(void);

/* A management request of code 64 and up; the reader stands after the code
 * and argc counts the values left. The answer is written result first.
 * 0, or 6 when the writer had no room. */
uint32_t NlIoctl(uint32_t code, struct IO_READER* request, struct IO_WRITER* answer, uint32_t argc);

/* NPDUs that were neither delivered nor forwarded, by reason; they never
 * wrap back to a smaller value. */
enum {
    NL_DROP_SHORT = 0,          /* shorter than its header, or than 2 octets */
    NL_DROP_VERSION = 1,        /* version other than 1 */
    NL_DROP_PTP_DOWN = 2,       /* received on a point-to-point port not connected */
    NL_DROP_HOP_COUNT = 3,      /* hop count exhausted */
    NL_DROP_NO_APPLICATION = 4, /* for this station, but no application on the port */
    NL_DROP_BAD_ADDRESS = 5,    /* an address that cannot be delivered (length 0 or over 7) */
    NL_DROP_PORT_DOWN = 6,      /* a global broadcast on a port taken down */
    NL_DROP_SAME_PORT = 7,      /* destination reached only through the arrival port */
    NL_DROP_QUEUE_FULL = 8,     /* delivery queue full */
    NL_DROP_NO_PDU = 9,         /* no PDU for a copy or an answer */
    NL_DROP_MALFORMED = 10,     /* network-layer message whose data is cut short */
    NL_DROP_LOOP = 11,          /* own network as source on a point-to-point port */
    NL_DROP_REJECTED = 12,      /* answered with Reject-Message-To-Network */
    NL_DROP_IGNORED = 13,       /* network-layer message needing no action or answer */
    NL_DROP_TOO_LONG = 14,      /* queued NPDU too long for the port found */
    NL_DROP_SEND_FAILED = 15,   /* the data link refused a queued NPDU */
    NL_DROP_ABANDONED = 16,     /* queued NPDU given up (search ended, duplicate reject) */
    NL_DROP_COUNT = 17
};
uint32_t NlGetDropCount(uint32_t reason);

PLX_END_C

#ifdef __cplusplus
static_assert(sizeof(NL_DATA_UNIT) == sizeof(void*) + 2 * sizeof(NADDRESS) + 4 + 2,
              "NL_DATA_UNIT packed");
#endif

#endif
