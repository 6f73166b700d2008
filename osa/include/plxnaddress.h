/* The internal network address the layers of the stack and the pipe link
 * share. It crosses the pipe between processes: byte-packed, no pointers,
 * size fixed. */
#ifndef PLXNADDRESS_H
#define PLXNADDRESS_H

#include "plxtypes.h"

#pragma pack(push, 1)

typedef struct NADDRESS {
    uint8_t form;    /* link service access point octet; 0x82 when encoded by a library */
    uint8_t remote;  /* 0 local network, 1 remote network */
    uint16_t net;    /* 0 when local; 0xFFFF global broadcast */
    uint8_t mac_len; /* 0..7; 0 broadcast on that network */
    uint8_t mac[7];  /* unused trailing octets 0 */
} NADDRESS;

#pragma pack(pop)

#define NADDRESS_FORM_ENCODED 0x82
#define NADDRESS_GLOBAL_NET 0xFFFF
#define NADDRESS_MAX_MAC 7

#ifdef __cplusplus
static_assert(sizeof(NADDRESS) == 12, "NADDRESS crosses the pipe with 12 octets");
#endif

#endif
