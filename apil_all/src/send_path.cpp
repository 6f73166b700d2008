// The send path: one request of the process at a time, written under the link
// lock and answered by the ReqACK that the read thread hands over.
#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "link.h"
#include "link_ops.h"
#include "recode.h"

namespace apil {

namespace {

uint16_t message_code(void* msg) {
    uint16_t code;
    std::memcpy(&code, msg, sizeof code);
    return code;
}

// Gives up a wait for a ReqACK: the read thread may have ended it already,
// and then releases the semaphore, which is taken so it stays balanced.
void abandon_wait(Link& l) {
    if (l.awaiting.exchange(kNothingAwaited) != kNothingAwaited)
        return;
    OSAWaitForSemaphore(l.reqack_sem, OSA_INFINITE);
    OSAFreePipeBuf(l.handover.exchange(nullptr));
}

} // namespace

bool begin_wait(Link& l, uint32_t code) {
    l.awaiting = code;
    // A read thread that ended before it could see the wait set lost first.
    if (!l.lost)
        return true;
    abandon_wait(l);
    return false;
}

void end_wait(Link& l) {
    abandon_wait(l);
}

APIL_RV exchange(Link& l, void* msg, void** reply) {
    *reply = nullptr;
    Locked lock(l.link_lock);
    if (l.closing || !begin_wait(l, message_code(msg))) {
        OSAFreePipeBuf(msg);
        return APIL_RV_NO_LINK;
    }
    if (!OSACliPipeWrite(l.pipe, msg)) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeWrite failed, userID=%" PRIu32, l.user_id);
        l.lost = true;
        end_wait(l);
        return APIL_RV_NO_LINK;
    }
    OSAWaitForSemaphore(l.reqack_sem, OSA_INFINITE);
    *reply = l.handover.exchange(nullptr);
    if (*reply == nullptr)
        return APIL_RV_NO_LINK;
    TSML_SHORT_MSG head;
    std::memcpy(&head, *reply, sizeof head);
    return tsml_status_rv(head.status);
}

APIL_RV request_fixed(Link& l, uint16_t code, const void* body, uint32_t body_len, void* out,
                      uint32_t out_len) {
    void* msg = OSAAllocPipeBuf(kHeadSize);
    if (msg == nullptr)
        return APIL_RV_NO_MEMORY;
    TSML_SHORT_MSG head{code, 0};
    std::memcpy(msg, &head, sizeof head);
    if (body_len != 0)
        std::memcpy(static_cast<uint8_t*>(msg) + sizeof head, body, body_len);
    OSASetDataSize(msg, static_cast<uint32_t>(sizeof head) + body_len);
    void* reply;
    APIL_RV rv = exchange(l, msg, &reply);
    if (rv == APIL_RV_OK && out != nullptr) {
        uint32_t available = OSAGetDataSize(reply) - static_cast<uint32_t>(sizeof head);
        std::memcpy(out, static_cast<uint8_t*>(reply) + sizeof head,
                    std::min({out_len, available, kReqAckBody}));
    }
    OSAFreePipeBuf(reply);
    return rv;
}

} // namespace apil
