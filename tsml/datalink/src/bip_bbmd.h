// The broadcast management state of one BBMD port, owned by the distribution
// thread: its broadcast distribution table (BDT) and its foreign-device table
// (FDT), and the work the thread does on them.
#pragma once

#include "bip_internal.h"

namespace bip {

constexpr uint32_t kBdtEntrySize = 10;
constexpr uint32_t kFdtEntrySize = 10;

// One peer of the BDT, in network order. A broadcast to the peers goes to
// the forwarding address: the peer itself when its mask is all ones (two-hop),
// a directed broadcast onto its subnet otherwise (one-hop).
struct BdtEntry {
    uint32_t ip;
    uint16_t udp;
    uint32_t mask;
    sockaddr_in forward;
};

struct FdtEntry;

struct BbmdPort {
    DL_PORT* dlPort;
    BipPort* bip;
    uint32_t entry;
    uint32_t bdtCount;
    BdtEntry* bdt; // OSAAlloc'd, none when empty
    uint32_t maxFdt;
    UTIL_QUEUE* fdt; // none without an FDT
};

// A BDT as a Write-BDT or BIP_BDT_SET gives it: the peers and the new two-hop
// setting that the own entry's mask stands for.
struct NewBdt {
    BdtEntry* entries;
    uint32_t count;
    uint8_t twoHops;
};
enum class BdtCheck { kOk, kInvalid, kNoMemory };

// bip_bdt.cpp
BdtEntry make_bdt_entry(uint32_t ip, uint16_t udp, uint32_t mask);
BdtEntry own_bdt_entry(const BipPort* bip);
void put_bdt_entry(uint8_t* at, const BdtEntry& e);
// Checks count 10-octet entries against the rules of a new table: the own
// entry exactly once with the subnet mask or all ones, every other entry valid.
BdtCheck parse_bdt(const BipPort* bip, const uint8_t* octets, uint32_t count, NewBdt* table);
// The table from the registry; 0 or a data-link status.
uint32_t load_bdt(BbmdPort* port);
// Saves the table and the two-hop setting, then makes them the port's; false
// (nothing changed, the table freed) when the registry refuses them.
bool replace_bdt(BbmdPort* port, NewBdt* table);
void free_bdt(BbmdPort* port);
// The own entry and the BDT, 10 octets each, into at most `room` octets; the
// octets written, or 0 when they do not fit.
uint32_t put_table(const BbmdPort* port, uint8_t* at, uint32_t room);

// bip_fdt.cpp
bool init_fdt_timers();
void close_fdt_timers();
// Fires the due FDT timers; the milliseconds until the next is due
// (UTIL_TIMER_NO_LIMIT: none queued).
int32_t proceed_fdt_timers();
bool create_fdt(BbmdPort* port);
void destroy_fdt(BbmdPort* port);
uint16_t fdt_register(BbmdPort* port, const sockaddr_in& device, uint16_t ttl);
uint16_t fdt_delete(BbmdPort* port, const sockaddr_in& device);
bool fdt_contains(const BbmdPort* port, const sockaddr_in& device);
uint32_t fdt_count(const BbmdPort* port);
// Calls f with the address of every registered device, in table order.
void fdt_for_each(const BbmdPort* port, void (*f)(const sockaddr_in&, void*), void* context);
// The entries in the Read-FDT-Ack form into at most `room` octets; false when
// they do not fit.
bool put_fdt(const BbmdPort* port, uint8_t* at, uint32_t room, uint32_t* size);

// bip_forward.cpp: kinds 4, 9 and 11 on the distribution thread.
void forward(BbmdPort* port, DistribItem& item);

// bip_bbmd_ioctl.cpp: kinds 16 to 19.
void run_request(BbmdPort* port, uint32_t kind, MgmtRequest* request);

// bip_distrib.cpp: the thread's port that a timer or message names, if any.
BbmdPort* bbmd_port(DL_PORT* port);

} // namespace bip
