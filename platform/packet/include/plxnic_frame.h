/* Link frames of BACnet Ethernet and ARCNET, built and parsed without any
 * socket: the 802.3 frame with its 802.2 LLC header, and the BACnet ARCNET
 * frame (135-2004 clauses 7 and 8). */
#ifndef PLXNIC_FRAME_H
#define PLXNIC_FRAME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLXNIC_ETH_HEADER 14u /* destination, source, length */
#define PLXNIC_LLC_HEADER 3u  /* DSAP, SSAP, control */
#define PLXNIC_ETH_MIN_FRAME 60u
#define PLXNIC_ETH_MAX_LENGTH 1500u /* largest length field; above it is an EtherType */
#define PLXNIC_ARC_HEADER 6u        /* SID, DID, system code, DSAP, SSAP, control */
#define PLXNIC_ARC_MAX_DATA 501u

/* Results of PlxnicParseFrame. */
#define PLXNIC_FRAME_OK 0
#define PLXNIC_FRAME_OTHER 1     /* not a BACnet frame: another protocol or access point */
#define PLXNIC_FRAME_MALFORMED 2 /* a BACnet frame cut shorter than its header or length */

typedef struct PLXNIC_FRAME {
    uint8_t destination[6];
    uint8_t source[6];
    uint8_t addressLength; /* 6 on Ethernet, 1 on ARCNET */
    uint8_t dsap;
    uint8_t ssap;
    const uint8_t* data; /* the NPDU, inside the parsed frame */
    size_t size;
} PLXNIC_FRAME;

/* The MAC length of the framing, 0 for an unknown one. */
uint32_t PlxnicAddressLength(uint32_t framing);
/* The longest NPDU a frame of the framing carries on a link of this MTU. */
uint32_t PlxnicMaxData(uint32_t framing, uint32_t mtu);
/* Writes a frame carrying frame->data (frame->size octets) into out and
 * returns its length (Ethernet frames padded to 60 octets); 0 when it does
 * not fit `room` or the framing's limits. */
size_t PlxnicBuildFrame(uint32_t framing, const PLXNIC_FRAME* frame, uint8_t* out, size_t room);
/* Parses `size` octets; on PLXNIC_FRAME_OK *frame points into them. Padding
 * behind an Ethernet frame's length is not part of the NPDU. */
int PlxnicParseFrame(uint32_t framing, const uint8_t* octets, size_t size, PLXNIC_FRAME* frame);
/* 1 when the address (of the framing's length) is the broadcast address. */
int PlxnicIsBroadcast(uint32_t framing, const uint8_t* address);

#ifdef __cplusplus
}
#endif

#endif
