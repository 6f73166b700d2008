// How an application learns that its link to the service is gone: the
// service ended or restarted, and no request will reach it any more.
#include "core_state.h"
#include "plxapicore.h"
#include "plxcommon.h"

extern "C" PLX_EXPORT BOOLEAN PelorixLinkLost(void) {
    if (!ApilIsInitialised())
        return FALSE;
    return TlLinkLost();
}
