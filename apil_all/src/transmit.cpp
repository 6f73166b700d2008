// Requests of the transactions (0x0C00, 0x0D00, 0x0D01, 0x0E00 to 0x0E05) and
// management requests (0x0807). Whatever the outcome, the buffer passed in
// belongs to the link from the call on: it is sent or freed.
#include <cstring>

#include "link.h"
#include "link_ops.h"

namespace {

using apil::ClientTsm;
using apil::kHeadSize;
using apil::Link;
using apil::Locked;
using apil::ServerTsm;

// Returned by client_next and server_next in place of a state when the request does not fit the
// current one.
constexpr uint32_t kRefused = UINT32_MAX;

bool is_client_code(uint32_t code) {
    return code == HIGH_REQ_ABORT_CLI || code == HIGH_REQ_CONF_SERV || code == HIGH_REQ_UNCONF_SERV;
}

bool is_server_code(uint32_t code) {
    return code >= HIGH_REQ_SRV_RELEASE && code <= HIGH_REQ_ABORT_SRV;
}

// An answer that carries data and the priority to send it with.
bool is_server_answer(uint32_t code) {
    return code >= HIGH_REQ_CONF_SERV_RESPONSE && code <= HIGH_REQ_ABORT_SRV;
}

// Moves the descriptor out and clears the caller's, so that the caller cannot free or send the
// buffer a second time. A null buf gives an empty descriptor, for which ready_buffer allocates a
// bare head.
TL_BUFFER take_buffer(TL_BUFFER* buf) {
    TL_BUFFER b{};
    if (buf != nullptr) {
        b = *buf;
        TlBufferInit(buf);
    }
    return b;
}

// A pipe buffer with room for the head and the data the descriptor names.
APIL_RV ready_buffer(TL_BUFFER& b) {
    if (b.pipe_buf == nullptr)
        return TlBufferAlloc(0, &b) ? APIL_RV_OK : APIL_RV_NO_MEMORY;
    uint32_t alloc = OSAGetAllocSize(b.pipe_buf);
    // The first test keeps the subtraction from wrapping. Comparing against the room left, not
    // kHeadSize + length, also holds for a length near UINT32_MAX. With 10 octets of room after
    // the head, a length of 11 is refused.
    if (alloc < kHeadSize || b.length > alloc - kHeadSize) {
        TlBufferFree(&b);
        return APIL_RV_INVALID_ARGUMENT;
    }
    return APIL_RV_OK;
}

// Wipes whatever the caller left in the head, so it must run before any parameter is written. The
// data behind the head stays as it is.
TSML_MSG_HEADER* clear_head(TL_BUFFER& b, uint32_t index, uint32_t id) {
    auto* head = static_cast<TSML_MSG_HEADER*>(b.pipe_buf);
    std::memset(head, 0, sizeof *head);
    head->tsm_index = index;
    head->tsm_id = id;
    return head;
}

// Uses up the buffer: exchange sends or frees it, so b.pipe_buf must not be touched afterwards.
// The reply is freed here because only its status matters to transactions.
APIL_RV send_buffer(Link& l, TL_BUFFER& b, uint16_t code) {
    auto* head = static_cast<TSML_MSG_HEADER*>(b.pipe_buf);
    head->code = code;
    head->status = 0;
    bool head_only = code == HIGH_REQ_SRV_RELEASE || code == HIGH_REQ_UNCONF_RELEASE;
    if (!head_only)
        head->data_len = b.length;
    // The two releases go out as the short form of the message, without a data length or data.
    OSASetDataSize(b.pipe_buf, head_only ? uint32_t{TSML_TSM_MSG_SIZE} : kHeadSize + b.length);
    void* reply;
    APIL_RV rv = apil::exchange(l, b.pipe_buf, &reply);
    OSAFreePipeBuf(reply);
    return rv;
}

// Each client request is allowed in exactly one state, so a repeated request is refused: after
// CLI_OPEN has become CLI_SENT, a second HIGH_REQ_CONF_SERV gives kRefused.
uint32_t client_next(uint32_t state, uint32_t code) {
    if (code == HIGH_REQ_CONF_SERV && state == apil::CLI_OPEN)
        return apil::CLI_SENT;
    if (code == HIGH_REQ_ABORT_CLI && state == apil::CLI_AWAITING)
        return apil::CLI_ABORT_SENT;
    if (code == HIGH_REQ_UNCONF_SERV && state == apil::CLI_UNCONF_OPEN)
        return apil::CLI_UNCONF_SENT;
    return kRefused;
}

// A confirmed request ends with either a release or an answer, an unconfirmed one only with its
// own release.
uint32_t server_next(uint32_t state, uint32_t code) {
    if (state == apil::SRV_HANDLING && code == HIGH_REQ_SRV_RELEASE)
        return apil::SRV_RELEASE_SENT;
    if (state == apil::SRV_HANDLING && is_server_answer(code))
        return apil::SRV_ANSWER_SENT;
    if (state == apil::SRV_UNCONF_HANDLING && code == HIGH_REQ_UNCONF_RELEASE)
        return apil::SRV_UNCONF_RELEASE_SENT;
    return kRefused;
}

void client_params(const ClientTsm& t, TSML_MSG_HEADER& head) {
    TSML_TRANS_PARAMS p{};
    p.priority = t.priority;
    p.service_choice = t.service_choice;
    p.tsm_state = 16;
    p.own_addr = apil::naddress_clean(t.own);
    p.peer_addr = apil::naddress_clean(t.peer);
    p.apdu_timeout = t.apdu_timeout;
    p.retries = t.retries;
    p.max_apdu = t.max_apdu;
    p.segmented_accepted = t.segmented_accepted;
    p.window_size = t.window_size;
    p.segmentation = static_cast<uint16_t>(t.segmentation);
    p.max_segments = t.max_segs;
    p.segment_timeout = t.seg_timeout;
    std::memcpy(head.params, &p, sizeof p);
}

// Frees the buffer and passes rv through, so that a failing path keeps the ownership rule in a
// single return statement.
APIL_RV refuse(TL_BUFFER& b, APIL_RV rv) {
    TlBufferFree(&b);
    if (rv == APIL_RV_BAD_TSM_STATE)
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): Unexpected APIL request");
    return rv;
}

APIL_RV transmit_client(Link& l, uint32_t handle, uint16_t code, TL_BUFFER& b) {
    uint32_t before, next, id;
    {
        Locked lock(l.cli_lock);
        ClientTsm* t = apil::cli_record(l, handle);
        if (t == nullptr)
            return refuse(b, APIL_RV_INVALID_ARGUMENT);
        next = client_next(t->state, code);
        if (next == kRefused)
            return refuse(b, APIL_RV_BAD_TSM_STATE);
        before = t->state;
        // The state moves on before the message is sent, because the service's reaction can arrive
        // before this thread runs again.
        t->state = next;
        id = t->id;
        TSML_MSG_HEADER* head = clear_head(b, t->index, t->id);
        if (code == HIGH_REQ_ABORT_CLI)
            head->params[0] = t->priority;
        else
            client_params(*t, *head);
    }
    // Sent with cli_lock released: exchange blocks until the ReqACK, and the other client table
    // functions would have to wait that long.
    APIL_RV rv = send_buffer(l, b, code);
    if (rv == APIL_RV_NO_LINK) {
        Locked lock(l.cli_lock);
        ClientTsm& t = l.cli[handle - 1];
        // The lock was open meanwhile, so the record may have changed or been reused. Only if id
        // and state are still those set above is the step undone, for example from CLI_SENT back
        // to CLI_OPEN. Other errors leave the new state in place.
        if (t.id == id && t.state == next)
            t.state = before;
    }
    return rv;
}

APIL_RV transmit_server(Link& l, uint32_t handle, uint16_t code, TL_BUFFER& b) {
    uint32_t next, id;
    {
        Locked lock(l.srv_lock);
        ServerTsm* t = apil::srv_record(l, handle);
        if (t == nullptr)
            return refuse(b, APIL_RV_INVALID_ARGUMENT);
        // The request's own buffer, sent back as the answer, is the link's now.
        if (b.pipe_buf == t->request.pipe_buf)
            TlBufferInit(&t->request);
        // The request descriptor is cleared before this check because refuse frees b, and the
        // record would otherwise keep a pointer to freed memory.
        next = server_next(t->state, code);
        if (next == kRefused)
            return refuse(b, APIL_RV_BAD_TSM_STATE);
        t->state = next;
        id = t->id;
        TSML_MSG_HEADER* head = clear_head(b, t->index, t->id);
        if (is_server_answer(code))
            head->params[0] = t->priority;
    }
    APIL_RV rv = send_buffer(l, b, code);
    // Without a link, an unsent answer returns the record to SRV_HANDLING, the one state answers
    // start from, so the application can try again or release it. A release has nothing left to
    // wait for, so its record is freed at once.
    if (rv == APIL_RV_NO_LINK) {
        Locked lock(l.srv_lock);
        ServerTsm& t = l.srv[handle - 1];
        if (t.id == id && t.state == next && next == apil::SRV_ANSWER_SENT)
            t.state = apil::SRV_HANDLING;
        else if (t.id == id && t.state == next)
            apil::free_srv(t);
    }
    return rv;
}

} // namespace

namespace apil {

// Works from index and id alone and changes no record, so the caller looks after the table itself.
APIL_RV send_srv_release(Link& l, uint32_t index, uint32_t id) {
    TL_BUFFER b{};
    if (!TlBufferAlloc(0, &b))
        return APIL_RV_NO_MEMORY;
    clear_head(b, index, id);
    return send_buffer(l, b, HIGH_REQ_SRV_RELEASE);
}

} // namespace apil

extern "C" PLX_EXPORT APIL_RV TlTransmit(uint32_t tsm, uint32_t code, TL_BUFFER* buf) {
    // Taken before any check, so that every return below finds the buffer in b. The shared pointer
    // then keeps the link alive until the call ends.
    TL_BUFFER b = take_buffer(buf);
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return refuse(b, APIL_RV_NOT_INITIALIZED);
    if (!is_client_code(code) && !is_server_code(code))
        return refuse(b, APIL_RV_UNEXPECTED);
    APIL_RV rv = ready_buffer(b);
    // ready_buffer has already freed the buffer on failure, so there is nothing to refuse.
    if (rv != APIL_RV_OK)
        return rv;
    // Narrowed only after the full 32-bit code was checked; otherwise 0x10D00 would pass as
    // 0x0D00.
    auto code16 = static_cast<uint16_t>(code);
    return is_client_code(code) ? transmit_client(*link, tsm, code16, b)
                                : transmit_server(*link, tsm, code16, b);
}

extern "C" PLX_EXPORT APIL_RV TlIoctlTransmit(TL_BUFFER* request, TL_BUFFER* answer) {
    TL_BUFFER b = take_buffer(request);
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return refuse(b, APIL_RV_NOT_INITIALIZED);
    if (answer == nullptr)
        return refuse(b, APIL_RV_INVALID_ARGUMENT);
    APIL_RV rv = ready_buffer(b);
    if (rv != APIL_RV_OK)
        return rv;
    // Management requests belong to no transaction, hence index and id 0.
    clear_head(b, 0, 0)->code = HIGH_REQ_IOCTL;
    static_cast<TSML_MSG_HEADER*>(b.pipe_buf)->data_len = b.length;
    OSASetDataSize(b.pipe_buf, kHeadSize + b.length);
    void* reply;
    rv = apil::exchange(*link, b.pipe_buf, &reply);
    // Earlier returns leave answer untouched. From here on it is either empty or owns the reply,
    // which also comes with a status that gives an error, so the caller must free it whatever rv
    // says.
    TlBufferInit(answer);
    if (reply != nullptr) {
        // The read thread checked the size against the data length.
        answer->pipe_buf = reply;
        answer->data = static_cast<uint8_t*>(reply) + kHeadSize;
        answer->length = OSAGetDataSize(reply) - kHeadSize;
        answer->capacity = OSAGetAllocSize(reply) - kHeadSize;
    }
    return rv;
}
