// Management requests received from other devices as ConfirmedPrivateTransfer:
// recognised by the stack's own vendor identifier and service number, shown
// to the application's filter, and executed in this computer's service when
// the filter says so.
#include <cstring>

#include "ioreq.h"
#include "plxenums.h"

namespace {

using ioctl::Taken;

// Ends the transaction with no answer to the requester: the outcome of an ignored request and the
// last resort when no answer can be built or sent.
void release(uint32_t srv_tsm) {
    TlTransmit(srv_tsm, HIGH_REQ_SRV_RELEASE, nullptr);
}

// Sends an answer; a send that fails releases the transaction.
void send(uint32_t srv_tsm, uint32_t code, TL_BUFFER& buffer) {
    if (TlTransmit(srv_tsm, code, &buffer) != APIL_RV_OK)
        release(srv_tsm);
}

void send_reason(uint32_t srv_tsm, uint32_t code, uint8_t reason) {
    TL_BUFFER b;
    // Even a one-octet reason needs a link buffer; without one the transaction is still ended.
    if (!TlBufferAlloc(1, &b)) {
        release(srv_tsm);
        return;
    }
    b.data[0] = reason;
    b.length = 1;
    send(srv_tsm, code, b);
}

// A ComplexACK whose block carries only the result.
void answer_result(uint32_t srv_tsm, uint32_t result) {
    TL_BUFFER b{};
    // The steps stop at the first failure, and their order is the block's layout: vendor, service,
    // opening tag 2, the enumerated result, closing tag 2.
    const bool built = ioctl::put_block_head(b) &&
                       ioctl::put_value(b,
                                        [&](IO_WRITER* w) {
                                            return IoPutAnyInteger(w, sizeof result, &result,
                                                                   IO_TAG_ENUMERATED, FALSE);
                                        }) &&
                       ioctl::put_closing(b);
    // The block is freed here on either failure, since it is then not sent, and the requester gets
    // an abort instead.
    if (!built || !TlResetSrvTsmData(srv_tsm, &b)) {
        TlBufferFree(&b);
        send_reason(srv_tsm, HIGH_REQ_ABORT_SRV, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
        return;
    }
    send(srv_tsm, HIGH_REQ_CONF_SERV_RESPONSE, b);
}

// The request runs in this computer's service, whose answer goes back.
void execute_locally(uint32_t srv_tsm) {
    TL_BUFFER request{}, answer{};
    if (!TlReleaseSrvTsmData(srv_tsm, &request)) {
        release(srv_tsm);
        return;
    }
    APIL_RV rv = TlIoctlTransmit(&request, &answer);
    if (rv == APIL_RV_OK) {
        send(srv_tsm, HIGH_REQ_CONF_SERV_RESPONSE, answer);
    } else if (rv == APIL_RV_INVALID_ARGUMENT && answer.length >= 1) {
        // A reject carries a single octet, so anything behind the reason is cut off. With an empty
        // answer this branch is not taken and the transaction is just released.
        answer.length = 1; // the service's reject reason
        send(srv_tsm, HIGH_REQ_REJECT, answer);
    } else if (rv == APIL_RV_NO_RESOURCES) {
        send_reason(srv_tsm, HIGH_REQ_ABORT_SRV, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
    } else {
        release(srv_tsm);
    }
    TlBufferFree(&answer);
}

// A get-only object over a copy of the request, its read position after the
// request code; 0 when none can be made.
PELORIX_IOREQ incoming_object(const TL_BUFFER& request, uint32_t arguments_at) {
    Taken t = Taken::create(IOREQ_STATE_INCOMING);
    if (!t)
        return 0;
    if (!TlBufferAlloc(request.length, &t->answer)) {
        // This drops the handle's reference; the operation's own reference goes with t on return,
        // and with it the object.
        ioctl::delete_handle(t->handle);
        return 0;
    }
    std::memcpy(t->answer.data, request.data, request.length);
    t->answer.length = request.length;
    // The offset is applied to the copy: with 30 octets and arguments_at 12, reading starts at
    // octet 12 with 18 left.
    t->read = IO_READER{t->answer.data + arguments_at, request.length - arguments_at};
    return t->handle;
}

void delete_incoming(PELORIX_IOREQ handle) {
    // No state bits are needed, so a get-only object can be taken too. Holding it also holds the
    // module's shared lock, which keeps the pool in place during the deletion.
    Taken t(handle, 0);
    if (t)
        ioctl::delete_handle(handle);
}

// Moves the caller's reader past both values, so on success it stands at the block's opening tag.
bool is_own_block(IO_READER& r) {
    uint32_t vendor, service;
    return IoGetAnyInteger(&r, sizeof vendor, &vendor, IO_CONTEXT_TAG(0), FALSE) &&
           IoGetAnyInteger(&r, sizeof service, &service, IO_CONTEXT_TAG(1), FALSE) &&
           vendor == ioctl::own_vendor_id() && service == TSML_IOCTL_SERVICE_NUMBER;
}

// The reader comes by value: looking ahead leaves the caller's position alone.
bool next_tag_is(IO_READER r, uint16_t expected) {
    uint16_t tag;
    uint32_t length;
    return IoGetTag(&r, &tag, &length) && tag == expected;
}

void decide(uint32_t srv_tsm, DWORD decision) {
    if (decision == PELORIX_IOCTL_EXECUTE)
        execute_locally(srv_tsm);
    else if (decision == PELORIX_IOCTL_IGNORE)
        release(srv_tsm);
    else
        answer_result(srv_tsm, IOCTL_NO_PERMISSION);
}

// Returns 1 with the transaction untouched when the request is not a management block of this
// stack, and 0 once it has been answered or released here.
uint32_t access_filter(uint32_t srv_tsm, TL_BUFFER* request, TSM_INFO* info, void* app_filter) {
    if (request == nullptr || info == nullptr || !ioctl::ensure_started())
        return 1;
    IO_READER r{request->data, request->length};
    if (!is_own_block(r) || r.avail == 0)
        return 1;
    uint16_t tag;
    uint32_t length, code;
    if (!IoGetTag(&r, &tag, &length) || tag != IO_OPENING_TAG(2)) {
        answer_result(srv_tsm, IOCTL_INVALID_PARAM);
        return 0;
    }
    // An empty block, opening tag 2 followed directly by closing tag 2, lacks even the request
    // code and gets its own result, unlike a code of the wrong type below.
    if (next_tag_is(r, IO_CLOSING_TAG(2))) {
        answer_result(srv_tsm, IOCTL_INVALID_NUM_ARG);
        return 0;
    }
    if (!IoGetAnyInteger(&r, sizeof code, &code, IO_TAG_ENUMERATED, FALSE)) {
        answer_result(srv_tsm, IOCTL_INVALID_PARAM);
        return 0;
    }
    PELORIX_ADDRESS source{};
    PELORIX_IOREQ handle = 0;
    // The reader now stands behind the request code, so its distance from the start is where the
    // arguments begin. An undecodable address leaves the handle 0 and ends in the same abort as a
    // lack of memory.
    if (DecodeNetworkAddress(&info->peer_addr, &source))
        handle = incoming_object(*request, static_cast<uint32_t>(r.next - request->data));
    if (handle == 0) {
        send_reason(srv_tsm, HIGH_REQ_ABORT_SRV, PLX_ABORT_PREEMPTED_BY_HIGHER_PRIORITY_TASK);
        return 0;
    }
    auto filter = reinterpret_cast<PelorixIoctlAccessFilter>(app_filter);
    DWORD decision = filter(&source, code, handle);
    // The handle goes before the decision is carried out; execution uses the transaction's request
    // data, not this copy.
    delete_incoming(handle);
    decide(srv_tsm, decision);
    return 0;
}

} // namespace

extern "C" PLX_EXPORT PELORIX_STATUS PelorixSetIoctlAccessFilter(PelorixIoctlAccessFilter filter) {
    BOOLEAN set = filter != nullptr
                      ? ApSetIoctlAccessFilter(access_filter, reinterpret_cast<void*>(filter))
                      : ApSetIoctlAccessFilter(nullptr, nullptr);
    return set ? PELORIX_STATUS_OK : PELORIX_STATUS_ERROR;
}
