// The hook of an unconfirmed service, called with request handle 0 and the
// decoded record, on the receive thread of unconfirmed indications.
#pragma once

#include "indication_dispatch.h"

// False when the hook took the request (result 0) and the library does
// nothing more with it.
template <typename Info>
bool ApilOfferUnconfirmed(uint8_t choice, const TSM_INFO& info, Info* params) {
    PelorixHookProc hook = ApilUnconfHook(choice);
    if (hook == nullptr)
        return true;
    ApilHookHead head;
    ApilFillHookHead(&head, info);
    return hook(0, &head.requester, &head.own, params) != 0;
}
