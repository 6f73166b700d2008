// What the read thread does with each message of the service: the size checks,
// the ReqACKs of the outstanding request and the transaction messages. A
// message that fails a check ends the link; nothing of it is used.
#include <cinttypes>
#include <cstring>

#include "link.h"
#include "link_ops.h"
#include "receive_messages.h"

namespace {

using apil::ClientTsm;
using apil::kHeadSize;
using apil::Link;
using apil::Locked;
using apil::ServerTsm;

// The three ReqACK kinds differ in what happens before the waiting sender is woken: cli_ack and
// srv_ack first move a transaction's state, fixed_ack moves none. unknown is refused in dispatch
// and never reaches route.
enum class Kind { fixed_ack, cli_ack, srv_ack, confirmation, abort, indication, unknown };

struct Rule {
    Kind kind;
    uint32_t min_size;
    bool data_follows; // the size is the head plus the data length
};

// The default branch tests a range, so it depends on the numbering of the codes from
// HIGH_REQ_SRV_RELEASE to HIGH_REQ_ABORT_SRV. A new code placed inside that range is treated as a
// server ReqACK unless it gets a case of its own above.
Rule rule_of(uint16_t code) {
    switch (code) {
    case HIGH_REQ_SET_APDU_PROPERTIES:
    case HIGH_REQ_SET_PROCESS_ID:
    case HIGH_REQ_RESET_PROCESS_ID:
    case HIGH_REQ_SET_DCC_VALUE:
    case HIGH_REQ_SET_DCC_VALUE_GTW:
        return {Kind::fixed_ack, 4, false};
    case HIGH_REQ_NEW_PROCESS_ID:
        return {Kind::fixed_ack, 8, false};
    case HIGH_REQ_GET_DCC_VALUE:
    case HIGH_REQ_GET_DCC_VALUE_GTW:
        return {Kind::fixed_ack, 6, false};
    case HIGH_REQ_IOCTL:
        return {Kind::fixed_ack, kHeadSize, true};
    case HIGH_REQ_ABORT_CLI:
    case HIGH_REQ_CONF_SERV:
    case HIGH_REQ_UNCONF_SERV:
        return {Kind::cli_ack, TSML_TSM_MSG_SIZE, false};
    case LOW_REQ_CONFIRMATION:
        return {Kind::confirmation, kHeadSize, true};
    case LOW_REQ_ABORT:
        return {Kind::abort, kHeadSize, true};
    case LOW_REQ_CONF_SERV_IND:
    case LOW_REQ_UNCONF_SERV_IND:
        return {Kind::indication, kHeadSize, true};
    default:
        if (code >= HIGH_REQ_SRV_RELEASE && code <= HIGH_REQ_ABORT_SRV)
            return {Kind::srv_ack, TSML_TSM_MSG_SIZE, false};
        return {Kind::unknown, 0, false};
    }
}

bool size_fits(const Rule& rule, void* msg, uint32_t size) {
    // For a fixed layout this is a lower bound only: a 10-byte message passes a rule of 8.
    if (size < rule.min_size)
        return false;
    if (!rule.data_follows)
        return true;
    uint32_t data_len;
    std::memcpy(&data_len, static_cast<uint8_t*>(msg) + offsetof(TSML_MSG_HEADER, data_len),
                sizeof data_len);
    // The subtraction cannot wrap, because rules with data_follows have kHeadSize as their
    // minimum. The match is exact: a data length of 10 needs kHeadSize + 10 bytes, and one byte
    // more or less is refused.
    return size - kHeadSize == data_len;
}

// A ReqACK must answer the one request outstanding.
bool awaited(Link& l, uint16_t code) {
    // awaiting is 32 bits wide and code 16, so kDisconnectAwaited (0xFFFFFFFF) equals no code. A
    // ReqACK that arrives during the disconnect is therefore refused here.
    if (l.awaiting == code)
        return true;
    OSALogMessage(OSA_LOG_ERROR, "TSML(High): PassInBufferToTransmit: Unexpected ReqACK from Low");
    return false;
}

// The semaphore is released last, so the woken sender finds the message in place and awaiting
// already cleared. The message now belongs to the handover slot; the destructor of the link frees
// one that was left there.
void hand_over(Link& l, void* msg) {
    l.awaiting = apil::kNothingAwaited;
    l.handover = msg;
    OSAReleaseSemaphore(l.reqack_sem, 1);
}

// Zero could not serve as this marker, since CLI_FREE and SRV_FREE are 0 and are real results.
constexpr uint32_t kNoTransition = UINT32_MAX;

// The state a ReqACK moves a client transaction to; CLI_FREE frees it.
uint32_t client_after(uint16_t code, uint32_t state, bool done) {
    // Code and state must both fit. A ReqACK for a request the transaction has not sent falls out
    // of the switch and yields kNoTransition.
    switch (code) {
    case HIGH_REQ_CONF_SERV:
        if (state == apil::CLI_SENT)
            return done ? apil::CLI_AWAITING : apil::CLI_OPEN;
        break;
    case HIGH_REQ_ABORT_CLI:
        // An abort that succeeded after the confirmation came leaves that
        // confirmation as the transaction's one answer.
        if (state == apil::CLI_ABORT_SENT)
            return done ? apil::CLI_OPEN : apil::CLI_AWAITING;
        // From here on the status is ignored: the confirmation is already there, so whether the
        // abort succeeded changes nothing. State 6 becomes 7 either way.
        if (state == apil::CLI_CONFIRMED_ABORTING)
            return apil::CLI_CONFIRMED_ABORTED;
        if (state == apil::CLI_TAKEN_ABORTING)
            return apil::CLI_OPEN;
        // The transaction was closed while its abort was pending, so this ReqACK was all that kept
        // the record in use.
        if (state == apil::CLI_CLOSE_ABORTING)
            return apil::CLI_FREE;
        break;
    case HIGH_REQ_UNCONF_SERV:
        if (state == apil::CLI_UNCONF_SENT)
            return apil::CLI_UNCONF_OPEN;
        break;
    }
    return kNoTransition;
}

// The state a ReqACK moves a server transaction to; SRV_FREE frees it.
uint32_t server_after(uint16_t code, uint32_t state, bool done) {
    // A release frees the record whatever its status says; only an answer can fall back to an
    // earlier state.
    if (code == HIGH_REQ_SRV_RELEASE && state == apil::SRV_RELEASE_SENT)
        return apil::SRV_FREE;
    if (code == HIGH_REQ_UNCONF_RELEASE && state == apil::SRV_UNCONF_RELEASE_SENT)
        return apil::SRV_FREE;
    // server_reqack passes only codes of the server range, so what remains after the two releases
    // is an answer. With status OK state 4 becomes 0; otherwise it returns to 3, and the
    // transaction stays with its handler.
    if (code != HIGH_REQ_SRV_RELEASE && code != HIGH_REQ_UNCONF_RELEASE &&
        state == apil::SRV_ANSWER_SENT)
        return done ? apil::SRV_FREE : apil::SRV_HANDLING;
    return kNoTransition;
}

// The constant false lets callers return the refusal directly; it travels up to dispatch, which
// frees the message.
bool refuse_reqack(uint32_t state) {
    OSALogMessage(OSA_LOG_ERROR,
                  "TSML(High): PipeRead: Invalid ReqACK from Low in TSM state=%" PRIu32, state);
    return false;
}

// Lookup and state change happen under one hold of the client lock, so no other holder can free or
// reuse the record in between. The lock is gone again before take_reqack wakes the sender.
bool client_reqack(Link& l, const TSML_TSM_MSG& m) {
    Locked lock(l.cli_lock);
    ClientTsm* t = apil::find_tsm(l, l.cli, l.num_cli, m.tsm_index, m.tsm_id);
    if (t == nullptr)
        return false;
    uint32_t next = client_after(m.code, t->state, m.status == TSML_STATUS_OK);
    if (next == kNoTransition)
        return refuse_reqack(t->state);
    // The lock is still held here, as free_cli changes the table that it guards.
    if (next == apil::CLI_FREE)
        apil::free_cli(l, *t);
    else
        t->state = next;
    return true;
}

bool server_reqack(Link& l, const TSML_TSM_MSG& m) {
    Locked lock(l.srv_lock);
    ServerTsm* t = apil::find_tsm(l, l.srv, l.num_srv, m.tsm_index, m.tsm_id);
    if (t == nullptr)
        return false;
    uint32_t next = server_after(m.code, t->state, m.status == TSML_STATUS_OK);
    if (next == kNoTransition)
        return refuse_reqack(t->state);
    if (next == apil::SRV_FREE)
        apil::free_srv(*t);
    else
        t->state = next;
    return true;
}

bool take_reqack(Link& l, Kind kind, void* msg) {
    TSML_TSM_MSG m{};
    // A fixed ReqACK may be shorter than TSML_TSM_MSG, so only the short head is copied and the
    // rest of m stays zero. The other kinds were checked against the full size.
    std::memcpy(&m, msg, kind == Kind::fixed_ack ? sizeof(TSML_SHORT_MSG) : sizeof m);
    if (!awaited(l, m.code))
        return false;
    if (kind == Kind::cli_ack && !client_reqack(l, m))
        return false;
    if (kind == Kind::srv_ack && !server_reqack(l, m))
        return false;
    // The transaction moves before the sender wakes; in the other order the sender could act on
    // the old state.
    hand_over(l, msg);
    return true;
}

// True means the message has found a new owner, false that it is still dispatch's to free.
bool route(Link& l, Kind kind, void* msg) {
    switch (kind) {
    case Kind::confirmation:
        return apil::take_confirmation(l, msg);
    case Kind::abort:
        return apil::take_peer_abort(l, msg);
    case Kind::indication:
        return apil::take_indication(l, msg);
    default:
        return take_reqack(l, kind, msg);
    }
}

} // namespace

namespace apil {

bool dispatch(Link& l, void* msg) {
    uint32_t size = OSAGetDataSize(msg);
    uint16_t code = 0;
    // A message of 0 or 1 bytes keeps code 0 and is then refused by the size check, whatever rule
    // code 0 gets.
    if (size >= sizeof code)
        std::memcpy(&code, msg, sizeof code);
    Rule rule = rule_of(code);
    // Unknown codes skip size_fits, so one that is long enough is logged as an invalid request and
    // not as a bad length.
    if (size < sizeof(TSML_SHORT_MSG) ||
        (rule.kind != Kind::unknown && !size_fits(rule, msg, size))) {
        OSALogMessage(OSA_LOG_ERROR, "TSML(High): PipeRead: Invalid data length, userID=%" PRIu32,
                      l.user_id);
        OSAFreePipeBuf(msg);
        return false;
    }
    if (rule.kind == Kind::unknown) {
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML(High): PipeRead: Invalid Low request %u, userID=%" PRIu32, code,
                      l.user_id);
        OSAFreePipeBuf(msg);
        return false;
    }
    if (route(l, rule.kind, msg))
        return true;
    OSAFreePipeBuf(msg);
    return false;
}

} // namespace apil
