// The reception machine of a point-to-point port: delivers data frames once,
// acknowledges them with our flow-control state, passes the peer's
// acknowledgements and flow control to the transmission machine, answers
// test frames and watches the receive silence (ANSI/ASHRAE 135 clause 10.4.5).
#include "ptp_machines.h"

namespace ptp {
namespace {

bool is_xon(uint32_t type) {
    // Heartbeat-XON and the XON variants of Data-Ack and Data-Nak.
    return type == kHeartbeatXon || type == kDataAck0Xon || type == kDataAck1Xon ||
           type == kDataNak0Xon || type == kDataNak1Xon;
}

// The sequence bit of a Data-Ack or Data-Nak type.
uint32_t sequence_of(uint32_t type) {
    // Relies on the types from kDataAck0Xoff onwards alternating between sequence 0 and 1, so an
    // even distance means 0 and an odd one 1.
    return (type - kDataAck0Xoff) & 1u;
}

} // namespace

// Handles at most one event and returns false only after kEvRxEnd. A stopped machine waits without
// a limit, a running one at most kInactivityMs.
bool RecvMachine::step() {
    uint32_t event = 0;
    if (!running_) {
        if (!link_.wait_event(Machine::kReception, kNoTimeout, &event))
            return true;
    } else {
        const bool got = link_.wait_event(Machine::kReception, kInactivityMs, &event);
        // Called for its effect: if an earlier allocation failed, each wake-up tries again, so a
        // later answer can say XON.
        link_.hold_message();
        if (!got) {
            // The machine keeps running, so the event is posted again after each further silent
            // period until a stop arrives.
            link_.post(Machine::kConnection, kEvInactivity);
            return true;
        }
    }
    if (event == kEvRxEnd) {
        ended_ = true;
    } else if (event == kEvRxStart && !running_) {
        // Each connection starts at sequence 0, as the transmission machine does with txSeq.
        expected_ = 0;
        running_ = true;
    } else if (event == kEvRxStop) {
        running_ = false;
    } else if (is_frame_event(event)) {
        if (running_)
            ready(event);
        // Released even when the machine is stopped and ignores the frame; otherwise the receive
        // thread would wait for this buffer in complete_frame until the port closes.
        link_.release_frame();
    }
    return !ended_;
}

// Posts only when the state changes. The flag is set before the event, so XmitMachine::ready sees
// the change even though it discards the event.
void RecvMachine::flow(uint32_t type) {
    const bool xon = is_xon(type);
    if (xon && link_.peerNotReady) {
        link_.peerNotReady = false;
        link_.post(Machine::kTransmission, kEvPeerXon);
    } else if (!xon && !link_.peerNotReady) {
        link_.peerNotReady = true;
        link_.post(Machine::kTransmission, kEvPeerXoff);
    }
}

void RecvMachine::data(const RxFrame& f, uint32_t n) {
    const uint8_t ackXon = n == 0 ? kDataAck0Xon : kDataAck1Xon;
    const uint8_t ackXoff = n == 0 ? kDataAck0Xoff : kDataAck1Xoff;
    if (n != expected_) {
        // A repetition whose acknowledgement was lost: acknowledge again,
        // deliver nothing.
        link_.send_frame(link_.hold_message() ? ackXon : ackXoff, nullptr, 0);
        return;
    }
    // Nothing was delivered and expected_ stays, so the peer's repetition still counts as new.
    if (!link_.hold_message()) {
        link_.send_frame(n == 0 ? kDataNak0Xoff : kDataNak1Xoff, nullptr, 0);
        return;
    }
    const bool next = link_.deliver(f.data, static_cast<uint16_t>(f.length));
    link_.send_frame(next ? ackXon : ackXoff, nullptr, 0);
    // Flipped only after delivery. If Data-0 then comes again, 0 no longer matches the expected 1
    // and it is merely acknowledged.
    expected_ ^= 1u;
}

// Reads the type out of the damaged frame. complete_frame presets it to 0xFF, so a frame that
// broke off before its type gets no answer.
void RecvMachine::answer_bad(const RxFrame& f) {
    if (f.type != kData0 && f.type != kData1)
        return;
    const bool held = link_.hold_message();
    if (f.type == kData0)
        link_.send_frame(held ? kDataNak0Xon : kDataNak0Xoff, nullptr, 0);
    else
        link_.send_frame(held ? kDataNak1Xon : kDataNak1Xoff, nullptr, 0);
}

void RecvMachine::ready(uint32_t event) {
    // Refers to the port's own buffer and is valid only until step() releases the frame.
    const RxFrame& f = link_.frame();
    if (event == kEvBadFrame) {
        answer_bad(f);
        return;
    }
    switch (event) {
    case kHeartbeatXoff:
    case kHeartbeatXon:
        flow(event);
        break;
    case kData0:
    case kData1:
        data(f, event - kData0);
        break;
    case kDataAck0Xoff:
    case kDataAck1Xoff:
    case kDataAck0Xon:
    case kDataAck1Xon:
        // An acknowledgement with the other sequence bit does not belong to the outstanding frame
        // and is not passed on, but its flow-control state still counts.
        if (sequence_of(event) == link_.txSeq)
            link_.post(Machine::kTransmission, link_.txSeq == 0 ? kEvAck0 : kEvAck1);
        flow(event);
        break;
    case kDataNak0Xoff:
    case kDataNak1Xoff:
    case kDataNak0Xon:
    case kDataNak1Xon:
        if (sequence_of(event) == link_.txSeq)
            link_.post(Machine::kTransmission, link_.txSeq == 0 ? kEvNak0 : kEvNak1);
        flow(event);
        break;
    case kTestRequest:
        link_.send_frame(kTestResponse, f.data, static_cast<uint16_t>(f.length));
        break;
    default:
        break;
    }
}

} // namespace ptp
