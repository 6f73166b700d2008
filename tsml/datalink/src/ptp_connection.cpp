// The connection machine of a point-to-point port: the calling side dials and
// sends the trigger, the answering side sends Connect-Request and checks the
// password of the Connect-Response (ANSI/ASHRAE 135 clause 10.4).
#include <cstring>

#include "dl_status.h"
#include "ptp_machines.h"

namespace ptp {

// Runs the connection state of one port, one event per call. step() waits for an event or for the
// rest of the state's time limit, handle() passes it to the method of the current state, and that
// method answers through the Link and moves on with go(). The timer and the repetition count are
// shared by all states, so each go() has to decide whether they start afresh or carry on. Handlers
// that read link_.frame() depend on step() holding the frame until they return.
bool ConnMachine::step() {
    uint32_t event = 0;
    bool timedOut = false;
    if (timeout_ != kNoTimeout) {
        // Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFFF0 and now
        // 0x10 give 32 ms. With 4000 ms spent of 15000, the wait below is 11000 ms.
        const uint32_t spent = link_.now() - start_;
        timedOut =
            spent >= timeout_ || !link_.wait_event(Machine::kConnection, timeout_ - spent, &event);
    } else if (!link_.wait_event(Machine::kConnection, kNoTimeout, &event)) {
        // Without a time limit an expired wait is no event, so the machine just goes on to its
        // next step.
        return true;
    }
    if (timedOut) {
        handle(kEvTimeout);
    } else if (is_frame_event(event)) {
        handle(event);
        // Released only after the handler, since password_accepted() and connected() read the
        // frame's data. A bad frame counts as a frame event too and is released here although no
        // state acts on it.
        link_.release_frame();
    } else {
        handle(event);
    }
    return state_ != ConnState::kNone;
}

void ConnMachine::go(ConnState next, uint32_t timeout, bool keepTimer) {
    timeout_ = timeout;
    // With keepTimer the new state inherits the start time and the repetitions already used, so a
    // change of mind halfway does not lengthen the exchange. Without it the state gets its full
    // time and all repetitions.
    if (!keepTimer) {
        retries_ = 0;
        start_ = link_.now();
    }
    const bool wasConnected = state_ == ConnState::kConnected;
    state_ = next;
    link_.set_state(next);
    if (next == ConnState::kConnected && !wasConnected) {
        // The shared flags are set before the start events are posted, so a machine woken by its
        // event already sees the values of the new connection.
        link_.txStop = false;
        link_.peerNotReady = true;
        link_.post(Machine::kTransmission, kEvTxStart);
        link_.post(Machine::kReception, kEvRxStart);
    } else if (wasConnected && next != ConnState::kConnected) {
        link_.post(Machine::kReception, kEvRxStop);
        // Set before the stop event is posted, so the flag is already visible when that event is
        // taken from the queue.
        link_.txStop = true;
        link_.post(Machine::kTransmission, kEvTxStop);
    }
}

void ConnMachine::handle(uint32_t event) {
    // Ends the machine from whatever state it is in: go() still stops the other two machines if
    // the port was connected, and step() then returns false.
    if (event == kEvConnEnd) {
        go(ConnState::kNone, kConnMs);
        return;
    }
    switch (state_) {
    case ConnState::kDisconnected:
        return disconnected(event);
    case ConnState::kOutbound:
        return outbound(event);
    case ConnState::kOutboundCancelled:
        return outbound_cancelled(event);
    case ConnState::kInbound:
        return inbound(event);
    case ConnState::kInboundRequested:
        return inbound_requested(event);
    case ConnState::kConnected:
        return connected(event);
    case ConnState::kDisconnecting:
        return disconnecting(event);
    case ConnState::kDisconnectingReconnect:
        return disconnecting_reconnect(event);
    case ConnState::kNone:
        return;
    }
}

bool ConnMachine::password_accepted() {
    // An empty list, or an empty first entry, turns the check off and any Connect-Response is
    // accepted. An empty entry further down matches only a response without data.
    if (link_.inPasswords.empty() || link_.inPasswords.front().empty())
        return true;
    const RxFrame& f = link_.frame();
    for (const std::string& p : link_.inPasswords)
        if (p.size() == f.length && std::memcmp(p.data(), f.data, f.length) == 0)
            return true;
    return false;
}

void ConnMachine::send_disconnect(uint8_t reason) {
    // Kept in the object so that resend_disconnect() repeats the request with the same reason.
    reason_ = reason;
    link_.send_frame(kDisconnectRequest, &reason_, 1);
}

void ConnMachine::send_connect_response() {
    link_.send_frame(kConnectResponse, reinterpret_cast<const uint8_t*>(link_.password.data()),
                     static_cast<uint16_t>(link_.password.size()));
}

void ConnMachine::hang_up_to_disconnected() {
    // The state changes first: when the port was connected, go() has then posted the stop events
    // to the other machines before the line drops.
    go(ConnState::kDisconnected, kNoTimeout);
    link_.hang_up();
}

// Hangs up, dials out and sends the trigger; OUTBOUND's time-outs repeat
// the trigger whether or not the dial worked.
void ConnMachine::redial() {
    link_.hang_up();
    link_.set_trigger_mode(false);
    if (link_.dial())
        link_.send_trigger();
    // The success or failure of the new call is reported by outbound(), which posts the connect
    // confirmation; nothing is confirmed here.
    go(ConnState::kOutbound, kConnMs);
}

// A time-out: sends again while repetitions are left (true), else false.
bool ConnMachine::retry(bool (ConnMachine::*resend)()) {
    // From a fresh count, three time-outs each send a repetition and the fourth returns false,
    // which tells the caller to give up.
    if (retries_ >= kRetries)
        return false;
    ++retries_;
    // Only a resend that went out restarts the wait. After a failed one the old start time stands,
    // so the next step() times out at once and uses up another repetition.
    if ((this->*resend)())
        start_ = link_.now();
    return true;
}

bool ConnMachine::resend_trigger() {
    return link_.send_trigger();
}

bool ConnMachine::resend_connect_request() {
    link_.send_frame(kConnectRequest, nullptr, 0);
    return true;
}

bool ConnMachine::resend_disconnect() {
    link_.send_frame(kDisconnectRequest, &reason_, 1);
    return true;
}

void ConnMachine::disconnected(uint32_t event) {
    if (event == kEvTrigger) {
        link_.set_trigger_mode(false);
        link_.send_frame(kConnectRequest, nullptr, 0);
        go(ConnState::kInbound, kConnMs);
    } else if (event == kEvConnect) {
        if (!link_.dial()) {
            link_.post_dl(DL_EV_PTP_CONNECT_CONF, 1);
            return;
        }
        link_.set_trigger_mode(false);
        if (!link_.send_trigger()) {
            // The port never left the disconnected state here, so go() does not run and trigger
            // mode has to be switched back on by hand.
            link_.set_trigger_mode(true);
            link_.hang_up();
            link_.post_dl(DL_EV_PTP_CONNECT_CONF, 1);
            return;
        }
        go(ConnState::kOutbound, kConnMs);
    } else if (event == kEvDisconnect) {
        link_.post_dl(kDlDisconnectConf, 0);
    }
}

void ConnMachine::outbound(uint32_t event) {
    if (event == kConnectRequest) {
        send_connect_response();
        go(ConnState::kConnected, kNoTimeout);
        link_.post_dl(DL_EV_PTP_CONNECT_CONF, 0);
    } else if (event == kEvTimeout) {
        // The first trigger and three repetitions, 15 s apart, make a call without an answer fail
        // after about 60 s. Unlike retry(), a trigger that cannot be sent ends the call
        // immediately.
        if (retries_ < kRetries) {
            ++retries_;
            if (link_.send_trigger()) {
                start_ = link_.now();
                return;
            }
        }
        link_.post_dl(DL_EV_PTP_CONNECT_CONF, 1);
        hang_up_to_disconnected();
    } else if (event == kEvDisconnect) {
        link_.post_dl(kDlDisconnectConf, 0);
        // The dialled peer may still answer, so the line is kept and the timer runs on;
        // outbound_cancelled() then ends the call in an orderly way.
        go(ConnState::kOutboundCancelled, kConnMs, true);
    }
}

void ConnMachine::outbound_cancelled(uint32_t event) {
    if (event == kConnectRequest) {
        // The peer's request is answered first, which completes the handshake, and the connection
        // is then taken down with a Disconnect-Request.
        send_connect_response();
        send_disconnect(kReasonLocal);
        go(ConnState::kDisconnecting, kConnMs);
    } else if (event == kEvConnect) {
        go(ConnState::kOutbound, kConnMs);
    } else if (event == kEvTimeout) {
        if (retry(&ConnMachine::resend_trigger))
            return;
        link_.post_dl(kDlDisconnectConf, 0);
        hang_up_to_disconnected();
    }
}

void ConnMachine::inbound(uint32_t event) {
    if (event == kConnectResponse) {
        if (password_accepted()) {
            go(ConnState::kConnected, kNoTimeout);
            link_.post_dl(DL_EV_PTP_CONNECT_IND, 0);
        } else {
            send_disconnect(kReasonPassword);
            // The repetitions spent on the Connect-Request carry over: with 2 of 3 used, only one
            // repeat of the Disconnect-Request is left.
            go(ConnState::kDisconnecting, kConnMs, true);
        }
    } else if (event == kDisconnectRequest) {
        link_.send_frame(kDisconnectResponse, nullptr, 0);
        hang_up_to_disconnected();
    } else if (event == kEvConnect) {
        // A local connect request while a call is coming in does not dial; it waits for the
        // outcome of the handshake that is already running.
        go(ConnState::kInboundRequested, kConnMs, true);
    } else if (event == kEvDisconnect) {
        link_.post_dl(kDlDisconnectConf, 0);
    } else if (event == kEvTimeout) {
        if (!retry(&ConnMachine::resend_connect_request))
            hang_up_to_disconnected();
    }
}

void ConnMachine::inbound_requested(uint32_t event) {
    if (event == kConnectResponse) {
        if (password_accepted()) {
            go(ConnState::kConnected, kNoTimeout);
            // The network layer gets two events: the indication for the incoming call and the
            // confirmation for its own pending connect request.
            link_.post_dl(DL_EV_PTP_CONNECT_IND, 0);
            link_.post_dl(DL_EV_PTP_CONNECT_CONF, 0);
        } else {
            send_disconnect(kReasonPassword);
            go(ConnState::kDisconnectingReconnect, kConnMs, true);
        }
    } else if (event == kDisconnectRequest) {
        link_.send_frame(kDisconnectResponse, nullptr, 0);
        // The incoming call is over but the local connect request is still open, so the port now
        // dials out itself.
        redial();
    } else if (event == kEvDisconnect) {
        go(ConnState::kInbound, kConnMs, true);
        link_.post_dl(kDlDisconnectConf, 0);
    } else if (event == kEvTimeout) {
        if (!retry(&ConnMachine::resend_connect_request))
            redial();
    }
}

void ConnMachine::connected(uint32_t event) {
    switch (event) {
    case kConnectRequest:
        link_.send_frame(kConnectResponse, nullptr, 0);
        link_.post_dl(DL_EV_PTP_CONNECT_IND, 0);
        break;
    case kDisconnectRequest: {
        const RxFrame& f = link_.frame();
        // A Disconnect-Request without data is reported with reason 0. The octet is copied out
        // because the frame belongs to the Link.
        const uint8_t reason = f.length > 0 ? f.data[0] : 0;
        link_.send_frame(kDisconnectResponse, nullptr, 0);
        link_.post_dl(DL_EV_PTP_DISCONNECT_IND, reason);
        hang_up_to_disconnected();
        break;
    }
    case kEvConnect:
        link_.post_dl(DL_EV_PTP_CONNECT_CONF, 0);
        break;
    case kEvDisconnect:
        // The network layer gets its confirmation right away, while the line stays up until
        // disconnecting() sees the peer's response or runs out of repetitions.
        send_disconnect(kReasonLocal);
        link_.post_dl(kDlDisconnectConf, 0);
        go(ConnState::kDisconnecting, kConnMs);
        break;
    case kEvInactivity:
        // No Disconnect-Request is sent for a silent peer or a broken line; both hang up at once
        // and differ only in the value reported, 0 here and 1 for the line error.
        link_.post_dl(DL_EV_PTP_DISCONNECT_IND, 0);
        hang_up_to_disconnected();
        break;
    case kEvLineError:
        link_.post_dl(DL_EV_PTP_DISCONNECT_IND, 1);
        hang_up_to_disconnected();
        break;
    default:
        break;
    }
}

void ConnMachine::disconnecting(uint32_t event) {
    if (event == kDisconnectResponse) {
        hang_up_to_disconnected();
    } else if (event == kDisconnectRequest) {
        // Both sides asked to disconnect at the same time. The peer's request is answered and also
        // taken as the end of our own.
        link_.send_frame(kDisconnectResponse, nullptr, 0);
        hang_up_to_disconnected();
    } else if (event == kEvConnect) {
        // The old connection has to finish first; the wish to connect is remembered in the state,
        // and disconnecting_reconnect() redials at the end.
        go(ConnState::kDisconnectingReconnect, kConnMs, true);
    } else if (event == kEvDisconnect) {
        link_.post_dl(kDlDisconnectConf, 0);
    } else if (event == kEvTimeout) {
        if (!retry(&ConnMachine::resend_disconnect))
            hang_up_to_disconnected();
    }
}

void ConnMachine::disconnecting_reconnect(uint32_t event) {
    if (event == kDisconnectResponse) {
        redial();
    } else if (event == kDisconnectRequest) {
        link_.send_frame(kDisconnectResponse, nullptr, 0);
        redial();
    } else if (event == kEvDisconnect) {
        link_.post_dl(kDlDisconnectConf, 0);
        // Withdraws the pending reconnect but goes on with the disconnect, on the same timer and
        // repetition count.
        go(ConnState::kDisconnecting, kConnMs, true);
    } else if (event == kEvTimeout) {
        if (!retry(&ConnMachine::resend_disconnect))
            redial();
    }
}

} // namespace ptp
