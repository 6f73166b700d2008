// The connection, transmission and reception machines of a point-to-point
// port (ANSI/ASHRAE 135 clause 10 half-routers). Each runs on a thread of its
// own and is written as a step: wait for one event of its queue (or a time-
// out) through the port's Link, handle it. The Link is everything a machine
// touches outside itself, so tests run the machines on a clock set by hand.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dl_subdl.h"
#include "ptp_frame.h"

namespace ptp {

constexpr uint32_t kRetries = 3;
constexpr uint32_t kConnMs = 15000;
constexpr uint32_t kHeartbeatMs = 15000;
constexpr uint32_t kInactivityMs = 60000;
constexpr uint32_t kResponseMs = 5000;
constexpr uint32_t kDialOutLimitMs = 600000;
constexpr uint32_t kReadyPollMs = 50;
constexpr uint32_t kNoTimeout = 0x7FFFFFFF;
constexpr uint32_t kPasswordMax = 63; // a 64-octet field with its NUL

// Events of the machines' queues; frame types below 144 travel as themselves.
enum Event : uint32_t {
    kEvTrigger = 144,
    kEvConnect = 145,
    kEvDisconnect = 146,
    kEvConnEnd = 147,
    kEvInactivity = 148,
    kEvLineError = 149,
    kEvBadFrame = 160,
    kEvRxStart = 161,
    kEvRxStop = 162,
    kEvRxEnd = 163,
    kEvPeerXon = 176,
    kEvPeerXoff = 177,
    kEvAck0 = 178,
    kEvAck1 = 179,
    kEvNak0 = 180,
    kEvNak1 = 181,
    kEvTxStart = 183,
    kEvTxStop = 184,
    kEvTxEnd = 185,
    kEvTimeout = 0xFFFFFFFF, // a machine's wait expired
};

// Data-link events to the network layer beyond those of dl_status.h.
constexpr uint32_t kDlDisconnectConf = 35;

enum class Machine { kConnection, kTransmission, kReception };

enum class ConnState {
    kNone,
    kDisconnected,
    kOutbound,
    kOutboundCancelled,
    kInbound,
    kInboundRequested,
    kConnected,
    kDisconnecting,
    kDisconnectingReconnect,
};

// Reasons of a Disconnect-Request.
constexpr uint8_t kReasonLocal = 2;
constexpr uint8_t kReasonPassword = 3;

// Completion statuses of sent messages.
constexpr uint32_t kSent = 0;

// What the machines of one port share and touch outside themselves. The
// real port implements it over its comm port, queues and data link; tests
// implement it with a clock set by hand.
class Link {
public:
    virtual ~Link() = default;
    virtual uint32_t now() = 0;
    // Waits at most `ms` for an event of the machine's queue; false on expiry.
    virtual bool wait_event(Machine m, uint32_t ms, uint32_t* event) = 0;
    virtual void post(Machine m, uint32_t event) = 0;
    // Data-link event to the network layer (repeated until queued).
    virtual void post_dl(uint32_t code, uint32_t value) = 0;
    // The frame of a frame event, and its release (every handler releases).
    virtual const RxFrame& frame() = 0;
    virtual void release_frame() = 0;

    // One frame; a failure also posts kEvLineError to the connection machine.
    virtual bool send_frame(uint8_t type, const uint8_t* data, uint16_t length) = 0;
    virtual bool send_trigger() = 0;
    virtual bool dial() = 0;
    virtual void hang_up() = 0;
    // Sets the connection state under the state lock; DISCONNECTED also sets
    // trigger mode.
    virtual void set_state(ConnState state) = 0;
    virtual void set_trigger_mode(bool on) = 0;

    // The receive-message slot: true when a message is held (one is taken
    // when none is).
    virtual bool hold_message() = 0;
    // Hands the data to the network layer in the held message and takes the
    // next one; true when the next one is held.
    virtual bool deliver(const uint8_t* data, uint16_t length) = 0;
    virtual void drop_message() = 0;

    // The transmit queue: the first message, or nullptr; and a wait of at
    // most `ms` for one to be queued (true when one is).
    virtual DL_MSG* take_message() = 0;
    virtual bool wait_message(uint32_t ms) = 0;
    virtual void complete(DL_MSG* msg, uint32_t status) = 0;
    // Completes every queued message with the status.
    virtual void complete_queued(uint32_t status) = 0;

    // Flags shared by the machines.
    std::atomic<bool> txStop{false};
    std::atomic<bool> peerNotReady{true};
    std::atomic<uint32_t> txSeq{0};
    std::atomic<uint32_t> lastTx{0};
    std::string password;                 // outgoing, at most kPasswordMax
    std::vector<std::string> inPasswords; // accepted incoming; empty accepts all
};

// The connection machine: calling, answering, passwords, disconnecting.
class ConnMachine {
public:
    explicit ConnMachine(Link& link) : link_(link) {}
    // One event or time-out; false once the machine ended.
    bool step();
    ConnState state() const { return state_; }

private:
    void go(ConnState next, uint32_t timeout, bool keepTimer = false);
    void handle(uint32_t event);
    void disconnected(uint32_t event);
    void outbound(uint32_t event);
    void outbound_cancelled(uint32_t event);
    void inbound(uint32_t event);
    void inbound_requested(uint32_t event);
    void connected(uint32_t event);
    void disconnecting(uint32_t event);
    void disconnecting_reconnect(uint32_t event);
    bool password_accepted();
    void send_disconnect(uint8_t reason);
    void send_connect_response();
    void hang_up_to_disconnected();
    void redial();
    bool retry(bool (ConnMachine::*resend)());
    bool resend_trigger();
    bool resend_connect_request();
    bool resend_disconnect();

    Link& link_;
    ConnState state_ = ConnState::kDisconnected;
    uint32_t timeout_ = kNoTimeout;
    uint32_t start_ = 0;
    uint32_t retries_ = 0;
    uint8_t reason_ = 0;
};

// The transmission machine: data frames with sequence bits, acknowledgements,
// repetitions, heartbeats and flow control.
class XmitMachine {
public:
    explicit XmitMachine(Link& link) : link_(link) {}
    bool step();

private:
    enum class State { kIdle, kPeerBusy, kReady, kWaitAck, kEnd };
    void heartbeat();
    void send_data();
    void idle();
    void peer_busy();
    void ready();
    void wait_ack();
    void stop(bool end);

    Link& link_;
    State state_ = State::kIdle;
    DL_MSG* msg_ = nullptr;
    uint8_t type_ = 0;
    uint32_t retries_ = 0;
};

// The reception machine: delivery, acknowledgements, test frames, the
// inactivity limit.
class RecvMachine {
public:
    explicit RecvMachine(Link& link) : link_(link) {}
    bool step();

private:
    void ready(uint32_t event);
    void data(const RxFrame& f, uint32_t n);
    void flow(uint32_t type);
    void answer_bad(const RxFrame& f);

    Link& link_;
    bool running_ = false;
    bool ended_ = false;
    uint32_t expected_ = 0;
};

// True for an event that carries a received frame.
inline bool is_frame_event(uint32_t event) {
    return event < kEvTrigger || event == kEvBadFrame;
}

} // namespace ptp
