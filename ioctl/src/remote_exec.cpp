// Execution in a remote device: the block goes as the parameters of a
// ConfirmedPrivateTransfer, and its ComplexACK brings the answer block back.
#include "remote_exec.h"
#include "ioreq.h"
#include "plxenums.h"
#include "plxparser.h"

namespace {

using ioctl::IoReq;
using ioctl::Taken;

constexpr uint32_t kTermAck = 0;
constexpr uint32_t kTermError = 1;
constexpr uint32_t kTermInvalidAnswer = 12;
constexpr int32_t kNoLimit = 0x7FFFFFFF;

// The transaction's termination code, made 12 when its answer does not pass
// the checker.
uint32_t checked_term_code(const TSM_INFO& info, const TL_BUFFER& answer) {
    // Acknowledgements and errors carry octets that are checked against their own form; other
    // termination codes pass through unchecked.
    if (info.term_code == kTermAck &&
        TestConfServACK(PLX_CONF_PRIVATE_TRANSFER, answer.data, answer.length) != PRS_PASSED)
        return kTermInvalidAnswer;
    if (info.term_code == kTermError &&
        TestError(PLX_CONF_PRIVATE_TRANSFER, answer.data, answer.length) != PRS_PASSED)
        return kTermInvalidAnswer;
    return info.term_code;
}

// Takes the answer of a confirmed transaction into the object and closes it.
// Results the link reports without an answer to check are kept as they are.
void complete(IoReq& object, uint32_t tsm, APIL_RV link_result) {
    TSM_INFO info{};
    TL_BUFFER answer{};
    // Information and answer are fetched while the transaction is still open; after the close
    // below its number no longer stands for it.
    TlGetCliTsmInfo(tsm, &info);
    TlReleaseCliTsmData(tsm, &answer);
    ioctl::take_answer(object, answer);
    TSMClientClose(tsm);
    APIL_RV rv = link_result;
    // Except for these two results the termination code decides, even over a link_result that
    // reports a failure; that is why send_and_wait can pass APIL_RV_OK. The check reads
    // object.answer, where take_answer has put the octets.
    if (rv != APIL_RV_NO_MEMORY && rv != APIL_RV_RESPONSE_TOO_LONG)
        rv = TermCodeRecode(checked_term_code(info, object.answer));
    ioctl::finish_execution(object, rv);
}

// Ends an execution that could not be completed; a tsm of 0 means that no transaction was opened.
// The completion routine is not called, so the caller learns of the failure from the return value
// or the stored status.
PELORIX_STATUS failed(IoReq& object, uint32_t tsm, APIL_RV rv) {
    if (tsm != 0)
        TSMClientClose(tsm);
    object.status = RVRecode(rv);
    object.state = IOREQ_STATE_ANSWERED;
    return object.status;
}

struct Route {
    NADDRESS own;
    NADDRESS peer;
    bool own_given;
};

APIL_RV open_transaction(const Taken& t, const Route& route, const PELORIX_APDU_PROP* props,
                         bool async, uint32_t* tsm) {
    // The handle travels as the transaction's user data, from which remote_confirmation finds the
    // object again.
    return TSMClientOpen(route.own_given ? &route.own : nullptr, &route.peer, 0,
                         PLX_CONF_PRIVATE_TRANSFER, props, t->handle, async ? TRUE : FALSE,
                         TSM_ASTATE_IOCTL, tsm, nullptr);
}

PELORIX_STATUS send_async(Taken& t, const Route& route, const PELORIX_APDU_PROP* props) {
    uint32_t tsm = 0;
    APIL_RV rv = open_transaction(t, route, props, true, &tsm);
    if (rv != APIL_RV_OK)
        return failed(*t, 0, rv);
    // From the send on, the confirmation may complete the object at any time.
    t.keep(true);
    rv = TlTransmit(tsm, HIGH_REQ_CONF_SERV, &t->request);
    // After a good send the object is not touched here any more, not even for its status, since
    // the confirmation may already be completing it.
    if (rv == APIL_RV_OK)
        return PELORIX_STATUS_OK;
    t.keep(false);
    return failed(*t, tsm, rv);
}

PELORIX_STATUS send_and_wait(Taken& t, const Route& route, const PELORIX_APDU_PROP* props) {
    uint32_t tsm = 0;
    APIL_RV rv = open_transaction(t, route, props, false, &tsm);
    if (rv != APIL_RV_OK)
        return failed(*t, 0, rv);
    rv = TlTransmit(tsm, HIGH_REQ_CONF_SERV, &t->request);
    if (rv == APIL_RV_OK)
        rv = ApWaitForConfirm(&tsm, kNoLimit);
    if (rv != APIL_RV_OK)
        return failed(*t, tsm, rv);
    complete(*t, tsm, APIL_RV_OK);
    return t->status;
}

} // namespace

namespace ioctl {

void remote_confirmation(uint32_t cli_tsm, APIL_RV result) {
    TSM_INFO info{};
    if (!TlGetCliTsmInfo(cli_tsm, &info))
        return;
    const auto handle = static_cast<PELORIX_IOREQ>(info.user_data);
    PelorixIoACR routine;
    PELORIX_ADDRESS destination;
    PELORIX_STATUS status;
    {
        Taken t = Taken::resume(handle);
        if (!t) {
            // complete() is not reached on this path, so the transaction is closed here.
            TSMClientClose(cli_tsm);
            return;
        }
        complete(*t, cli_tsm, result);
        // Copied while the object is held, because the routine runs after the block has released
        // it and may then use or delete the handle itself.
        routine = t->routine;
        destination = t->destination;
        status = t->status;
    }
    if (routine != nullptr)
        routine(handle, &destination, status);
}

} // namespace ioctl

extern "C" PLX_EXPORT PELORIX_STATUS PelorixIoctlRemoteExec(PELORIX_IOREQ handle,
                                                            const PELORIX_ADDRESS* source,
                                                            const PELORIX_ADDRESS* destination,
                                                            const PELORIX_APDU_PROP* props) {
    Route route{};
    route.own_given = source != nullptr;
    if (destination == nullptr || !EncodeNetworkAddress(destination, &route.peer) ||
        (route.own_given && !EncodeNetworkAddress(source, &route.own)))
        return PELORIX_STATUS_INVALID_PARAMETER;
    // Both addresses are encoded before this, so a bad one leaves the request untouched and still
    // executable.
    Taken t(handle, 0);
    if (!t || t->state != IOREQ_STATE_BUILT || !ioctl::put_closing(t->request))
        return PELORIX_STATUS_INVALID_PARAMETER;
    t->destination = *destination;
    t->service_choice = PLX_CONF_PRIVATE_TRANSFER;
    // From here PelorixIoSetACR and a second execution are refused, as both want exactly the built
    // state. It must be set before the send, after which a confirmation may set the final state.
    t->state = IOREQ_STATE_EXECUTING | IOREQ_STATE_CLONE;
    // With a routine the call returns once the request is sent; without one it blocks and returns
    // the final status.
    return t->routine != nullptr ? send_async(t, route, props) : send_and_wait(t, route, props);
}
