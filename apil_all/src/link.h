// The state of the link to the service: one object per process while the link
// is up. Every thread of the link holds a reference to it, and so does every
// call in progress, so a thread that outlives the close still finds everything
// it uses; the object is released when the last of them lets go.
#pragma once

#include <atomic>
#include <memory>

#include "osa.h"
#include "plxcommon.h"
#include "util_containers.h"

namespace apil {

// The smallest maximum APDU length a device may announce.
constexpr uint32_t kMinApdu = 50;

// Client transaction states.
enum : uint32_t {
    CLI_FREE = 0,
    CLI_OPEN = 1,
    CLI_SENT = 2,      // request written, its ReqACK awaited
    CLI_AWAITING = 3,  // awaiting the confirmation
    CLI_CONFIRMED = 4, // confirmed, not yet taken
    CLI_ABORT_SENT = 5,
    CLI_CONFIRMED_ABORTING = 6, // confirmed while the abort is pending
    CLI_CONFIRMED_ABORTED = 7,  // confirmed, the abort is settled
    CLI_TAKEN_ABORTING = 8,     // confirmation taken, abort pending
    CLI_CLOSE_ABORTING = 9,     // closed while the abort is pending
    CLI_UNCONF_OPEN = 10,
    CLI_UNCONF_SENT = 11,
};

// Server transaction states.
enum : uint32_t {
    SRV_FREE = 0,
    SRV_QUEUED = 1,
    SRV_QUEUED_ABORTED = 2, // the peer aborted it before a receive thread took it
    SRV_HANDLING = 3,
    SRV_ANSWER_SENT = 4,
    SRV_RELEASE_SENT = 5,
    SRV_UNCONF_QUEUED = 6,
    SRV_UNCONF_HANDLING = 7,
    SRV_UNCONF_RELEASE_SENT = 8,
};

// What a caller waits on: its own transaction's confirmation (kind 0), or the
// queue of one receive thread.
enum WaitKind : int {
    WAIT_OWN = 0,
    WAIT_CONFIRM = 1,   // confirmations of asynchronous requests
    WAIT_CONF_IND = 2,  // confirmed indications
    WAIT_MULTI_IND = 3, // ReadPropertyMultiple and WritePropertyMultiple
    WAIT_UNCONF_IND = 4,
};
constexpr int kQueues = 4; // kinds 1 to 4, at index kind - 1

struct ClientTsm {
    UTIL_PRTY_ITEM item; // free pool while free, confirmation queue once confirmed
    char tag[4];
    uint32_t index;
    uint32_t id;
    uint8_t priority;
    uint8_t service_choice;
    NADDRESS own;
    NADDRESS peer;
    uint32_t max_apdu;
    uint8_t segmented_accepted;
    uint32_t segmentation;
    uint32_t max_segs;
    uint32_t max_segs_send;
    uint8_t window_size;
    uint32_t seg_timeout;
    uint32_t apdu_timeout;
    uint32_t retries;
    uint32_t app_state;
    uintptr_t user_data;
    bool async;
    uint32_t state;
    TL_BUFFER answer;
    uint32_t term_code;
    OSA_HANDLE sem; // released once per confirmation
};

struct ServerTsm {
    UTIL_PRTY_ITEM item; // receive queue while queued
    char tag[4];
    uint32_t index;
    uint32_t id; // the service's
    uint8_t priority;
    uint8_t service_choice;
    NADDRESS own;
    NADDRESS peer;
    uint32_t max_response;
    uint8_t segmented_accepted;
    uint32_t max_segs; // the requester's
    uint32_t segmentation;
    uint32_t max_segs_send;
    uint32_t app_state;
    uintptr_t app_data; // freed with OSAFree with the record
    uint32_t state;
    TL_BUFFER request;
};

// Defaults of new transactions. Setters change them under the properties
// lock; the read thread reads single values without it.
struct ApduDefaults {
    std::atomic<uint32_t> max_apdu{0};
    std::atomic<uint32_t> segmentation{0};
    std::atomic<uint32_t> max_segs{0};
    std::atomic<uint32_t> window_size{0};
    std::atomic<uint32_t> seg_timeout{0};
    std::atomic<uint32_t> apdu_timeout{0};
    std::atomic<uint32_t> retries{0};
    std::atomic<uint32_t> max_segs_send{0};
};

// A transaction's APDU values.
struct ApduValues {
    uint32_t max_apdu, segmentation, max_segs, window_size, seg_timeout, apdu_timeout, retries,
        max_segs_send;
};

// The receive threads, their handlers and the management hooks.
struct ReceiveSide {
    OSA_HANDLE threads[kQueues] = {OSA_INVALID_HANDLE, OSA_INVALID_HANDLE, OSA_INVALID_HANDLE,
                                   OSA_INVALID_HANDLE};
    AP_UNCONF_HANDLER unconf = nullptr;
    AP_CONF_HANDLER conf = nullptr;
    AP_CONF_HANDLER multiple = nullptr;
    AP_CONFIRM_HANDLER confirm = nullptr;
    std::atomic<bool> running{false};
    // Guarded by the filter lock.
    OSA_PRIVATE_MUTEX filter_lock = OSA_INVALID_HANDLE;
    AP_IOR_CONFIRM_PROC ior_confirm = nullptr;
    AP_IOR_CLOSE_PROC ior_close = nullptr;
    AP_IOCTL_FILTER_PROC filter = nullptr;
    void* app_filter = nullptr;
};

// The outstanding request's code while a sender waits for its ReqACK.
constexpr uint32_t kNothingAwaited = 0;
constexpr uint32_t kDisconnectAwaited = 0xFFFFFFFF;

struct Link : std::enable_shared_from_this<Link> {
    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link();

    std::atomic<bool> initialised{false};
    // From the registration.
    uint32_t user_id = 0;
    NADDRESS own_addr{};
    uint32_t port_max_apdu = 0;

    OSA_PRIVATE_MUTEX props_lock = OSA_INVALID_HANDLE; // defaults and process identifiers
    ApduDefaults defaults;
    uint32_t* pids = nullptr;
    uint32_t pid_count = 0;
    uint32_t pid_capacity = 0;

    // The connection. A sender holds the link lock from writing its request
    // until it takes the ReqACK the read thread hands over.
    OSA_CLI_PIPE* pipe = nullptr;
    void* read_ahead = nullptr; // read thread only
    OSA_PRIVATE_MUTEX link_lock = OSA_INVALID_HANDLE;
    OSA_HANDLE reqack_sem = nullptr;
    std::atomic<void*> handover{nullptr};
    std::atomic<uint32_t> awaiting{kNothingAwaited};
    std::atomic<bool> closing{false};
    std::atomic<bool> lost{false};
    OSA_HANDLE read_thread = OSA_INVALID_HANDLE;

    // Transaction tables, each under its own lock; the confirmation queue
    // belongs to the client table, the indication queues to the server table.
    ClientTsm* cli = nullptr;
    uint32_t num_cli = 0;
    UTIL_POOL* cli_pool = nullptr;
    OSA_PRIVATE_MUTEX cli_lock = OSA_INVALID_HANDLE;
    ServerTsm* srv = nullptr;
    uint32_t num_srv = 0;
    OSA_PRIVATE_MUTEX srv_lock = OSA_INVALID_HANDLE;
    OSA_HANDLE queue_sem[kQueues] = {};
    UTIL_PRTY_QUEUE* queue[kQueues] = {};

    ReceiveSide rx;
};

// Holds a private mutex for the scope.
class Locked {
public:
    explicit Locked(OSA_PRIVATE_MUTEX m) : m_(m) { OSAWaitForPrivateMutex(m_); }
    ~Locked() { OSAReleasePrivateMutex(m_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    OSA_PRIVATE_MUTEX m_;
};

// The link a call works on: on a thread of the link its own link, elsewhere
// the process's; null when there is none.
std::shared_ptr<Link> current_link();
// The same, only while the link is initialised.
std::shared_ptr<Link> live_link();
void install_link(std::shared_ptr<Link> link);
// Forgets the process's link when it is this one; returns it.
std::shared_ptr<Link> remove_link(const Link* link);

// Threads of the link. Roles name them in the log and tell a thread whether
// it is the one being waited for.
enum ThreadRole : int {
    ROLE_READ = 0,
    ROLE_CONFIRM = 1,
    ROLE_CONF = 2,
    ROLE_MULTI = 3,
    ROLE_UNCONF = 4
};
OSA_HANDLE start_link_thread(const std::shared_ptr<Link>& link, ThreadRole role,
                             void (*body)(Link&));
// True on the given thread of the given link.
bool running_as(const Link& link, ThreadRole role);
// Waits up to ms for the thread; a thread that ended is released, one still
// running is left to end on its own. The handle is cleared; the result is the
// wait's.
uint32_t end_thread(OSA_HANDLE& thread, int32_t ms);
// Leaves the thread to end on its own.
void retire_thread(OSA_HANDLE& thread);
// Releases the handles of left threads that have ended since.
void reap_threads();

} // namespace apil
