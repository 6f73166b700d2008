// What the files of the link call in one another.
#pragma once

#include <memory>

#include "link.h"

namespace apil {

constexpr char kCliFreeTag[4] = {'C', 'L', 'I', 'P'};
constexpr char kCliUsedTag[4] = {'C', 'L', 'I', 'A'};
constexpr char kSrvFreeTag[4] = {'S', 'R', 'V', 'P'};
constexpr char kSrvUsedTag[4] = {'S', 'R', 'V', 'A'};

constexpr uint32_t kHeadSize = TSML_MSG_HEADER_SIZE;
// The part of a ReqACK after code and status that a fixed request hands back.
constexpr uint32_t kReqAckBody = 60;

// Start and end (link_build.cpp, link_connect.cpp, link_close.cpp).
std::shared_ptr<Link> build_link(const TL_INIT_DATA& init);
// Connects and registers; 0 or the failure, after which the pipe is closed.
APIL_RV connect_and_register(Link& l, const TSML_REGISTER_MSG& request,
                             TSML_REGISTER_ACK_DATA& answer);
// Starts the read thread on a registered connection; on failure the pipe is
// closed.
APIL_RV start_reading(const std::shared_ptr<Link>& link);
// -140 when the lock of a service of another version is held, else -55.
APIL_RV probe_service();
void disconnect(Link& l);

// The pipe (read_thread.cpp, dispatch.cpp, link_loss.cpp, send_path.cpp).
void read_thread_body(Link& l);
// Takes one message from the service; false when the link must end.
bool dispatch(Link& l, void* msg);
// Ends every wait on the link: senders, callers and queued transactions.
void link_loss(Link& l);
// A sender's wait for the ReqACK of its request, under the link lock: false
// when the link was lost. end_wait gives up a wait whose request was never
// written.
bool begin_wait(Link& l, uint32_t code);
void end_wait(Link& l);
// Writes the request and waits for its ReqACK; the message is consumed.
// -55 when none came; otherwise the recoded status with the ReqACK in
// *reply, for the caller to free.
APIL_RV exchange(Link& l, void* msg, void** reply);
// A fixed-size request: the body follows code and status; on success up to
// out_len octets of the ReqACK after code and status are copied to out.
APIL_RV request_fixed(Link& l, uint16_t code, const void* body, uint32_t body_len, void* out,
                      uint32_t out_len);
// Releases a server transaction with 0x0E00 on the library's own account.
APIL_RV send_srv_release(Link& l, uint32_t index, uint32_t id);

// Transaction records; the caller holds the table's lock.
ClientTsm* cli_record(Link& l, uint32_t handle);
ServerTsm* srv_record(Link& l, uint32_t handle);
void free_cli(Link& l, ClientTsm& t);
void free_srv(ServerTsm& t);
void free_srv_contents(ServerTsm& t);
// Hands a confirmation to its waiter: the caller's semaphore, or the
// confirmation queue for an asynchronous request.
void wake_client(Link& l, ClientTsm& t, uint8_t priority);
// As wake_client without the wake: the semaphore to release once the
// client table's lock is left, so the woken waiter does not find it held.
OSA_HANDLE queue_for_client(Link& l, ClientTsm& t, uint8_t priority);
void fill_cli_info(const ClientTsm& t, TSM_INFO& info);
void fill_srv_info(const ServerTsm& t, TSM_INFO& info);
// The largest service data of a request with the defaults.
uint32_t block_max(const ApduDefaults& d);

// Receive side (receive_wait.cpp, receive_threads.cpp).
APIL_RV wait_kind(Link& l, int kind, int32_t ms, uint32_t* tsm);
// Waits for the receive threads of a disconnected link, each within its bound.
void stop_receive_threads(Link& l);

// Defaults (apdu_properties.cpp).
bool set_apdu_properties(Link& l, const PELORIX_APDU_PROP& props);
// The values the record holds where present, else the defaults.
ApduValues apdu_values(Link& l, const PELORIX_APDU_PROP* props);

// Addresses (naddress.cpp).
bool naddress_valid(const NADDRESS& a);
bool naddress_broadcast(const NADDRESS& a);
// The form the service compares: no network on the local network, unused MAC
// octets 0. The MAC length must be at most 7.
NADDRESS naddress_clean(const NADDRESS& a);

} // namespace apil
