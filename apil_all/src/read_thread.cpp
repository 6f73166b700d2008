// The pipe read thread: takes every message of the service in order and hands
// it on; it never runs application code. Any failure ends the link.
#include <cinttypes>

#include "link.h"
#include "link_ops.h"

namespace {

using apil::Link;

// The next message: what a chained read left over first, else the pipe.
void* next_message(Link& l) {
    void* msg = l.read_ahead;
    if (msg == nullptr)
        msg = OSACliPipeRead(l.pipe);
    if (msg != nullptr)
        l.read_ahead = OSASetNextPipeBuffer(msg, nullptr);
    return msg;
}

} // namespace

namespace apil {

void read_thread_body(Link& l) {
    for (;;) {
        void* msg = next_message(l);
        if (msg == nullptr) {
            OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeRead failed, userID=%" PRIu32, l.user_id);
            break;
        }
        if (OSAGetDataSize(msg) == 0) {
            OSAFreePipeBuf(msg);
            if (l.closing) { // the answer to the disconnect message
                l.awaiting = kNothingAwaited;
                OSAReleaseSemaphore(l.reqack_sem, 1);
                return;
            }
            OSALogMessage(OSA_LOG_ERROR,
                          "TSML(High): PassInBufferToTransmit: Unexpected CloseACK from Low");
            break;
        }
        if (!dispatch(l, msg))
            break;
    }
    l.lost = true;
    link_loss(l);
    if (l.awaiting.exchange(kNothingAwaited) != kNothingAwaited)
        OSAReleaseSemaphore(l.reqack_sem, 1);
}

} // namespace apil
