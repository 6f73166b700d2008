/* The interface between the data-link frame and one data link ("subDL"): the
 * entry record a data link publishes, the port and message records the frame
 * owns, the message operations and the address form the network layer uses.
 *
 * This is the 64-bit form of the interface. Loadable data-link libraries are
 * built against this header alone: every record is byte-packed, pointers are
 * native (8 octets), and the minimum record sizes the frame checks are the
 * sizes of the fixed parts below (DL_MSG_MIN_SIZE, DL_PORT_MIN_SIZE).
 *
 * Threads: the frame's own functions (DlBind, DlSend, DlReceiveFrom, ...) run
 * on the protocol worker. A data link runs its own threads for reception;
 * those threads reach the frame only through the up-calls AllocMsg and
 * PostEvent and through the operations of received messages. */
#ifndef DL_SUBDL_H
#define DL_SUBDL_H

#include "dl_status.h"
#include "plxtypes.h"

PLX_BEGIN_C

struct IO_READER;
struct IO_WRITER;
typedef struct SubDlEntry SubDlEntry;
typedef struct DL_PORT DL_PORT;
typedef struct DL_MSG DL_MSG;
typedef struct DL_MSG_OPS DL_MSG_OPS;

#define DL_ENTRY_VERSION 1u
#define DL_ENTRY_MARK 14u
#define DL_MIN_INTERFACE_LEVEL 2u
#define DL_MAX_MAC 7u
#define DL_PORT_MAGIC_OPEN 0x444C504Fu
#define DL_PORT_MAGIC_CLOSED 0xFFFFFFFFu
#define DL_SAP 0x82u
/* Header room the network layer keeps in front of every NPDU it hands down. */
#define DL_NL_HEADER_RESERVE 23u

#pragma pack(push, 1)

/* Address of a peer or of a port, between the frame and the network layer. */
typedef struct DL_ADDRESS {
    uint8_t sap;
    uint32_t macLen; /* 0 to 7; 0 = broadcast */
    uint8_t mac[DL_MAX_MAC];
} DL_ADDRESS;

/* One range of management request codes a data link serves; a list of them
 * ends with a range whose first code is 0. */
typedef struct DL_IOCTL_RANGE {
    uint32_t first;
    uint32_t last;
} DL_IOCTL_RANGE;

/* A port bound to a data link. The frame allocates sizeofPort octets from its
 * port pool and fills the fields up to ownMacLen before OpenPort; OpenPort
 * sets maxNpduLen, headerRoom and the own MAC. The data link's private part
 * starts at DL_PORT_MIN_SIZE + maxMAC (DlPortPrivate). The three texts live
 * in one block the frame owns. */
struct DL_PORT {
    uint32_t magic; /* DL_PORT_MAGIC_OPEN while bound, DL_PORT_MAGIC_CLOSED after */
    SubDlEntry* subDl;
    uint32_t Protocol;
    char* Label;
    char* Nic;
    char* Secondary_Info;
    uint32_t xmtQueueSize;
    uint32_t entryIndex; /* index of the port-table entry */
    uint32_t maxNpduLen;
    uint32_t headerRoom;
    uint8_t ownSap; /* DL_SAP */
    uint8_t ownMacLen;
    uint8_t ownMac[]; /* maxMAC octets of the data link, then its private part */
};

/* A message, addressed by a pointer to this record (the "handle"). The frame
 * keeps a private prefix in front of it; the data link's private part starts
 * at DL_MSG_MIN_SIZE + maxMAC. */
struct DL_MSG {
    const DL_MSG_OPS* ops; /* received messages: receive operations; to send: transmit ones */
    DL_PORT* port;
    uint8_t priority;
    uint8_t expectingReply;
    uint8_t broadcast; /* 1 = sent to, or received as, a broadcast */
    uint8_t peerSap;   /* DL_SAP in new messages */
    uint8_t peerMacLen;
    uint8_t peerMac[]; /* maxMAC octets: destination when sending, source when receiving */
};

#pragma pack(pop)

#define DL_PORT_MIN_SIZE ((uint16_t)offsetof(DL_PORT, ownMac))
#define DL_MSG_MIN_SIZE ((uint16_t)offsetof(DL_MSG, peerMac))

/* Operations on a message; each takes the message first. The receive table
 * serves messages from AllocMsg, PostEvent and Clone; the transmit table
 * messages that DlSend hands to Send, where the operations marked "receive
 * only" are empty (NULL).
 *
 * Thread: any thread that holds the message. A message belongs to exactly one
 * holder: a data link owns a received message from AllocMsg until it calls
 * Free or Indicate (after Indicate it must not touch it again); it owns a
 * message to send from a Send that returned DL_OK until it calls Free. None
 * of the operations calls back into the data link. */
struct DL_MSG_OPS {
    /* Releases the PDU reference and the message. Transmit: status 0 done,
     * DL_ST_XMT_FAILED or DL_ST_ABANDONED. */
    uint32_t (*Free)(DL_MSG* msg, uint32_t status);
    /* Receive only: queues the message for the network layer and calls the
     * wake-up function; the frame owns it afterwards. */
    uint32_t (*Indicate)(DL_MSG* msg);
    /* A new message of the same table with a copy of the PDU and the fields;
     * NULL when no message or PDU is free (the receive queue is full). */
    DL_MSG* (*Clone)(DL_MSG* msg);
    /* Receive only: the PDU is emptied, with header room DL_NL_HEADER_RESERVE
     * + n octets; 0 done, DL_ST_REFUSED when n does not fit. */
    uint32_t (*Reset)(DL_MSG* msg, uint32_t n);
    /* Receive: adds n octets of header in front of the data and returns the
     * new data start. Transmit: reserves n more octets of link header in front
     * of the NPDU and returns the frame start. NULL when the room is short. */
    uint8_t* (*PushHeader)(DL_MSG* msg, uint32_t n);
    /* Receive: removes n octets from the front. Transmit: gives back n
     * reserved octets. Returns the new start, NULL when fewer are there. */
    uint8_t* (*PullHeader)(DL_MSG* msg, uint32_t n);
    /* Receive only: octets free behind the data. */
    uint32_t (*DataSpace)(DL_MSG* msg);
    /* Receive: the data. Transmit: the frame (reserved link header first). */
    uint8_t* (*DataPtr)(DL_MSG* msg);
    uint32_t (*DataSize)(DL_MSG* msg);
    /* Receive only: 0 done, DL_ST_REFUSED when n exceeds the room. */
    uint32_t (*SetDataSize)(DL_MSG* msg, uint32_t n);
    /* Receive only: marks the data as cut short (a datagram longer than the
     * room), and reads that mark (0 or 1). */
    uint32_t (*MarkOverflow)(DL_MSG* msg);
    uint32_t (*Overflow)(DL_MSG* msg);
};

/* Up-calls the frame writes into every entry before Init.
 *
 * AllocMsg: a new received message of the entry's data link with an empty PDU
 * whose header room is DL_NL_HEADER_RESERVE + extra octets (peer octet DL_SAP,
 * MAC length 0, flags 0); NULL when no message or PDU is free. Any thread of
 * the data link; the caller owns the message (see DL_MSG_OPS).
 *
 * PostEvent: queues an event (DL_EV_...) of the port for the network layer and
 * calls the wake-up function; FALSE when no message is free. Any thread of the
 * data link; connect and disconnect events have messages of their own, so a
 * receive queue full of frames does not refuse them. */
typedef DL_MSG* (*DL_ALLOC_MSG_FUNC)(SubDlEntry* entry, uint32_t extra);
typedef BOOLEAN (*DL_POST_EVENT_FUNC)(DL_PORT* port, uint32_t code, uint32_t value);

/* Operations of a data link, called by the frame on the protocol worker (Init
 * and Close on the thread that starts and stops the frame). They may call the
 * up-calls and message operations, never the frame's Dl functions.
 *
 * Init: *maxPorts is the number of ports the frame may bind; 0 = done.
 * Close: stops every thread of the data link; result ignored.
 * IsProtocol: TRUE when the data link serves the port table's Protocol.
 * OpenPort: 0 = done (the port's fields are set), else a status.
 * ClosePort: the data link forgets the port; result ignored. Every message of
 *   the port it still holds it frees before returning.
 * Send: 0 = the data link owns the message and frees it through ops->Free
 *   when done, on any thread; any other status: the message stays with the
 *   frame. The message's PDU holds the NPDU with header room for the link
 *   header (PushHeader).
 * Connect (may be NULL): 0 connected now, DL_ST_REQUEST_SENT (the
 *   confirmation follows as an event), DL_ST_NOTHING_NOW, else a failure.
 * Disconnect (may be NULL): result ignored.
 * Ioctl (may be NULL): answers a management request of one of ioctlRanges,
 *   reading the arguments from the request reader and writing the answer
 *   (result first) to the writer; 0, or DL_ST_NO_RESOURCES when the answer
 *   could not be written. The reader and writer belong to the caller. */
typedef uint32_t (*DL_INIT_FUNC)(uint32_t* maxPorts);
typedef uint32_t (*DL_CLOSE_FUNC)(void);
typedef uint32_t (*DL_IS_PROTOCOL_FUNC)(uint32_t protocol);
typedef uint32_t (*DL_PORT_FUNC)(DL_PORT* port);
typedef uint32_t (*DL_SEND_FUNC)(DL_MSG* msg);
typedef uint32_t (*DL_IOCTL_FUNC)(DL_PORT* port, uint32_t code, struct IO_READER* request,
                                  struct IO_WRITER* answer, uint32_t argc);

#pragma pack(push, 1)

/* The record a data link publishes. The fields up to reserved2 and from Init
 * on are the data link's; prev to module are written by the frame. */
struct SubDlEntry {
    uint8_t version;     /* DL_ENTRY_VERSION */
    uint8_t reserved0;   /* 0 */
    uint16_t mark;       /* DL_ENTRY_MARK */
    const char* name;    /* built-ins "ARC/ETH", "B/IP", "PTP" */
    uint8_t level;       /* interface level, at least DL_MIN_INTERFACE_LEVEL */
    uint8_t maxMAC;      /* longest MAC of the link, at most DL_MAX_MAC */
    uint16_t sizeofMsg;  /* at least DL_MSG_MIN_SIZE + maxMAC */
    uint16_t sizeofPort; /* at least DL_PORT_MIN_SIZE + maxMAC */
    uint16_t reserved2;  /* 0 */
    SubDlEntry* prev;
    SubDlEntry* next;
    DL_ALLOC_MSG_FUNC AllocMsg;
    DL_POST_EVENT_FUNC PostEvent;
    void* module; /* the library, NULL for a built-in data link */
    DL_INIT_FUNC Init;
    DL_CLOSE_FUNC Close;
    DL_IS_PROTOCOL_FUNC IsProtocol;
    DL_PORT_FUNC OpenPort;
    DL_PORT_FUNC ClosePort;
    DL_SEND_FUNC Send;
    DL_PORT_FUNC Connect;
    DL_PORT_FUNC Disconnect;
    const DL_IOCTL_RANGE* ioctlRanges; /* may be NULL */
    DL_IOCTL_FUNC Ioctl;
};

#pragma pack(pop)

/* The one export of a loadable data-link library: called with 1 (the
 * interface version), it returns the library's entry, which stays valid while
 * the library is loaded; NULL when it does not speak that version. */
#define DL_ENTRY_EXPORT "PelorixGetSubDlEntry"
typedef SubDlEntry* (*DL_GET_ENTRY_FUNC)(uint32_t version);

/* The data link's private part of a port and of a message. */
static inline void* DlPortPrivate(DL_PORT* port) {
    return (uint8_t*)port + DL_PORT_MIN_SIZE + port->subDl->maxMAC;
}
static inline void* DlMsgPrivate(DL_MSG* msg, const SubDlEntry* entry) {
    return (uint8_t*)msg + DL_MSG_MIN_SIZE + entry->maxMAC;
}

PLX_END_C

#ifdef __cplusplus
static_assert(sizeof(DL_ADDRESS) == 12, "DL_ADDRESS is 12 octets");
static_assert(sizeof(DL_IOCTL_RANGE) == 8, "DL_IOCTL_RANGE is two u32");
static_assert(offsetof(DL_PORT, subDl) == 4, "DL_PORT entry after the magic");
static_assert(offsetof(DL_PORT, xmtQueueSize) == 16 + 3 * sizeof(char*), "DL_PORT texts");
static_assert(offsetof(DL_PORT, ownMac) == 26 + 4 * sizeof(void*), "DL_PORT fixed part");
static_assert(offsetof(DL_MSG, priority) == 2 * sizeof(void*), "DL_MSG fields after pointers");
static_assert(offsetof(DL_MSG, peerMac) == 5 + 2 * sizeof(void*), "DL_MSG fixed part");
static_assert(offsetof(SubDlEntry, name) == 4, "SubDlEntry name at 4");
static_assert(offsetof(SubDlEntry, prev) == 12 + sizeof(char*), "SubDlEntry links");
static_assert(sizeof(SubDlEntry) == 12 + 16 * sizeof(void*), "SubDlEntry size");
#endif

#endif
