// One port of the Ethernet and ARCNET data link: its two sockets (station
// frames, also used for every send; broadcast frames), the transmit queue
// with its thread, and the receive thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "dl_subdl.h"
#include "osa.h"
#include "plxnic.h"

namespace eth {

constexpr uint32_t kProtocolEthernet = 0;
constexpr uint32_t kProtocolArcnet = 3;
constexpr int32_t kWaitMs = 50;

// A frame waiting for the transmit thread, with the destination taken from
// the message when it was queued.
struct TxItem {
    DL_MSG* msg;
    uint8_t sap;
    uint32_t macLength;
    uint8_t mac[DL_MAX_MAC];
};

struct EthPort {
    DL_PORT* dlPort = nullptr;
    SubDlEntry* entry = nullptr;
    PLXNIC_SOCKET* sockets[2] = {nullptr, nullptr}; // PLXNIC_STATION, PLXNIC_BROADCAST
    std::atomic<bool> stop{false};
    OSA_HANDLE receiveThread = OSA_INVALID_HANDLE;
    OSA_HANDLE transmitThread = OSA_INVALID_HANDLE;
    std::mutex lock;           // the transmit queue
    std::vector<TxItem> queue; // a ring of the port's transmit queue size
    size_t head = 0;
    size_t queued = 0;
    OSA_HANDLE pending = nullptr; // counts queued items
};

EthPort* port_of(DL_PORT* port);

// Opening and closing (eth_port.cpp).
uint32_t open_port(DL_PORT* port);
uint32_t close_port(DL_PORT* port);

// Transmission (eth_transmit.cpp).
uint32_t send(DL_MSG* msg);
void transmit_thread(void* arg);
// Frees every message still queued; on the thread that owns the port.
void drop_queued(EthPort* eth);

// Reception (eth_receive.cpp).
void receive_thread(void* arg);

} // namespace eth
