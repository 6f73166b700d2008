// The end of a user, above the table of users, the transaction tables and the
// communication control that it tells in turn.
#include "tsml_user_end.h"

#include <cinttypes>

#include "osa.h"
#include "tsml_dcc.h"
#include "tsml_tsm.h"

void TsmlUserFree(TSML_USER* user) {
    if (user == nullptr)
        return;
    TsmTablesFree(user);
    TsmlUserDelete(user);
}

// A user that served DeviceCommunicationControl takes its port's communication
// control with it: everything on the port is enabled again.
void TsmlCloseUser(uint32_t user_id) {
    TSML_USER* user = TsmlGetUser(user_id);
    if (user == nullptr)
        return;
    OSALogLimited(OSA_LOG_INFO, "TSML(Low): Close, userID=%" PRIu32, user_id);
    if (UserServes(user, PLX_CONF_DEVICE_COMMUNICATION_CONTROL))
        TsmlDccRemovePort(user->port);
    TsmlUserFree(TsmlTakeUser(user_id));
}
