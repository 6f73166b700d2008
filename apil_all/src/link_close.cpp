// Ending the link: the disconnect message and its answer, the end of the read
// thread, and the release of the link once nothing uses it any more.
#include <cinttypes>

#include "link.h"
#include "link_ops.h"

namespace {

using apil::Link;

constexpr int32_t kReadThreadWaitMs = 20000;

// Sends the disconnect message and waits until the read thread saw its answer
// or the link ended; false when the message could not be written. No ReqACK
// can answer it: the read thread takes one as the end of the link.
bool say_goodbye(Link& l) {
    void* msg = OSAAllocPipeBuf(0);
    if (msg == nullptr)
        return false;
    OSASetDataSize(msg, 0);
    if (!apil::begin_wait(l, apil::kDisconnectAwaited)) {
        OSAFreePipeBuf(msg);
        return true; // lost meanwhile: nothing to say goodbye to
    }
    if (!OSACliPipeWrite(l.pipe, msg)) {
        apil::end_wait(l);
        return false;
    }
    OSAWaitForSemaphore(l.reqack_sem, OSA_INFINITE);
    return true;
}

const char* wait_text(uint32_t result) {
    return result == OSA_WAIT_TIMEOUT ? "timeout" : "failure";
}

} // namespace

namespace apil {

void disconnect(Link& l) {
    {
        Locked lock(l.link_lock);
        if (l.closing)
            return;
        l.closing = true;
        if (!l.lost && !say_goodbye(l))
            OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeDisconnect failed");
        l.awaiting = kNothingAwaited;
    }
    if (l.read_thread != OSA_INVALID_HANDLE) {
        uint32_t result = end_thread(l.read_thread, kReadThreadWaitMs);
        if (result != OSA_WAIT_OK)
            OSALogMessage(OSA_LOG_ERROR, "TSML(High): Wait for hReadTread returns %s",
                          wait_text(result));
    }
    link_loss(l);
    for (OSA_HANDLE sem : l.queue_sem)
        OSAReleaseSemaphore(sem, 1);
}

} // namespace apil

extern "C" PLX_EXPORT void TlDisconnect(void) {
    if (std::shared_ptr<Link> link = apil::current_link())
        apil::disconnect(*link);
}

extern "C" PLX_EXPORT void TlIPCClose(void) {
    std::shared_ptr<Link> link = apil::current_link();
    if (link) {
        link->initialised = false;
        OSALogMessage(OSA_LOG_INFO, "TSML(High): Close, userID=%" PRIu32, link->user_id);
        apil::remove_link(link.get());
    }
    // What the link holds goes with the last of its users, at once when no
    // thread of it is left.
    link.reset();
    apil::reap_threads();
}

extern "C" PLX_EXPORT void TlClose(void) {
    if (std::shared_ptr<Link> link = apil::current_link()) {
        link->initialised = false;
        apil::disconnect(*link);
        // Receive threads the caller did not close end here as well.
        apil::stop_receive_threads(*link);
    }
    TlIPCClose();
}
