// State of the B/IP data link shared by its source files: the port record,
// the command channel of its two threads and the distribution queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <netinet/in.h>

#include "dl_frame.h"
#include "plxtools.h"

namespace bip {

constexpr uint32_t kProtocol = 1;
constexpr uint16_t kDefaultUdpPort = 47808;
constexpr uint32_t kMaxNpdu = 1497;
constexpr uint32_t kHeaderRoom = 4;
constexpr uint32_t kBbmdHeaderRoom = 10;
constexpr uint8_t kMacSize = 6;

// One bound port. Sockets are -1 when not open.
struct BipPort {
    DL_PORT* dlPort;
    int socket;       // unicast: every send, and unicasts to the port
    int subnetSocket; // broadcasts to the port's local broadcast address
    int ifaceSocket;  // broadcasts to the interface's, when the mask makes another
    int globalSocket; // broadcasts to 255.255.255.255
    sockaddr_in own;  // network order
    uint32_t mask;    // network order
    sockaddr_in localBroadcast;
    uint8_t bbmd;
    uint8_t twoHops;
    uint8_t fdtPresent;
    uint8_t foreignDevice;
    uint32_t maxFdt;                     // FDT size of a BBMD with an FDT
    std::atomic<uint8_t> registered;     // a foreign device with a confirmed registration
    std::atomic<uint8_t> awaitingResult; // its registration is sent, not yet answered
    uint16_t fdTimeToLive;
    sockaddr_in fdBbmd;
};

inline BipPort* port_of(DL_PORT* port) {
    BipPort* bip;
    std::memcpy(&bip, DlPortPrivate(port), sizeof bip);
    return bip;
}
inline void set_port_of(DL_PORT* port, BipPort* bip) {
    std::memcpy(DlPortPrivate(port), &bip, sizeof bip);
}

inline bool same_address(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Commands of the two threads.
enum Command : uint32_t { kStop = 0, kAddPort = 1, kRemovePort = 2 };

// The command block of one thread: the worker starts and stops the thread,
// posts one command at a time and waits for its result; the thread takes it in
// its loop and answers. A thread that has ended answers every command with
// DL_ST_REFUSED at once.
class Commander {
public:
    explicit Commander(void (*wake)()) : wake_(wake) {}
    // Worker side: starts the thread on body; false when it cannot be created.
    bool start(OSA_THREAD_FUNC body);
    // Sends kStop and waits for the thread to end; false when none was started.
    bool stop();
    uint32_t send(uint32_t command, DL_PORT* port, uint32_t entry);
    bool take(uint32_t* command, DL_PORT** port, uint32_t* entry);
    void answer(uint32_t result);
    // Thread side: the thread runs (or failed to start), the thread ended.
    void started(bool running);
    void ended();

private:
    enum class State { kStarting, kRunning, kEnded };
    void (*wake_)();
    OSA_HANDLE thread_ = OSA_INVALID_HANDLE;
    std::mutex sending_; // one command at a time
    std::mutex lock_;
    std::condition_variable changed_;
    State state_ = State::kStarting;
    bool pending_ = false; // posted, not yet taken
    bool answered_ = false;
    uint32_t command_ = 0;
    DL_PORT* port_ = nullptr;
    uint32_t entry_ = 0;
    uint32_t result_ = 0;
};

// A management request executed by the distribution thread while the worker
// waits.
struct MgmtRequest {
    IO_READER* request;
    IO_WRITER* answer;
    uint32_t argc;
    uint32_t result;
    bool written; // with result 0: the whole answer is written
    bool done;
};

// Kinds of distribution items beyond the BVLC functions.
enum DistribKind : uint32_t { kBdtGet = 16, kBdtSet = 17, kBdtSend = 18, kFdtGet = 19 };

struct DistribItem {
    DL_PORT* port;
    uint32_t kind; // a BVLC function or a DistribKind
    DL_MSG* msg;   // none for a management request
    sockaddr_in sender;
    MgmtRequest* mgmt;
};

// The data link's shared state (bip_entry.cpp).
struct State {
    uint32_t portLimit = 0;
    UTIL_POOL_AND_LIST ports{}; // BipPort records
    SubDlEntry* entry = nullptr;
};
State& state();
Commander& receiver();
Commander& distributor();

// Threads (bip_receive.cpp, bip_distrib.cpp): 0 or a status.
uint32_t start_receiver(uint32_t portLimit);
void stop_receiver();
uint32_t start_distributor(uint32_t portLimit, uint32_t queueSize);
void stop_distributor();
// Queues an item for the distribution thread; false when the queue is full.
bool queue_item(const DistribItem& item, bool front);
// Runs a management request on the distribution thread and waits for it.
bool run_management(DL_PORT* port, uint32_t kind, MgmtRequest* request);

// Sockets (bip_socket.cpp).
uint32_t open_sockets(BipPort* bip, DL_PORT* port);
void close_sockets(BipPort* bip);
// Sizes the receive buffers of the port's sockets for a burst (the setting
// Dl\Bip\Receive_Buffer_Size, or what the kernel grants, logged) (bip_receive_buffer.cpp).
void size_receive_buffers(const BipPort* bip, const DL_PORT* port);
// Sends one datagram; false (logged) on failure.
bool send_datagram(BipPort* bip, const uint8_t* data, uint32_t size, const sockaddr_in& to);
void send_result(BipPort* bip, uint16_t code, const sockaddr_in& to);

// BBMD work (bip_bbmd.cpp): handling of the BBMD functions of a received
// frame at a BBMD port, and of a queued item on the distribution thread.
void bbmd_receive(BipPort* bip, uint8_t function, DL_MSG* msg, const sockaddr_in& sender);
struct BbmdPort;
void bbmd_process(BbmdPort* port, DistribItem& item);
// Puts a Forwarded-NPDU header naming the originator in place of the frame's
// 4-octet BVLL header; false (the message unusable) when that fails.
bool make_forwarded(DL_MSG* msg, const sockaddr_in& originator);

// Foreign-device side (bip_register.cpp): a BVLC-Result received at a
// foreign device.
void registration_result(BipPort* bip, DL_MSG* msg, const sockaddr_in& sender);

// Delivery of a received frame to the network layer (bip_receive.cpp).
void deliver(DL_MSG* msg, uint8_t function, const sockaddr_in& sender);

} // namespace bip
