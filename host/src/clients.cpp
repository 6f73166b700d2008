// Clients of the host and their message queues.
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <unistd.h>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Gives each client a slot whose index is its id, with its own queue, tag subscriptions and alert
// filter, all guarded by g_clientsMutex. Tag values, alerts, shutdown and messages between clients
// enter a queue through push and leave through take or BrxClearMsgQueue. Each of these steps
// signals the client's condition variable, on which both receivers in BrxWaitMsg and senders in
// BrxSendMsg sleep. Functions that already hold the mutex call find; client_exists locks it itself
// and must be called without it.
struct AlertFilter {
    bool on = false;
    uint32_t severityFrom = 0, severityTo = 0, zoneFrom = 0, zoneTo = 0;
};

// posted minus taken equals the queue's length, and BrxSendMsg relies on that to tell when its own
// message is gone. removed tells threads still waiting that the slot was given up.
struct Client {
    std::string name;
    std::deque<BRX_MSG> queue;
    uint64_t posted = 0; // messages ever queued
    uint64_t taken = 0;  // messages ever taken out
    std::set<uint32_t> tags;
    AlertFilter alerts;
    bool removed = false;
    std::condition_variable changed;
};

constexpr uint8_t kFirstId = 1;
constexpr uint8_t kLastId = 254;

std::mutex g_clientsMutex;
std::array<std::shared_ptr<Client>, 256> g_clients;
bool g_foreign_pid = false;
std::string g_user;
std::string g_station;

// The caller must hold g_clientsMutex. Ids 0 and 255 give null. The returned shared_ptr keeps the
// client and its condition variable alive for a waiting thread even after BrxRmClient has emptied
// the slot.
std::shared_ptr<Client> find(uint8_t id) {
    return id >= kFirstId && id <= kLastId ? g_clients[id] : nullptr;
}

void push(Client& c, const BRX_MSG& msg) {
    c.queue.push_back(msg);
    ++c.posted;
    // Senders and receivers share this variable, so all are woken; waking a single thread could
    // pick a sender and leave the receiver asleep.
    c.changed.notify_all();
}

BRX_MSG make_msg(uint16_t code, uint32_t id, uint8_t flags, double value) {
    BRX_MSG m{};
    m.code = code;
    m.id = id;
    m.flags = flags;
    m.value = value;
    return m;
}

// Takes the oldest message; the caller holds g_clientsMutex and saw a non-empty queue.
uint16_t take(Client& c, BRX_MSG* msg) {
    *msg = c.queue.front();
    c.queue.pop_front();
    ++c.taken;
    c.changed.notify_all();
    return BRX_MSG_DELIVERED;
}

} // namespace

namespace brxsim {

bool client_exists(uint8_t id) {
    std::lock_guard lock(g_clientsMutex);
    return find(id) != nullptr;
}

std::string station_name() {
    std::lock_guard lock(g_clientsMutex);
    return g_station;
}

void deliver_tag_value(uint32_t tagId, double value) {
    std::lock_guard lock(g_clientsMutex);
    for (auto& c : g_clients)
        if (c && c->tags.count(tagId) != 0)
            push(*c, make_msg(BRX_MSG_TAG_VALUE, tagId, 0, value));
}

void deliver_alert(uint16_t code, uint32_t alertId, uint8_t flags, uint16_t severity,
                   uint16_t zone) {
    std::lock_guard lock(g_clientsMutex);
    for (auto& c : g_clients) {
        if (!c || !c->alerts.on)
            continue;
        const AlertFilter& f = c->alerts;
        // Both ranges include their ends: with severities 10 to 20, a 20 passes and a 21 does not.
        // A range whose start lies above its end lets nothing through.
        if (severity < f.severityFrom || severity > f.severityTo || zone < f.zoneFrom ||
            zone > f.zoneTo)
            continue;
        push(*c, make_msg(code, alertId, flags, 0.0));
    }
}

} // namespace brxsim

extern "C" {

// Hands out the lowest free id, so a removed client's number is soon used again. The new Client
// object starts with an empty queue and no subscriptions. Once ids 1 to 254 are taken the answer
// is BRX_ERR_FULL.
uint16_t BrxMkClient(const char* name, uint32_t, uint32_t, uint8_t* id) {
    if (name == nullptr || id == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    for (unsigned i = kFirstId; i <= kLastId; ++i) {
        if (g_clients[i])
            continue;
        g_clients[i] = std::make_shared<Client>();
        g_clients[i]->name = name;
        *id = static_cast<uint8_t>(i);
        return BRX_OK;
    }
    return BRX_ERR_FULL;
}

uint16_t BrxRmClient(uint8_t id) {
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    // Set before the slot is emptied, so that woken threads, which hold their own shared_ptr, see
    // why they were woken.
    c->removed = true;
    c->changed.notify_all();
    g_clients[id].reset();
    return BRX_OK;
}

uint16_t BrxGetClientPID(uint8_t id, uint32_t, uint32_t* pid, uint32_t* threadId) {
    if (pid == nullptr)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    std::lock_guard lock(g_clientsMutex);
    // The parent is never this process, so a "foreign" id is always one of another process.
    *pid = static_cast<uint32_t>(g_foreign_pid ? getppid() : getpid());
    if (threadId != nullptr)
        *threadId = 0;
    return BRX_OK;
}

uint16_t BrxGetUserName(uint8_t id, char* name, uint32_t size) {
    std::lock_guard lock(g_clientsMutex);
    // Uses find because the mutex is already held; client_exists would lock it a second time.
    if (!find(id))
        return BRX_ERR_CLIENT;
    if (g_user.empty())
        return BRX_ERR_NOT_FOUND;
    return brxsim::copy_out(g_user, name, size) ? BRX_OK : BRX_ERR_SPACE;
}

uint16_t BrxGetApplicationName(uint8_t id, char* name, uint32_t size) {
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    return brxsim::copy_out("Brelix", name, size) ? BRX_OK : BRX_ERR_SPACE;
}

uint16_t BrxGetLocalStationCfg(uint8_t id, BRX_STATION_CFG* cfg, uint32_t, uint32_t, uint32_t,
                               uint32_t, uint32_t) {
    if (cfg == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    if (!find(id))
        return BRX_ERR_CLIENT;
    *cfg = BRX_STATION_CFG{};
    // Copies at most one character less than the field holds; the zeroed structure supplies the
    // terminator that string::copy leaves out.
    g_station.copy(cfg->stationName, sizeof cfg->stationName - 1);
    return BRX_OK;
}

uint16_t BrxWaitMsg(uint8_t id, BRX_MSG* msg, uint32_t timeoutMs) {
    if (msg == nullptr)
        return BRX_ERR_PARAM;
    std::unique_lock lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    // The deadline is fixed once, so wake-ups without a message do not lengthen the wait. A
    // timeout of 0 still returns a message that is already queued, because the condition is tested
    // before sleeping.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!c->changed.wait_until(lock, deadline, [&] { return c->removed || !c->queue.empty(); }))
        return BRX_TIMEOUT;
    // Removal comes first: messages still queued for a removed client are not handed out.
    if (c->removed)
        return BRX_ERR_CLIENT;
    return take(*c, msg);
}

// The variant that does not wait; an empty queue is reported as BRX_TIMEOUT.
uint16_t BrxGetMsg(uint8_t id, BRX_MSG* msg) {
    if (msg == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    return c->queue.empty() ? BRX_TIMEOUT : take(*c, msg);
}

uint16_t BrxPostMsg(uint8_t id, uint8_t to, const BRX_MSG* msg) {
    if (msg == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    auto target = find(to);
    if (!find(id) || !target)
        return BRX_ERR_CLIENT;
    push(*target, *msg);
    return BRX_OK;
}

// Queues the message and waits until the receiver has taken it out.
uint16_t BrxSendMsg(uint8_t id, uint8_t to, const BRX_MSG* msg, uint32_t timeoutMs) {
    if (msg == nullptr)
        return BRX_ERR_PARAM;
    std::unique_lock lock(g_clientsMutex);
    auto target = find(to);
    if (!find(id) || !target)
        return BRX_ERR_CLIENT;
    push(*target, *msg);
    // The running number of this message. With posted 4 and taken 3, the push makes it 5, and as
    // the queue is first in, first out, the message is gone once taken reaches 5.
    uint64_t mine = target->posted;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool taken = target->changed.wait_until(
        lock, deadline, [&] { return target->removed || target->taken >= mine; });
    // On a timeout the message stays queued and can still be received later. A receiver removed
    // during the wait also gives BRX_TIMEOUT.
    return taken && !target->removed ? BRX_MSG_DELIVERED : BRX_TIMEOUT;
}

uint16_t BrxClearMsgQueue(uint8_t id) {
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    // Dropped messages count as taken. With posted 7 and taken 4, the three queued ones bring
    // taken to 7, which releases senders waiting for them.
    c->taken += c->queue.size();
    c->queue.clear();
    c->changed.notify_all();
    return BRX_OK;
}

uint16_t BrxGetMsgQueueCount(uint8_t id, uint32_t* count) {
    if (count == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    *count = static_cast<uint32_t>(c->queue.size());
    return BRX_OK;
}

// Mode 1 subscribes and mode 2 unsubscribes. Tags are a set, so asking twice still gives one
// message per value, and messages already queued stay after unsubscribing.
uint16_t BrxRqGateMsg(uint8_t id, uint32_t count, const uint32_t* tagIds, uint32_t mode) {
    if ((count != 0 && tagIds == nullptr) || (mode != 1 && mode != 2))
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    for (uint32_t i = 0; i < count; ++i) {
        if (mode == 1)
            c->tags.insert(tagIds[i]);
        else
            c->tags.erase(tagIds[i]);
    }
    return BRX_OK;
}

uint16_t BrxRqAlertMsg(uint8_t id, uint32_t mode, uint32_t, uint32_t severityFrom,
                       uint32_t severityTo, int32_t, uint32_t zoneFrom, uint32_t zoneTo, uint32_t,
                       uint32_t) {
    if (mode != 1 && mode != 2)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_clientsMutex);
    auto c = find(id);
    if (!c)
        return BRX_ERR_CLIENT;
    // Replaces the whole filter, so a client has one severity and zone range at a time; mode 2
    // switches delivery off.
    c->alerts = AlertFilter{mode == 1, severityFrom, severityTo, zoneFrom, zoneTo};
    return BRX_OK;
}

void BrxSimSetForeignPid(int32_t on) {
    std::lock_guard lock(g_clientsMutex);
    g_foreign_pid = on != 0;
}

void BrxSimSetUser(const char* name) {
    std::lock_guard lock(g_clientsMutex);
    g_user = name != nullptr ? name : "";
}

void BrxSimSetStation(const char* name) {
    std::lock_guard lock(g_clientsMutex);
    g_station = name != nullptr ? name : "";
}

// Reaches every client whatever it subscribed to. The message queues behind earlier ones, and the
// clients stay registered.
void BrxSimShutdown(void) {
    std::lock_guard lock(g_clientsMutex);
    for (auto& c : g_clients)
        if (c)
            push(*c, make_msg(BRX_MSG_SHUTDOWN, 0, 0, 0.0));
}

} // extern "C"
