/* The station's link to BACnet Ethernet and ARCNET: sockets of the stack's
 * own address family that carry NPDUs in ISO 8802-2 LLC frames (link service
 * access point 0x82) on one network interface.
 *
 * A socket is opened on the interface a port's Nic names and bound with the
 * bind form of SOCKADDR_PLXNIC to one of two streams: frames addressed to the
 * station (index 0) or broadcast frames (index 1). Frames are sent to, and
 * senders reported as, the full form. The interface's hardware type chooses
 * the framing: 802.3 with an LLC header on Ethernet, the BACnet ARCNET frame
 * on ARCNET. Every function sets errno and returns -1 (or NULL) on failure,
 * as socket calls do.
 *
 * Threads: one socket may be used by one sending and one receiving thread at
 * a time; different sockets are independent. */
#ifndef PLXNIC_H
#define PLXNIC_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLXNIC_FAMILY 157u
#define PLXNIC_PROTOCOL 33000
#define PLXNIC_KIND_BIND 0u
#define PLXNIC_KIND_FULL 1u
#define PLXNIC_SAP 0x82u
#define PLXNIC_STATION 0u   /* bind index: frames addressed to the station */
#define PLXNIC_BROADCAST 1u /* bind index: broadcast frames */
#define PLXNIC_MAX_ADDRESS 7u

/* Framing of a socket. */
#define PLXNIC_FRAMING_8023 0u
#define PLXNIC_FRAMING_ARCNET 1u

#pragma pack(push, 1)

/* Little-endian on the platforms this is built for. */
typedef struct SOCKADDR_PLXNIC_BIND {
    uint16_t family; /* PLXNIC_FAMILY */
    uint16_t kind;   /* PLXNIC_KIND_BIND */
    uint8_t sap;
    uint16_t socketIndex; /* PLXNIC_STATION or PLXNIC_BROADCAST */
} SOCKADDR_PLXNIC_BIND;

typedef struct SOCKADDR_PLXNIC {
    uint16_t family; /* PLXNIC_FAMILY */
    uint16_t kind;   /* PLXNIC_KIND_FULL */
    uint8_t sap;
    uint16_t addressLength; /* 0 (broadcast) to PLXNIC_MAX_ADDRESS */
    uint8_t address[PLXNIC_MAX_ADDRESS];
} SOCKADDR_PLXNIC;

/* The station's address on the interface and the longest NPDU a frame takes. */
typedef struct PLXNIC_ADDRESS_INFO {
    uint32_t addressLength;
    uint8_t address[8];
    uint32_t maxDataLength;
} PLXNIC_ADDRESS_INFO;

#pragma pack(pop)

/* What an address of `size` octets is: 0 for either form (*broadcast, when
 * not NULL, is 1 for a full form of length 0); EFAULT when shorter than its
 * form, EINVAL for another kind, EAFNOSUPPORT for another family or an
 * address length above PLXNIC_MAX_ADDRESS. */
int PlxnicAddressType(const void* address, size_t size, int* broadcast);

typedef struct PlxnicSocket PLXNIC_SOCKET;

/* A socket on the interface `nic` (the interface is looked up at bind). NULL
 * with errno: EPERM or EACCES without the right to raw network access,
 * ENAMETOOLONG for a name too long for an interface. */
PLXNIC_SOCKET* PlxnicOpen(const char* nic);
/* A socket over a datagram descriptor the caller made (a socket pair stands
 * for the wire): frames of `framing` go out on it and come in from it, with
 * the station address `mac` and NPDUs of at most maxData octets. The socket
 * owns fd from now on, also when NULL is returned. */
PLXNIC_SOCKET* PlxnicAttach(int fd, uint32_t framing, const uint8_t* mac, uint32_t macLength,
                            uint32_t maxData);
void PlxnicClose(PLXNIC_SOCKET* socket);
/* The descriptor to wait on for readability. */
int PlxnicFd(const PLXNIC_SOCKET* socket);

/* Binds to the interface with the bind form. ENETDOWN while the interface is
 * down, ENODEV when there is none of that name, EINVAL when bound already or
 * given a full form, and the errors of PlxnicAddressType. */
int PlxnicBind(PLXNIC_SOCKET* socket, const void* address, size_t size);
/* SO_RCVBUF and SO_SNDBUF. */
int PlxnicSetBuffers(PLXNIC_SOCKET* socket, int octets);
/* The interface's address and the longest NPDU (the MTU less the LLC header,
 * at most 1497 on Ethernet). ENODEV, or EAFNOSUPPORT for hardware other than
 * Ethernet and ARCNET. */
int PlxnicQueryAddress(const PLXNIC_SOCKET* socket, PLXNIC_ADDRESS_INFO* info);

/* Sends `size` octets of NPDU in one frame to a full-form address (length 0
 * broadcasts). The octet count, or -1: EINVAL for an address of the wrong
 * length or form, EMSGSIZE for an NPDU too long for a frame, ENOTCONN before
 * bind, and the errors of the descriptor. */
ssize_t PlxnicSendTo(PLXNIC_SOCKET* socket, const void* data, size_t size, const void* to,
                     size_t toSize);
/* Receives the NPDU of the next frame of the bound stream, with its sender as
 * a full form in *from (at least sizeof(SOCKADDR_PLXNIC) octets). Frames of
 * the other stream and of other protocols are skipped. The NPDU's length, or
 * -1: EAGAIN when nothing of this stream is waiting, EMSGSIZE when the NPDU
 * is longer than `size` (its first `size` octets are stored and *received
 * says how many), EBADMSG for a BACnet frame shorter than its length says. */
ssize_t PlxnicRecvFrom(PLXNIC_SOCKET* socket, void* data, size_t size, void* from,
                       size_t* received);

#ifdef __cplusplus
}
static_assert(sizeof(SOCKADDR_PLXNIC_BIND) == 7, "bind form is 7 octets");
static_assert(sizeof(SOCKADDR_PLXNIC) == 14, "full form is 14 octets");
static_assert(sizeof(PLXNIC_ADDRESS_INFO) == 16, "address answer is 16 octets");
#endif

#endif
