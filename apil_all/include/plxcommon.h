/* The link library: the library end of the pipe link to the service.
 *
 * An API library starts the link with TlInit, then the receive threads with
 * ApReceiveThreadsInit; it ends them in the opposite order with
 * ApReceiveThreadsClose and TlClose. Every process has one link.
 *
 * TSM handles: a client or server transaction is named by a u32 handle, its
 * index in its table plus one; 0 names no transaction. The two tables have
 * their own handles, so a handle is always used with functions of its table.
 *
 * Threads: one pipe read thread, which never calls application code, and up
 * to four receive threads, on which every handler and callback below runs.
 * No lock of the link is held while a handler or callback runs, so they may
 * call any function here, PelorixClose and ApReceiveThreadsClose included. */
#ifndef PLXCOMMON_H
#define PLXCOMMON_H

#include "pelorix_records_basic.h"
#include "pelorix_status.h"
#include "tl_conn_string.h"
#include "tsml_pipelink.h"

PLX_BEGIN_C

#pragma pack(push, 1)

/* What an API library starts the link with (from its registry settings). */
typedef struct TL_INIT_DATA {
    uint32_t port_id;       /* 0: the service's first usable port that is not point-to-point */
    uint8_t services[5];    /* services served, most significant bit first */
    uint32_t num_cli_tsm;   /* 1 to 65535 */
    uint32_t num_srv_tsm;   /* 1 to 65535 */
    uint32_t max_apdu;      /* 0: the port's maximum; else at least 50 */
    uint32_t retries;       /* default number of retries */
    uint32_t apdu_timeout;  /* default APDU timeout, ms */
    uint32_t segmentation;  /* 0 both, 1 transmit, 2 receive, 3 none; low 16 bits are registered */
    uint32_t max_segs;      /* maximum segments accepted; not 0 */
    uint32_t max_segs_send; /* maximum segments to send; 0 = as many as accepted */
    uint8_t window_size;    /* proposed window size */
    uint32_t seg_timeout;   /* segment timeout, ms */
    uint32_t pid_capacity;  /* capacity of the process-identifier list */
} TL_INIT_DATA;

/* A message buffer of the link: a pipe buffer whose first 68 octets are the
 * message head and whose data follows. The owner of the descriptor owns the
 * pipe buffer; TlTransmit and TlIoctlTransmit take it over. */
typedef struct TL_BUFFER {
    void* pipe_buf;    /* the pipe buffer, or NULL */
    uint8_t* data;     /* pipe_buf + 68 */
    uint32_t length;   /* data octets in use */
    uint32_t capacity; /* data octets the buffer holds */
} TL_BUFFER;

/* A copy of a transaction's record (TlGetCliTsmInfo, TlGetSrvTsmInfo). Where
 * the two tables differ the client's meaning comes first. */
typedef struct TSM_INFO {
    uint8_t priority; /* network priority */
    NADDRESS own_addr;
    NADDRESS peer_addr;
    uint8_t service_choice;
    uint32_t app_state;         /* TSM_ASTATE_* */
    uint32_t max_apdu;          /* maximum APDU length / requester's maximum response */
    uint8_t segmented_accepted; /* a segmented response is accepted / requester accepts one */
    uint32_t segmentation;      /* segmentation support */
    uint32_t max_segs;          /* maximum segments accepted / requester's maximum segments */
    uint32_t max_segs_send;     /* maximum segments to send */
    TL_BUFFER buffer;           /* the answer / the request */
    uintptr_t user_data;        /* user data word / application data pointer */
    uint32_t term_code;         /* termination code / 0 */
    uint32_t max_data;          /* largest request / response data length */
    uint8_t needs_segmentation; /* 1 when that length needs segmentation */
} TSM_INFO;

#pragma pack(pop)

/* Application states of a transaction. */
enum { TSM_ASTATE_SYNC = 1, TSM_ASTATE_ASYNC = 2, TSM_ASTATE_IOCTL = 4 };

/* Handlers of the receive threads, each called on its own thread: an
 * unconfirmed indication (server TSM), a confirmed indication other than
 * ReadPropertyMultiple and WritePropertyMultiple, those two (server TSM,
 * result 0), and the confirmation of an asynchronous request (result, client
 * TSM). The transaction stays the handler's until it answers or closes it. */
typedef void (*AP_UNCONF_HANDLER)(uint32_t srv_tsm);
typedef void (*AP_CONF_HANDLER)(uint32_t srv_tsm, APIL_RV result);
typedef void (*AP_CONFIRM_HANDLER)(APIL_RV result, uint32_t cli_tsm);

/* Management requests: the confirmation of a request of application state
 * TSM_ASTATE_IOCTL (confirmation thread), and the end of the receive threads
 * (the thread that closes them). */
typedef void (*AP_IOR_CONFIRM_PROC)(uint32_t cli_tsm, APIL_RV result);
typedef void (*AP_IOR_CLOSE_PROC)(void);

/* The access filter of the management library, called on the confirmed
 * indication thread with the application's filter: 0 when it took care of
 * the request, 1 when the caller handles it. */
typedef uint32_t (*AP_IOCTL_FILTER_PROC)(uint32_t srv_tsm, TL_BUFFER* request, TSM_INFO* info,
                                         void* app_filter);

PLX_EXPORT PELORIX_STATUS RVRecode(APIL_RV rv);
PLX_EXPORT APIL_RV TermCodeRecode(uint32_t term_code);
PLX_EXPORT BOOLEAN EncodeNetworkAddress(const PELORIX_ADDRESS* in, NADDRESS* out);
PLX_EXPORT BOOLEAN DecodeNetworkAddress(const NADDRESS* in, PELORIX_ADDRESS* out);

/* Start and end of the link. */
PLX_EXPORT APIL_RV TlInit(const TL_INIT_DATA* init);
PLX_EXPORT void TlClose(void);
PLX_EXPORT void TlDisconnect(void);
PLX_EXPORT void TlIPCClose(void);
/* TRUE once the link of an initialised library is lost (the service ended or
 * the pipe failed); it stays so until TlClose. */
PLX_EXPORT BOOLEAN TlLinkLost(void);

/* Buffers and the send path. */
PLX_EXPORT BOOLEAN TlBufferAlloc(uint32_t capacity, TL_BUFFER* buf);
PLX_EXPORT void TlBufferFree(TL_BUFFER* buf);
PLX_EXPORT void TlBufferInit(TL_BUFFER* buf);
PLX_EXPORT APIL_RV TlTransmit(uint32_t tsm, uint32_t code, TL_BUFFER* buf);
PLX_EXPORT APIL_RV TlIoctlTransmit(TL_BUFFER* request, TL_BUFFER* answer);

/* Transaction tables. */
PLX_EXPORT APIL_RV TSMClientOpen(const NADDRESS* own, const NADDRESS* peer, uint8_t priority,
                                 uint8_t service_choice, const PELORIX_APDU_PROP* props,
                                 uintptr_t user_data, BOOLEAN async, uint32_t app_state,
                                 uint32_t* tsm, TSM_INFO* info);
PLX_EXPORT BOOLEAN TSMClientClose(uint32_t tsm);
PLX_EXPORT APIL_RV TSMCliUnconfOpen(const NADDRESS* own, const NADDRESS* peer, uint8_t priority,
                                    uint8_t service_choice, const PELORIX_APDU_PROP* props,
                                    uint32_t* tsm, TSM_INFO* info);
PLX_EXPORT BOOLEAN TSMCliUnconfClose(uint32_t tsm);
PLX_EXPORT BOOLEAN TlGetCliTsmInfo(uint32_t tsm, TSM_INFO* info);
PLX_EXPORT BOOLEAN TlGetSrvTsmInfo(uint32_t tsm, TSM_INFO* info);
/* The data is the transaction's until it is freed, then released with OSAFree. */
PLX_EXPORT BOOLEAN TlSetSrvTsmInfo(uint32_t tsm, void* data, uint32_t app_state);
PLX_EXPORT BOOLEAN TlSetSrvTsmAstate(uint32_t tsm, uint32_t app_state);
PLX_EXPORT BOOLEAN TlSetCliTsmAstate(uint32_t tsm, uint32_t app_state);
PLX_EXPORT BOOLEAN TlReleaseCliTsmData(uint32_t tsm, TL_BUFFER* out);
/* With a NULL descriptor the request is freed. */
PLX_EXPORT BOOLEAN TlReleaseSrvTsmData(uint32_t tsm, TL_BUFFER* out);
/* The transaction takes the buffer over; the caller's descriptor stays a view
 * of it, so that it can be sent as the answer. */
PLX_EXPORT BOOLEAN TlResetSrvTsmData(uint32_t tsm, TL_BUFFER* buf);

/* Receive threads and waits. */
PLX_EXPORT BOOLEAN ApReceiveThreadsInit(AP_UNCONF_HANDLER unconf, AP_CONF_HANDLER conf,
                                        AP_CONF_HANDLER multiple, AP_CONFIRM_HANDLER confirm);
PLX_EXPORT void ApReceiveThreadsClose(void);
PLX_EXPORT APIL_RV ApWaitForConfirm(uint32_t* tsm, int32_t ms);
PLX_EXPORT BOOLEAN ApSetIORCallbacks(AP_IOR_CONFIRM_PROC confirm, AP_IOR_CLOSE_PROC close);
PLX_EXPORT BOOLEAN ApSetIoctlAccessFilter(AP_IOCTL_FILTER_PROC filter, void* app_filter);
PLX_EXPORT uint32_t ApIoctlIndication(uint32_t srv_tsm, TL_BUFFER* request, TSM_INFO* info);

/* Settings mirrored in the service. */
PLX_EXPORT BOOLEAN TlSetAPDUProperties(const PELORIX_APDU_PROP* props);
PLX_EXPORT BOOLEAN TlGetAPDUProperties(PELORIX_APDU_PROP* props);
PLX_EXPORT uint32_t TlGetBlockMax(void);
PLX_EXPORT APIL_RV TlSetProcessID(uint32_t pid);
PLX_EXPORT APIL_RV TlResetProcessID(uint32_t pid);
PLX_EXPORT APIL_RV TlSetNewProcessID(uint32_t* pid);
PLX_EXPORT APIL_RV TlGetProcessIDList(uint32_t* values, uint32_t capacity, uint32_t* count);
PLX_EXPORT BOOLEAN TlTestProcessID(uint32_t pid);
PLX_EXPORT APIL_RV TlSetDCCValue(uint32_t value);
PLX_EXPORT APIL_RV TlGetDCCValue(uint32_t* value);
PLX_EXPORT APIL_RV TlSetDCCValueGtw(const NADDRESS* device, uint32_t value);
PLX_EXPORT APIL_RV TlGetDCCValueGtw(const NADDRESS* device, uint32_t* value);
PLX_EXPORT APIL_RV TlGetLocalAddress(NADDRESS* out);

PLX_END_C

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(TL_INIT_DATA) == 50);
static_assert(offsetof(TL_INIT_DATA, num_cli_tsm) == 9);
static_assert(offsetof(TL_INIT_DATA, window_size) == 41);
static_assert(offsetof(TL_INIT_DATA, pid_capacity) == 46);
static_assert(sizeof(TL_BUFFER) == 2 * sizeof(void*) + 8);
static_assert(offsetof(TSM_INFO, service_choice) == 25);
static_assert(offsetof(TSM_INFO, buffer) == 47);
static_assert(offsetof(TSM_INFO, user_data) == offsetof(TSM_INFO, buffer) + sizeof(TL_BUFFER));
static_assert(sizeof(TSM_INFO) == offsetof(TSM_INFO, user_data) + sizeof(uintptr_t) + 4 + 4 + 1);
#endif

#endif
