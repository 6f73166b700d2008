// The transmission machine of a point-to-point port: one data frame at a
// time with alternating sequence bits, repeated until acknowledged or given
// up, heartbeats that carry our flow-control state (ANSI/ASHRAE 135 clause
// 10.4.4).
#include "dl_status.h"
#include "ptp_machines.h"

namespace ptp {

// Runs the current state once and returns false when the machine has ended; each state function
// waits for its own events.
bool XmitMachine::step() {
    switch (state_) {
    case State::kIdle:
        idle();
        break;
    case State::kPeerBusy:
        peer_busy();
        break;
    case State::kReady:
        ready();
        break;
    case State::kWaitAck:
        wait_ack();
        break;
    case State::kEnd:
        break;
    }
    return state_ != State::kEnd;
}

// Tries to hold a receive message first, so the heartbeat tells the peer truly whether we can take
// data.
void XmitMachine::heartbeat() {
    const uint8_t type = link_.hold_message() ? kHeartbeatXon : kHeartbeatXoff;
    link_.send_frame(type, nullptr, 0);
}

// Gives back the outstanding and every queued message; the link went down.
void XmitMachine::stop(bool end) {
    if (msg_ != nullptr) {
        link_.complete(msg_, DL_ST_ABANDONED);
        msg_ = nullptr;
    }
    link_.complete_queued(DL_ST_ABANDONED);
    state_ = end ? State::kEnd : State::kIdle;
}

// Also used for repetitions: msg_ and type_ stay unchanged until the message is completed, so each
// repetition carries the same data and sequence bit.
void XmitMachine::send_data() {
    const uint8_t* frame = msg_->ops->DataPtr(msg_);
    const uint32_t size = msg_->ops->DataSize(msg_);
    link_.send_frame(type_, frame, static_cast<uint16_t>(size));
}

void XmitMachine::idle() {
    uint32_t event = 0;
    if (!link_.wait_event(Machine::kTransmission, kNoTimeout, &event))
        return;
    if (event == kEvTxStart) {
        heartbeat();
        link_.txSeq = 0;
        // Sending starts only once the peer has said XON, so a new link begins as if the peer were
        // busy.
        state_ = State::kPeerBusy;
    } else if (event == kEvTxEnd) {
        state_ = State::kEnd;
    }
}

void XmitMachine::peer_busy() {
    const uint32_t since = link_.now() - link_.lastTx;
    uint32_t event = 0;
    // The first test keeps kHeartbeatMs - since from wrapping to a huge wait when the interval has
    // already passed.
    if (since >= kHeartbeatMs ||
        !link_.wait_event(Machine::kTransmission, kHeartbeatMs - since, &event)) {
        heartbeat();
        return;
    }
    // Any other event is dropped and the state stays, with the next wait shortened by the time
    // already gone.
    if (event == kEvPeerXon)
        state_ = State::kReady;
    else if (event == kEvTxStop || event == kEvTxEnd)
        stop(event == kEvTxEnd);
}

void XmitMachine::ready() {
    uint32_t event = 0;
    // Only the end of the link matters here; acknowledgements and flow
    // control of this state are already in the shared flags.
    if (link_.wait_event(Machine::kTransmission, 0, &event) &&
        (event == kEvTxEnd || event == kEvTxStop)) {
        stop(event == kEvTxEnd);
        return;
    }
    // The flag ends sending even when no kEvTxStop was taken from the queue above.
    if (link_.txStop) {
        stop(false);
        return;
    }
    if (link_.peerNotReady) {
        state_ = State::kPeerBusy;
        return;
    }
    // From here the machine owns the message and must complete it exactly once, on every way out
    // of kReady and kWaitAck.
    msg_ = link_.take_message();
    if (msg_ == nullptr) {
        if (link_.now() - link_.lastTx >= kHeartbeatMs)
            heartbeat();
        else
            link_.wait_message(kReadyPollMs);
        return;
    }
    // Refused before the size is cut to 16 bits in send_data. No frame went out, so the sequence
    // bit is not used up.
    if (msg_->ops->DataSize(msg_) > kMaxData) {
        link_.complete(msg_, DL_ST_XMT_FAILED);
        msg_ = nullptr;
        return;
    }
    type_ = link_.txSeq == 0 ? kData0 : kData1;
    retries_ = 0;
    send_data();
    state_ = State::kWaitAck;
}

void XmitMachine::wait_ack() {
    uint32_t event = 0;
    const bool got = link_.wait_event(Machine::kTransmission, kResponseMs, &event);
    if (got && (event == kEvAck0 || event == kEvAck1)) {
        // Flipped only here, so a new bit tells the peer that the frame is a new one.
        link_.txSeq = link_.txSeq ^ 1u;
        link_.complete(msg_, kSent);
        msg_ = nullptr;
        state_ = State::kReady;
    } else if (!got || event == kEvNak0 || event == kEvNak1) {
        // Silence and a Nak are treated alike. retries_ counts repetitions only, so a message goes
        // out at most kRetries + 1 times.
        if (retries_ < kRetries) {
            ++retries_;
            send_data();
            return;
        }
        link_.complete(msg_, DL_ST_XMT_FAILED);
        msg_ = nullptr;
        state_ = State::kReady;
    } else if (event == kEvTxStop || event == kEvTxEnd) {
        // Flow-control events fall through and the wait goes on; the ready state looks at
        // peerNotReady before the next message.
        stop(event == kEvTxEnd);
    }
}

} // namespace ptp
