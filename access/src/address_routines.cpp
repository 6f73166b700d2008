// Network addresses: the kind of an address follows from its remote flag,
// network number and MAC length.
#include <cstring>

#include "plxaccess.h"

namespace {

constexpr WORD kGlobalNetwork = 0xFFFF;

bool mac_acceptable(const BYTE* mac, DWORD len) {
    return len <= PELORIX_MAC_SIZE && (mac != nullptr || len == 0);
}

void store_mac(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len) {
    if (len != 0)
        std::memmove(rec->MAC, mac, len);
    rec->MACLength = len;
}

BOOLEAN init_address(PELORIX_ADDRESS* rec, BYTE remote, WORD network, const BYTE* mac, DWORD len) {
    if (rec == nullptr || !mac_acceptable(mac, len))
        return FALSE;
    rec->Remote = remote;
    rec->NetworkNumber = network;
    store_mac(rec, mac, len);
    return TRUE;
}

bool is_global(const PELORIX_ADDRESS* rec) {
    return rec->Remote != 0 && rec->NetworkNumber == kGlobalNetwork;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitAddrLocal(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len) {
    return init_address(rec, 0, 0, mac, len);
}

PLX_EXPORT BOOLEAN PelorixInitAddrRemote(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len,
                                         WORD network) {
    return init_address(rec, 1, network, mac, len);
}

PLX_EXPORT BOOLEAN PelorixInitAddrLocalBroadcast(PELORIX_ADDRESS* rec) {
    return init_address(rec, 0, 0, nullptr, 0);
}

PLX_EXPORT BOOLEAN PelorixInitAddrRemoteBroadcast(PELORIX_ADDRESS* rec, WORD network) {
    return init_address(rec, 1, network, nullptr, 0);
}

PLX_EXPORT BOOLEAN PelorixInitAddrGlobalBroadcast(PELORIX_ADDRESS* rec) {
    return init_address(rec, 1, kGlobalNetwork, nullptr, 0);
}

PLX_EXPORT BOOLEAN PelorixIsAddrLocal(const PELORIX_ADDRESS* rec) {
    return rec != nullptr && rec->Remote == 0;
}

PLX_EXPORT BOOLEAN PelorixIsAddrRemote(const PELORIX_ADDRESS* rec) {
    return rec != nullptr && rec->Remote != 0 && rec->NetworkNumber != kGlobalNetwork;
}

PLX_EXPORT BOOLEAN PelorixIsAddrGlobal(const PELORIX_ADDRESS* rec) {
    return rec != nullptr && is_global(rec);
}

PLX_EXPORT BOOLEAN PelorixIsAddrBroadcast(const PELORIX_ADDRESS* rec) {
    return rec != nullptr && rec->MACLength == 0;
}

// A global broadcast has no MAC, so giving it one makes it a local address;
// a local or remote address keeps its network.
PLX_EXPORT BOOLEAN PelorixSetAddrMAC(PELORIX_ADDRESS* rec, const BYTE* mac, DWORD len) {
    if (rec == nullptr || !mac_acceptable(mac, len))
        return FALSE;
    if (len != 0 && is_global(rec)) {
        rec->Remote = 0;
        rec->NetworkNumber = 0;
    }
    store_mac(rec, mac, len);
    return TRUE;
}

// Network 0 is the local network; 0xFFFF is every network, reached only by
// broadcast.
PLX_EXPORT BOOLEAN PelorixSetAddrNetworkNumber(PELORIX_ADDRESS* rec, WORD network) {
    if (rec == nullptr)
        return FALSE;
    rec->NetworkNumber = network;
    rec->Remote = network != 0 ? 1 : 0;
    if (network == kGlobalNetwork)
        rec->MACLength = 0;
    return TRUE;
}

} // extern "C"
