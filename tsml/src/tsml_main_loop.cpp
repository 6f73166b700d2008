// The worker's main loop: one event of the server pipe at a time.
#include <cinttypes>

#include "osa.h"
#include "tsml_dispatch.h"
#include "tsml_layer.h"
#include "tsml_net.h"
#include "tsml_user_end.h"

namespace {

// The end of the loop: a stop, a fatal error, or both.
bool loop_ends() {
    if (!g_tsml.stop && !g_tsml.fatal)
        return false;
    if (g_tsml.fatal)
        OSALogMessage(OSA_LOG_ERROR, "TSML(Low): Terminated by fatal error");
    return true;
}

void handle_event(SRV_PIPE_EVENT* e) {
    g_tsml.worker.check();
    switch (e->kind) {
    case PIPE_REQ_DATA:
        if (!PassFromHigh(e)) {
            OSAFreePipeBuf(e->msg);
            *e = SRV_PIPE_EVENT{PIPE_REQ_ERROR, e->slot, nullptr};
            TsmlCloseUser(e->slot);
        }
        break;
    case PIPE_REQ_GONE:
        TsmlCloseUser(e->slot);
        g_tsml.connections_gone += 1;
        break;
    case PIPE_REQ_ERROR:
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML(Low): GetFromSrvPipe returns request type PIPE_REQ_ERROR, "
                      "userID=%" PRIu32,
                      e->slot);
        TsmlCloseUser(e->slot);
        break;
    default:
        if (!g_tsml.stop)
            TsmlNetProcess();
        break;
    }
}

} // namespace

// The gate is passed at the top of each round, which keeps the timers still
// while the service is paused, and again before an event is handled, so that
// nothing that arrives after a pause is handled before the service continues.
void TsmlMainLoop(TsmlGateFunc gate, void* context) {
    struct Ownership {
        Ownership() { g_tsml.worker.claim(); }
        ~Ownership() { g_tsml.worker.release(); }
    } owned;
    auto pass = [&] { return gate == nullptr || gate(context); };
    for (;;) {
        if (loop_ends() || !pass())
            return;
        SRV_PIPE_EVENT event;
        if (!GetFromSrvPipe(g_tsml.pipe, &event, &g_tsml.timers) || event.kind > PIPE_REQ_SIGNAL) {
            OSALogMessage(OSA_LOG_ERROR, "TSML(Low): GetFromSrvPipe failed");
            g_tsml.fatal = true;
            return;
        }
        if (!pass()) {
            OSAFreePipeBuf(event.msg); // stopped while paused; the close takes the rest
            return;
        }
        handle_event(&event);
        if (!PutToSrvPipe(g_tsml.pipe, &event)) {
            OSALogMessage(OSA_LOG_ERROR, "TSML(Low): PutToSrvPipe failed");
            g_tsml.fatal = true;
            return;
        }
    }
}
