// Connecting to the service's pipe and the register handshake. Until the read
// thread runs, this thread reads the pipe itself.
#include <cstring>

#include "link.h"
#include "link_ops.h"
#include "recode.h"

namespace {

using apil::Link;

// Registers on the connected pipe; 0 with the answer, or the failure.
APIL_RV register_on_pipe(Link& l, const TSML_REGISTER_MSG& request,
                         TSML_REGISTER_ACK_DATA& answer) {
    void* msg = OSAAllocPipeBuf(sizeof request);
    if (msg == nullptr)
        return APIL_RV_NO_RESOURCES;
    std::memcpy(msg, &request, sizeof request);
    OSASetDataSize(msg, sizeof request);
    if (!OSACliPipeWrite(l.pipe, msg))
        return APIL_RV_NO_LINK;
    void* reply = OSACliPipeRead(l.pipe);
    if (reply == nullptr)
        return APIL_RV_NO_LINK;
    TSML_REGISTER_ACK_MSG ack;
    APIL_RV rv = APIL_RV_NO_LINK;
    if (OSAGetDataSize(reply) >= sizeof ack) {
        std::memcpy(&ack, reply, sizeof ack);
        if (ack.code == HIGH_REQ_REGISTER)
            rv = apil::tsml_status_rv(ack.status);
        if (rv == APIL_RV_OK)
            answer = ack.data;
    }
    OSAFreePipeBuf(reply);
    return rv;
}

// Leaves a connection on which registration failed: the disconnect message,
// its answer, and the pipe closed.
void hang_up(Link& l) {
    void* msg = OSAAllocPipeBuf(0);
    if (msg != nullptr)
        OSASetDataSize(msg, 0);
    if (msg == nullptr || !OSACliPipeWrite(l.pipe, msg))
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeDisconnect failed");
    else
        OSAFreePipeBuf(OSACliPipeRead(l.pipe));
    if (!OSACliPipeClose(l.pipe))
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeClose failed");
    l.pipe = nullptr;
    l.closing = true;
}

} // namespace

namespace apil {

APIL_RV connect_and_register(Link& l, const TSML_REGISTER_MSG& request,
                             TSML_REGISTER_ACK_DATA& answer) {
    char* name = TlReadConnString();
    if (name == nullptr)
        return probe_service();
    l.pipe = OSACliPipeConnect(name);
    OSAFree(name);
    if (l.pipe == nullptr) {
        OSALogMessage(OSA_LOG_WARNING, "TSML(High): PipeConnect failed");
        return probe_service();
    }
    // A faulty service must not make the library allocate what it announces.
    OSACliPipeSetMaxFrame(l.pipe, TSML_PIPE_MAX_FRAME);
    APIL_RV rv = register_on_pipe(l, request, answer);
    if (rv != APIL_RV_OK)
        hang_up(l);
    return rv;
}

APIL_RV start_reading(const std::shared_ptr<Link>& link) {
    link->closing = false;
    link->read_thread = start_link_thread(link, ROLE_READ, read_thread_body);
    if (link->read_thread != OSA_INVALID_HANDLE)
        return APIL_RV_OK;
    OSALogMessage(OSA_LOG_ERROR, "TSML(High): Cannot create thread");
    hang_up(*link);
    return APIL_RV_NO_RESOURCES;
}

} // namespace apil
