// SubscribeCOV and SubscribeCOVProperty for local devices: the library keeps
// no subscriptions, so both are served only by the application's hook.
#include "answer_reader.h"
#include "handler_steps.h"
#include "server_handlers.h"

namespace {

// [0] subscriber process and [1] monitored object, which both services
// start with.
bool read_subscriber(IO_READER& r, uint32_t* process, PELORIX_OBJECT_ID* object) {
    return ApilReadContextUnsigned(r, 0, process) && ApilReadContextObjectId(r, 1, object);
}

// SubscribeCOV: nothing after the object cancels; else [2] issue-confirmed
// and optionally [3] lifetime (absent: 0, no end), and nothing more.
bool read_subscribe_cov(IO_READER r, PELORIX_COV_CONTEXT& cov) {
    if (!read_subscriber(r, &cov.ProcessID, &cov.ObjectID))
        return false;
    if (r.avail == 0)
        return true;
    cov.Subscription = 1;
    return ApilReadContextBoolean(r, 2, &cov.NotifType) &&
           (!ApilNextIs(r, 3) || ApilReadContextUnsigned(r, 3, &cov.Lifetime)) && r.avail == 0;
}

// SubscribeCOVProperty: optional [2] issue-confirmed and [3] lifetime, the
// monitored property in [4] ([0] identifier, optional [1] index), optional
// [5] COV increment; the mask tells which optional ones came.
bool read_subscribe_cov_property(IO_READER r, PELORIX_COVP_INFO& covp) {
    if (!read_subscriber(r, &covp.ProcessID, &covp.ObjectID))
        return false;
    if (ApilNextIs(r, 2)) {
        if (!ApilReadContextBoolean(r, 2, &covp.ConfFlag))
            return false;
        covp.Mask |= PELORIX_COVP_CONF_FLAG;
    }
    if (ApilNextIs(r, 3)) {
        if (!ApilReadContextUnsigned(r, 3, &covp.Lifetime))
            return false;
        covp.Mask |= PELORIX_COVP_LIFETIME;
    }
    if (!ApilReadOpening(r, 4) || !ApilReadContextUnsigned(r, 0, &covp.MonitoredProp.PropID) ||
        !ApilReadOptionalIndex(r, 1, &covp.MonitoredProp.Index) || !ApilReadClosing(r, 4))
        return false;
    if (ApilNextIs(r, 5)) {
        if (!ApilReadContextReal(r, 5, &covp.Increment))
            return false;
        covp.Mask |= PELORIX_COVP_INCREMENT;
    }
    return r.avail == 0;
}

} // namespace

uint32_t ApilHandleSubscribeCOV(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_COV_CONTEXT cov{};
    if (!read_subscribe_cov(IO_READER{b->data, b->length}, cov))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    return ApilHookOnly(tsm, info, cov, b);
}

uint32_t ApilHandleSubscribeCOVProperty(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_COVP_INFO covp{};
    if (!read_subscribe_cov_property(IO_READER{b->data, b->length}, covp))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    return ApilHookOnly(tsm, info, covp, b);
}
