// The receive thread of a point-to-point port: reads the line octet by
// octet, watches for the trigger while the port is disconnected, receives
// frames otherwise and hands each completed frame to its machine.
#include "comm_port.h"
#include "ptp_port.h"

namespace ptp {
namespace {

// Types at and above the first event code would be taken for events; no
// clause 10 frame has such a type.
constexpr uint32_t kFirstEvent = kEvTrigger;

} // namespace

void Port::complete_frame(bool good) {
    const uint32_t done = filling_;
    const uint32_t other = 1 - done;
    {
        std::unique_lock lock(bufferLock_);
        bufferFreed_.wait(lock, [&] { return buffers_[other].free || stopReceive_; });
    }
    if (stopReceive_)
        return;
    buffers_[other].free = false;
    buffers_[other].frame.type = 0xFF;
    filling_ = other;
    lastDone_ = done;
    const uint32_t type = buffers_[done].frame.type;
    bool queued = false;
    if (!good)
        queued = queue(Machine::kReception).push(kEvBadFrame);
    else if (type >= kConnectRequest && type <= kDisconnectResponse)
        queued = queue(Machine::kConnection).push(type);
    else if (type < kFirstEvent)
        queued = queue(Machine::kReception).push(type);
    if (!queued)
        buffers_[done].free = true;
}

void Port::receive_loop() {
    FrameReceiver receiver;
    TriggerMatcher trigger;
    while (!stopReceive_) {
        uint8_t octet = 0;
        const uint32_t result = CommRead(comm_, &octet, kReadStepMs);
        if (stopReceive_)
            break;
        bool triggerMode;
        {
            std::lock_guard lock(stateLock_);
            triggerMode = triggerMode_;
        }
        if (triggerMode) {
            if (trigger.step(result, octet))
                post(Machine::kConnection, kEvTrigger);
            continue;
        }
        trigger.reset();
        switch (receiver.step(result, octet, buffers_[filling_].frame)) {
        case FrameReceiver::Outcome::kGood:
            complete_frame(true);
            break;
        case FrameReceiver::Outcome::kBad:
            complete_frame(false);
            break;
        case FrameReceiver::Outcome::kLineErrorBad:
            post(Machine::kConnection, kEvLineError);
            complete_frame(false);
            break;
        case FrameReceiver::Outcome::kLineError:
            post(Machine::kConnection, kEvLineError);
            break;
        case FrameReceiver::Outcome::kNone:
            break;
        }
    }
}

} // namespace ptp
