// One open point-to-point port: its comm port, the three machines with their
// event queues, the receive thread with its two frame buffers, the transmit
// queue and the receive-message slot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "osa.h"
#include "ptp_machines.h"

namespace ptp {

constexpr uint32_t kProtocol = 2;
constexpr uint32_t kQueueItems = 16;
constexpr uint32_t kThreadStopMs = 3000;

// The event queue of one machine: at most kQueueItems events.
class EventQueue {
public:
    bool push(uint32_t event);
    // Waits at most ms milliseconds for room when the queue is full.
    bool push(uint32_t event, uint32_t ms);
    bool pop(uint32_t ms, uint32_t* event);
    // A queued connect or disconnect request, for the cancelling rule of
    // PtpConnect and PtpDisconnect: 1 the same one is queued, 0 the opposite
    // one was queued and is removed, 773 this one is queued now, 6 full.
    uint32_t post_request(uint32_t event, uint32_t opposite);

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::condition_variable room_;
    std::deque<uint32_t> events_;
};

// Messages waiting to be sent, higher priorities first; linked through the
// eight private octets of each DL_MSG.
class TransmitQueue {
public:
    void put(DL_MSG* msg, const SubDlEntry* entry);
    DL_MSG* take(const SubDlEntry* entry);
    bool wait(uint32_t ms);

private:
    static DL_MSG* next_of(DL_MSG* msg, const SubDlEntry* entry);
    static void set_next(DL_MSG* msg, const SubDlEntry* entry, DL_MSG* next);

    std::mutex lock_;
    std::condition_variable cv_;
    DL_MSG* first_ = nullptr;
};

// A receive buffer of the receive thread, handed over by its free flag.
struct RxBuffer {
    std::atomic<bool> free{true};
    RxFrame frame{};
};

class Port final : public Link {
public:
    Port(DL_PORT* dlPort, SubDlEntry* entry) : dlPort_(dlPort), entry_(entry) {}

    bool open();
    void close();
    uint32_t send(DL_MSG* msg);
    uint32_t request(uint32_t event, uint32_t opposite) {
        return queue(Machine::kConnection).post_request(event, opposite);
    }

    // Link.
    uint32_t now() override;
    bool wait_event(Machine m, uint32_t ms, uint32_t* event) override;
    void post(Machine m, uint32_t event) override;
    void post_dl(uint32_t code, uint32_t value) override;
    const RxFrame& frame() override { return buffers_[lastDone_].frame; }
    void release_frame() override;
    bool send_frame(uint8_t type, const uint8_t* data, uint16_t length) override;
    bool send_trigger() override;
    bool dial() override;
    void hang_up() override;
    void set_state(ConnState state) override;
    void set_trigger_mode(bool on) override;
    bool hold_message() override;
    bool deliver(const uint8_t* data, uint16_t length) override;
    void drop_message() override;
    DL_MSG* take_message() override { return txQueue_.take(entry_); }
    bool wait_message(uint32_t ms) override { return txQueue_.wait(ms); }
    void complete(DL_MSG* msg, uint32_t status) override { msg->ops->Free(msg, status); }
    void complete_queued(uint32_t status) override;

private:
    EventQueue& queue(Machine m) { return queues_[static_cast<int>(m)]; }
    bool read_password();
    void read_in_passwords();
    bool start_threads();
    void stop_thread(OSA_HANDLE& thread, Machine m, uint32_t event);
    static void receive_thread(void* arg);
    static void conn_thread(void* arg);
    static void xmit_thread(void* arg);
    static void recv_thread(void* arg);
    void receive_loop();
    void complete_frame(bool good);

    DL_PORT* dlPort_;
    SubDlEntry* entry_;
    COMM_PORT* comm_ = nullptr;
    EventQueue queues_[3];
    TransmitQueue txQueue_;

    std::mutex stateLock_;
    ConnState state_ = ConnState::kDisconnected;
    std::atomic<bool> triggerMode_{true};
    std::atomic<bool> stopReceive_{false};
    std::atomic<bool> closing_{false};

    std::mutex messageLock_;
    DL_MSG* held_ = nullptr;

    RxBuffer buffers_[2];
    // Signals the receive thread that a buffer was freed or the port closes.
    std::mutex bufferLock_;
    std::condition_variable bufferFreed_;
    uint32_t filling_ = 0;
    uint32_t lastDone_ = 1;

    OSA_HANDLE receiveThread_ = OSA_INVALID_HANDLE;
    OSA_HANDLE connThread_ = OSA_INVALID_HANDLE;
    OSA_HANDLE xmitThread_ = OSA_INVALID_HANDLE;
    OSA_HANDLE recvThread_ = OSA_INVALID_HANDLE;
};

} // namespace ptp
