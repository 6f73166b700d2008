// Confirmations, aborts by the peer and indications: the read thread stores
// each in its transaction and wakes whoever takes it.
#include <cstring>

#include "link_ops.h"
#include "plxenums.h"
#include "receive_messages.h"

namespace {

using apil::ClientTsm;
using apil::kHeadSize;
using apil::Link;
using apil::Locked;
using apil::ServerTsm;

// The head of a transaction message and the parameters of its code.
template <typename Params> Params read_head(void* msg, TSML_MSG_HEADER& head) {
    // Head and parameters are copied out instead of read through a cast, so neither the alignment
    // of the pipe buffer nor that of params matters.
    std::memcpy(&head, msg, sizeof head);
    Params p;
    std::memcpy(&p, head.params, sizeof p);
    return p;
}

// Always false, so that a caller can log the state and refuse the message in one return statement.
bool refuse_request(uint32_t state) {
    OSALogMessage(OSA_LOG_ERROR,
                  "TSML(High): PipeRead: Invalid Request from Low in TSM state=%" PRIu32, state);
    return false;
}

// Wraps the pipe buffer without copying: the data starts behind the head, and the last field is
// the room from there on. An allocation of kHeadSize + 500 octets gives 500. The transaction that
// stores the result keeps the message.
TL_BUFFER message_buffer(void* msg, const TSML_MSG_HEADER& head) {
    auto* octets = static_cast<uint8_t*>(msg);
    return TL_BUFFER{msg, octets + kHeadSize, head.data_len, OSAGetAllocSize(msg) - kHeadSize};
}

// The destination of an indication is the own address or the global
// broadcast; both addresses name at most 7 MAC octets.
bool indication_addresses_ok(const TSML_TRANS_PARAMS& p) {
    const NADDRESS& own = p.own_addr;
    return own.mac_len <= NADDRESS_MAX_MAC && p.peer_addr.mac_len <= NADDRESS_MAX_MAC &&
           own.net == (own.remote != 0 ? NADDRESS_GLOBAL_NET : 0);
}

int indication_queue(uint16_t code, uint8_t service_choice) {
    // The message code decides first; the service choice is compared only for confirmed requests.
    if (code == LOW_REQ_UNCONF_SERV_IND)
        return apil::WAIT_UNCONF_IND;
    if (service_choice == PLX_CONF_READ_PROPERTY_MULTIPLE ||
        service_choice == PLX_CONF_WRITE_PROPERTY_MULTIPLE)
        return apil::WAIT_MULTI_IND;
    return apil::WAIT_CONF_IND;
}

// Fills a free record under the server table's lock. The request buffer and the state are left to
// take_indication, which sets them before the record is queued.
void fill_server(Link& l, ServerTsm& t, const TSML_MSG_HEADER& head, const TSML_TRANS_PARAMS& p) {
    std::memcpy(t.tag, apil::kSrvUsedTag, 4);
    t.id = head.tsm_id;
    t.priority = p.priority;
    t.service_choice = p.service_choice;
    t.own = p.own_addr;
    t.peer = p.peer_addr;
    t.max_response = p.max_apdu;
    t.segmented_accepted = p.segmented_accepted;
    t.segmentation = p.segmentation;
    t.max_segs = p.max_segments;
    // Zero means that no separate send limit is set, and max_segs applies. The value is read once,
    // so the test and the use agree.
    uint32_t send = l.defaults.max_segs_send;
    t.max_segs_send = send != 0 ? send : l.defaults.max_segs.load();
    t.app_state = 0;
    t.app_data = 0;
}

} // namespace

namespace apil {

// The index comes from the pipe, so this check has to precede every access to the table with it.
// With 10 records, 9 passes and 10 does not.
bool index_in_range(const Link& l, uint32_t index, uint32_t count) {
    if (index < count)
        return true;
    OSALogMessage(OSA_LOG_ERROR,
                  "TSML(High): PipeRead: TSM index = %" PRIu32 " out of range, userID=%" PRIu32,
                  index, l.user_id);
    return false;
}

bool take_confirmation(Link& l, void* msg) {
    TSML_MSG_HEADER head;
    auto p = read_head<TSML_CONFIRM_PARAMS>(msg, head);
    OSA_HANDLE waiter;
    {
        Locked lock(l.cli_lock);
        // Each check that can fail comes before the answer is stored: on false the caller frees
        // the message, and a record already holding it would be left with a freed buffer.
        ClientTsm* t = find_tsm(l, l.cli, l.num_cli, head.tsm_index, head.tsm_id);
        if (t == nullptr)
            return false;
        // A confirmation may cross an abort already sent. It is still delivered, but the ABORTING
        // state remembers that the abort is outstanding, and taking the confirmation then leads to
        // CLI_TAKEN_ABORTING instead of CLI_OPEN.
        if (t->state == CLI_AWAITING)
            t->state = CLI_CONFIRMED;
        else if (t->state == CLI_ABORT_SENT)
            t->state = CLI_CONFIRMED_ABORTING;
        else
            return refuse_request(t->state);
        t->term_code = p.term_code;
        // Releases an answer the record may still hold before the new one overwrites it.
        TlBufferFree(&t->answer);
        t->answer = message_buffer(msg, head);
        waiter = queue_for_client(l, *t, p.priority);
    }
    OSAReleaseSemaphore(waiter, 1);
    return true;
}

bool take_peer_abort(Link& l, void* msg) {
    TSML_TSM_MSG m;
    std::memcpy(&m, msg, sizeof m);
    Locked lock(l.srv_lock);
    ServerTsm* t = find_tsm(l, l.srv, l.num_srv, m.tsm_index, m.tsm_id);
    if (t == nullptr)
        return false;
    // The record stays in its queue. The receive thread that removes it sees the aborted state and
    // releases the transaction without calling a handler. In the other accepted states the abort
    // changes nothing here, and the message is just consumed.
    if (t->state == SRV_QUEUED)
        t->state = SRV_QUEUED_ABORTED;
    else if (t->state != SRV_HANDLING && t->state != SRV_ANSWER_SENT &&
             t->state != SRV_RELEASE_SENT) {
        OSALogMessage(OSA_LOG_ERROR,
                      "TSML(High): PipeRead: Invalid Cli Abort from Low in TSM state=%" PRIu32,
                      t->state);
        return false;
    }
    OSAFreePipeBuf(msg);
    return true;
}

bool take_indication(Link& l, void* msg) {
    TSML_MSG_HEADER head;
    auto p = read_head<TSML_TRANS_PARAMS>(msg, head);
    int kind = indication_queue(head.code, p.service_choice);
    {
        Locked lock(l.srv_lock);
        // Only the index is checked, not the identifier as in find_tsm: the record is still free
        // and gets its identifier from this message.
        if (!index_in_range(l, head.tsm_index, l.num_srv))
            return false;
        ServerTsm& t = l.srv[head.tsm_index];
        if (!indication_addresses_ok(p) || t.state != SRV_FREE)
            return refuse_request(t.state);
        fill_server(l, t, head, p);
        t.request = message_buffer(msg, head);
        // The state is set before the record enters the queue, as the taking side chooses its next
        // state from it. The slot is kind - 1, the same mapping wait_kind uses for queue and
        // semaphore.
        t.state = kind == WAIT_UNCONF_IND ? SRV_UNCONF_QUEUED : SRV_QUEUED;
        PrtySQueueAdd(l.queue[kind - 1], &t, p.priority);
    }
    // Released once the lock is left: the receive thread it wakes takes the lock first.
    OSAReleaseSemaphore(l.queue_sem[kind - 1], 1);
    return true;
}

} // namespace apil
