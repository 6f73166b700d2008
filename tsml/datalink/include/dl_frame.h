/* The data-link frame as the network layer sees it: start and stop, binding
 * ports to data links, sending, the locked receive queue, connections, port
 * parameters, management requests and the drop counters.
 *
 * Threads: every function here runs on the protocol worker (DlInit and
 * DlClose on the thread that starts and stops the service, before and after
 * the worker runs), except DlGetCounter, DlCountDrop and DlWaitMessageFreed,
 * which any thread may call. The frame's receive queue is the only way data
 * links hand work to the worker: they queue with the message operations and
 * call the wake-up function; the worker then calls DlReceiveFrom until it
 * answers DL_ST_QUEUE_EMPTY. */
#ifndef DL_FRAME_H
#define DL_FRAME_H

#include "dl_subdl.h"
#include "util_pdu.h"

PLX_BEGIN_C

/* Called after a message or event was queued for the worker (the service
 * passes the signal of its server pipe). Thread: any thread of a data link,
 * with no lock of the frame held; it must only wake the worker, never call
 * into the frame or a data link. */
typedef void (*DL_WAKEUP_FUNC)(void);

/* Ports the frame binds at most (the size of its port pool). */
#define DL_MAX_PORTS 10u

/* Parameters of DlGetParam. */
enum {
    DL_PARAM_NIC = 0,           /* text with its terminator */
    DL_PARAM_PROTOCOL = 1,      /* u32 */
    DL_PARAM_OWN_ADDRESS = 2,   /* DL_ADDRESS */
    DL_PARAM_MAX_NPDU = 3,      /* u32 */
    DL_PARAM_HEADER_ROOM = 4,   /* u32 */
    DL_PARAM_SECONDARY_INFO = 5 /* text with its terminator */
};

#pragma pack(push, 1)

/* A received frame: the PDU holds the NPDU; the record's PDU reference
 * belongs to the caller of DlReceiveFrom. */
typedef struct DL_RCV_DATA {
    PDU_HANDLE pdu;
    DL_ADDRESS source;
    DL_ADDRESS destination; /* broadcast: the port's access point octet, length 0 */
    uint16_t priority;
    uint16_t expectingReply;
} DL_RCV_DATA;

typedef struct DL_RCV_EVENT {
    uint32_t code; /* DL_EV_... */
    uint32_t value;
} DL_RCV_EVENT;

typedef union DL_RCV_RECORD {
    DL_RCV_DATA data;
    DL_RCV_EVENT event;
} DL_RCV_RECORD;

#pragma pack(pop)

/* Loads and checks the data links and starts them. nlHeaderReserve is the
 * room the network layer keeps in front of NPDUs (DL_NL_HEADER_RESERVE);
 * rcvQueueSize -1 takes Dl\Def_Rcv_Queue. 0, DL_ST_ALREADY, DL_ST_NO_RESOURCES,
 * DL_ST_BAD_CONFIG. The PDU pool must exist (the service creates it). */
PLX_EXPORT uint32_t DlInit(DL_WAKEUP_FUNC wakeup, uint32_t nlHeaderReserve, int32_t rcvQueueSize);
/* Unbinds every port, stops every data link, frees the libraries. 0. */
PLX_EXPORT uint32_t DlClose(void);

/* Binds a port-table entry to the data link of its protocol. label, nic and
 * secondaryInfo may be NULL; xmtQueueSize -1 takes Dl\Def_Xmt_Queue. 0 with
 * *port set; DL_ST_NO_RESOURCES (also when DL_MAX_PORTS are bound),
 * DL_ST_PORT_EXISTS, DL_ST_NO_SUBDL, or the data link's OpenPort status. */
PLX_EXPORT uint32_t DlBind(uint32_t protocol, const char* label, const char* nic,
                           const char* secondaryInfo, uint32_t entryIndex, int32_t xmtQueueSize,
                           DL_PORT** port);
/* Closes the port; its queued frames and events are dropped and counted. */
PLX_EXPORT void DlUnbind(DL_PORT* port);

/* Copies at most size octets of the parameter (DL_PARAM_...) into buf (which
 * may be NULL) and stores its full length in *fullLength (may be NULL). 0, or
 * DL_ST_REFUSED for an unknown parameter. */
PLX_EXPORT uint32_t DlGetParam(DL_PORT* port, uint32_t param, void* buf, uint32_t size,
                               uint32_t* fullLength);

/* Sends the NPDU in pdu to destination (NULL: broadcast). 0: the PDU
 * reference now belongs to the frame. DL_ST_BAD_ADDRESS (MAC longer than the
 * link's), DL_ST_NO_RESOURCES or the data link's status: the caller still
 * holds its reference. */
PLX_EXPORT uint32_t DlSend(DL_PORT* port, const DL_ADDRESS* destination, PDU_HANDLE pdu,
                           uint8_t priority, uint8_t expectingReply);

/* Takes the oldest queued message. 0 with *port, *kind (DL_RCV_KIND_...) and
 * *record set; DL_ST_QUEUE_EMPTY; DL_ST_FAILED for a message without port or
 * of unknown kind (dropped, counted). */
PLX_EXPORT uint32_t DlReceiveFrom(DL_PORT** port, uint32_t* kind, DL_RCV_RECORD* record);

/* The data link's Connect or Disconnect; DL_ST_ALREADY when it has none. */
PLX_EXPORT uint32_t DlConnect(DL_PORT* port);
PLX_EXPORT uint32_t DlDisconnect(DL_PORT* port);

/* Management requests for one port: code 66 (port description) here, the
 * codes of a data link's ranges by that data link. The reader stands after the
 * request code; the answer is written result first. 0, or DL_ST_NO_RESOURCES
 * when the answer could not be written. */
PLX_EXPORT uint32_t DlIoctl(DL_PORT* port, uint32_t code, struct IO_READER* request,
                            struct IO_WRITER* answer, uint32_t argc);

/* Counters of dropped and marked frames, by reason, since the process
 * started. They never wrap back to a smaller value (they stop at 0xFFFFFFFF). */
enum {
    DL_CNT_RCV_QUEUE_FULL = 0,   /* a frame or copy lost: no free received message */
    DL_CNT_NO_PDU = 1,           /* a frame or copy lost: no free PDU */
    DL_CNT_EVENT_LOST = 2,       /* PostEvent found no message */
    DL_CNT_UNKNOWN_PORT = 3,     /* DlReceiveFrom: message without port or of unknown kind */
    DL_CNT_PURGED = 4,           /* queued frames and events of an unbound port */
    DL_CNT_BVLL_SHORT = 5,       /* B/IP: datagram shorter than the BVLL header */
    DL_CNT_BVLL_TYPE = 6,        /* B/IP: first octet not 0x81 */
    DL_CNT_BVLL_FUNCTION = 7,    /* B/IP: unknown BVLC function */
    DL_CNT_BVLL_LENGTH = 8,      /* B/IP: length field below the header or beyond the datagram */
    DL_CNT_BVLL_NAK = 9,         /* B/IP: a BVLL function refused with a BVLC-Result NAK */
    DL_CNT_BVLL_IGNORED = 10,    /* B/IP: result and acknowledgements nobody waits for */
    DL_CNT_OWN_BROADCAST = 11,   /* B/IP: the port's own broadcast came back */
    DL_CNT_OTHER_SUBNET = 12,    /* B/IP: a global broadcast from outside the port's subnet */
    DL_CNT_NOT_REGISTERED = 13,  /* B/IP: a foreign device without registration */
    DL_CNT_RECV_ERROR = 14,      /* B/IP, Ethernet: a failed or empty receive */
    DL_CNT_TRUNCATED = 15,       /* B/IP, Ethernet: delivered with the overflow mark */
    DL_CNT_XMT_FAILED = 16,      /* a data link could not send */
    DL_CNT_FRAME_MALFORMED = 17, /* Ethernet/ARCNET: a BACnet frame shorter than its length */
    DL_CNT_SOCKET_DROPPED = 18,  /* B/IP: dropped by the kernel at a port's socket (buffer full) */
    DL_CNT_COUNT = 19
};

/* The counter, 0 for an unknown one. */
PLX_EXPORT uint32_t DlGetCounter(uint32_t counter);
/* Adds one; for the built-in data links. */
PLX_EXPORT void DlCountDrop(uint32_t counter);
/* Waits at most ms milliseconds until a received message or event is freed
 * after the calling thread's last failed AllocMsg or PostEvent; returns at once
 * when one was freed since. TRUE when one was freed. For the built-in data
 * links' threads, which keep a frame or an event waiting while none is free. */
PLX_EXPORT BOOLEAN DlWaitMessageFreed(uint32_t ms);

PLX_END_C

#ifdef __cplusplus
static_assert(sizeof(DL_RCV_DATA) == 4 + 2 * sizeof(DL_ADDRESS) + 4, "DL_RCV_DATA packed");
static_assert(sizeof(DL_RCV_EVENT) == 8, "DL_RCV_EVENT is two u32");
#endif

#endif
