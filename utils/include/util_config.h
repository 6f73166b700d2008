/* Configuration readers, the port table and the command-line switches
 *. Values live below the configuration key of the system layer
 *; value paths are relative to it, for example
 * Nl\Port_Table\Entry3\Dnet. The readers never log: a failed read is reported
 * by the result. */
#ifndef UTIL_CONFIG_H
#define UTIL_CONFIG_H

#include "plxtypes.h"

PLX_BEGIN_C

/* Global settings. */
enum {
    CFG_DL_DEF_RCV_QUEUE = 0,      /* Dl\Def_Rcv_Queue, default 150 */
    CFG_DL_DEF_XMT_QUEUE = 1,      /* Dl\Def_Xmt_Queue, default 150 */
    CFG_DL_SOCKET_BUFFER_SIZE = 2, /* Dl\Socket_Buffer_Size, default 32768 */
    CFG_DL_BIP_BBMD_QUEUE = 3,     /* Dl\Bip\Bbmd_Queue, default 150 */
    CFG_DL_BIP_MAX_FD_TOTAL = 4,   /* Dl\Bip\Max_Fd_Total, default 16 */
    CFG_DL_AUTO_LOAD_SUBDLS = 5,   /* Dl\Auto_Load_subDLs (string list), default empty */
    CFG_DL_BIP_RECEIVE_BUFFER = 6, /* Dl\Bip\Receive_Buffer_Size, default 4194304 */
    CFG_GLOBAL_COUNT = 7
};

/* Per-port settings, below Nl\Port_Table\EntryN. */
enum {
    CFG_PORT_PTP_IN_PASSWORDS = 0,     /* Ptp\In_Passwords (string list), default empty */
    CFG_PORT_BIP_BBMD = 1,             /* Bip\Bbmd, default 0 */
    CFG_PORT_BIP_FDT_PRESENT = 2,      /* Bip\Fdt_Present, default 0 */
    CFG_PORT_BIP_MAX_FDT_ENTRIES = 3,  /* Bip\Max_Fdt_Entries, default 16 */
    CFG_PORT_BIP_THIS_SUBNET_MASK = 4, /* Bip\This_Subnet_Mask, at most 23 characters */
    CFG_PORT_BIP_FOREIGN_DEVICE = 5,   /* Bip\Foreign_Device, default 0 */
    CFG_PORT_BIP_FD_BBMD_IP = 6,       /* Bip\Fd_Bbmd_Ip, at most 23 characters */
    CFG_PORT_BIP_FD_BBMD_UDP = 7,      /* Bip\Fd_Bbmd_Udp, default 47808 */
    CFG_PORT_BIP_FD_TIME_TO_LIVE = 8,  /* Bip\Fd_Time_To_Live, default 1800 */
    CFG_PORT_BIP_TWO_HOPS = 9,         /* Bip\Two_Hops, default 1 */
    CFG_PORT_PTP_PASSWORD = 10,        /* Ptp_Password, at most 63 characters */
    CFG_PORT_COUNT = 11
};

/* Defaults the service uses. */
#define CFG_DEF_RCV_QUEUE 150
#define CFG_DEF_XMT_QUEUE 150
#define CFG_DEF_SOCKET_BUFFER_SIZE 32768
/* Room for a burst of some thousands of small datagrams on each B/IP socket. */
#define CFG_DEF_BIP_RECEIVE_BUFFER 4194304
#define CFG_DEF_BBMD_QUEUE 150
#define CFG_DEF_MAX_FD_TOTAL 16
#define CFG_DEF_MAX_FDT_ENTRIES 16
#define CFG_DEF_FD_BBMD_UDP 47808
#define CFG_DEF_FD_TIME_TO_LIVE 1800
#define CFG_DEF_TWO_HOPS 1

#define NL_PORT_LABEL_SIZE 16
#define NL_PORT_NIC_SIZE 256
#define NL_PORT_SECONDARY_INFO_SIZE 256

/* One entry of the port table (byte-packed). The Ptp_Dnets array belongs to
 * the caller of CfgReadNlPortTable, who frees it with OSAFree. On 64-bit the
 * pointer is 8 octets, so the fields after it lie 4 octets later than in the
 * 32-bit figures. */
#pragma pack(push, 1)
typedef struct NL_PORT_ENTRY {
    uint32_t Port;
    uint32_t Dnet;
    uint32_t Type;
    int32_t Protocol;
    char Label[NL_PORT_LABEL_SIZE];
    char Nic[NL_PORT_NIC_SIZE];
    char Secondary_Info[NL_PORT_SECONDARY_INFO_SIZE];
    uint32_t Connected; /* 0 to 255 */
    uint8_t Ptp_Performance;
    uint16_t* Ptp_Dnets; /* NULL when there are none */
    uint32_t Num_Ptp_Dnets;
    uint8_t Ptp_Permanent; /* 0 or 1 */
} NL_PORT_ENTRY;

#define BDT_IP_SIZE 24
#define BDT_UDP_SIZE 7
#define BDT_SUBNET_SIZE 24

/* One entry of a broadcast distribution table: texts, each NUL-terminated and
 * empty when its switch is missing. */
typedef struct BDT_ENTRY {
    char Ip[BDT_IP_SIZE];
    char Udp[BDT_UDP_SIZE];
    char Subnet[BDT_SUBNET_SIZE];
} BDT_ENTRY;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(offsetof(NL_PORT_ENTRY, Label) == 16, "NL_PORT_ENTRY Label at 16");
static_assert(offsetof(NL_PORT_ENTRY, Nic) == 32, "NL_PORT_ENTRY Nic at 32");
static_assert(offsetof(NL_PORT_ENTRY, Secondary_Info) == 288, "NL_PORT_ENTRY Secondary_Info");
static_assert(offsetof(NL_PORT_ENTRY, Connected) == 544, "NL_PORT_ENTRY Connected at 544");
static_assert(offsetof(NL_PORT_ENTRY, Ptp_Dnets) == 549, "NL_PORT_ENTRY Ptp_Dnets at 549");
static_assert(offsetof(NL_PORT_ENTRY, Num_Ptp_Dnets) == 549 + sizeof(uint16_t*),
              "NL_PORT_ENTRY count after the pointer");
static_assert(sizeof(NL_PORT_ENTRY) == 554 + sizeof(uint16_t*), "NL_PORT_ENTRY size");
static_assert(sizeof(BDT_ENTRY) == 55, "BDT_ENTRY is 55 octets");
#endif

/* Global settings: the readers take the caller's default for an index that
 * names no setting; the writers fail for it. */
PLX_EXPORT BOOLEAN CfgReadLong(uint32_t setting, int32_t* value, int32_t def);
PLX_EXPORT BOOLEAN CfgWriteLong(uint32_t setting, int32_t value);
PLX_EXPORT BOOLEAN CfgReadString(uint32_t setting, char* buf, uint32_t* size, const char* def);
PLX_EXPORT BOOLEAN CfgReadMultiString(uint32_t setting, char* buf, uint32_t* size, const char* def);
PLX_EXPORT BOOLEAN CfgWriteString(uint32_t setting, const char* value);

/* With a NULL array: stores Num_Entries in *count. Otherwise reads
 * min(*count, Num_Entries) entries and stores Num_Entries in *count. FALSE
 * when an entry cannot be read (Port missing or above 255, a string longer
 * than its field, memory short) or Num_Entries is negative. */
PLX_EXPORT BOOLEAN CfgReadNlPortTable(NL_PORT_ENTRY* entries, int32_t* count);
/* Writes Dnet and Connected of entries 0 to count - 1. */
PLX_EXPORT BOOLEAN CfgWriteNlPortTable(const NL_PORT_ENTRY* entries, int32_t count);

/* The BDT of port-table entry `entry`, allocated from the private heap (free it
 * with OSAFree); NULL for an empty or unreadable table, with *count 0 or -1. */
PLX_EXPORT BDT_ENTRY* CfgReadBDT(uint32_t entry, int32_t* count);
/* Writes Num_Bdt_Entries and every Bdt_EntryI as /IP:"..." /UDP:"..."
 * /SUBNET:"...". FALSE, nothing written, when an entry's text would not fit 79
 * characters or would not read back the same; FALSE at the first failed write. */
PLX_EXPORT BOOLEAN CfgWriteBDT(uint32_t entry, const BDT_ENTRY* entries, int32_t count);

/* Per-port settings of port-table entry `entry`. */
PLX_EXPORT BOOLEAN CfgReadPortLong(uint32_t entry, uint32_t setting, int32_t* value, int32_t def);
PLX_EXPORT BOOLEAN CfgWritePortLong(uint32_t entry, uint32_t setting, int32_t value);
PLX_EXPORT BOOLEAN CfgReadPortString(uint32_t entry, uint32_t setting, char* buf, uint32_t* size,
                                     const char* def);
PLX_EXPORT BOOLEAN CfgReadPortMultiString(uint32_t entry, uint32_t setting, char* buf,
                                          uint32_t* size, const char* def);
PLX_EXPORT BOOLEAN CfgWritePortString(uint32_t entry, uint32_t setting, const char* value);

/* Switch texts: a switch is '/' or '-', its key (letters, digits, '_',
 * compared without regard to case, not followed by another such character)
 * and, for a value, ':' and the value ("quoted", with "" for one quote, or up
 * to the first white space). An empty key or one with other characters gives
 * FALSE. */
PLX_EXPORT BOOLEAN CmdLineIsKeyPresent(const char* text, const char* key);
/* TRUE when the switch has a value: the number in the "%i" form, 0 when it does
 * not parse; FALSE (value untouched) when the switch is missing or has no ':'. */
PLX_EXPORT BOOLEAN CmdLineGetInt(const char* text, const char* key, int32_t* value);
/* TRUE when the switch has a value, copied and cut to size - 1 characters with
 * a NUL (size 0 copies nothing). */
PLX_EXPORT BOOLEAN CmdLineGetString(const char* text, const char* key, char* buf, uint32_t size);

PLX_END_C

#endif
