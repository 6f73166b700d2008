// The worker's main loop: one event of the server pipe at a time.
#include <cinttypes>

#include "osa.h"
#include "tsml_dispatch.h"
#include "tsml_layer.h"
#include "tsml_net.h"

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

void TsmlMainLoop(TsmlGateFunc gate, void* context) {
    for (;;) {
        if ((gate != nullptr && !gate(context)) || loop_ends())
            return;
        SRV_PIPE_EVENT event;
        if (!GetFromSrvPipe(g_tsml.pipe, &event, &g_tsml.timers) || event.kind > PIPE_REQ_SIGNAL) {
            OSALogMessage(OSA_LOG_ERROR, "TSML(Low): GetFromSrvPipe failed");
            g_tsml.fatal = true;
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
