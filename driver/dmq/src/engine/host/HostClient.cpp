/*
 * Holds one client id of the host runtime and wraps the host's calls around it. Connect obtains
 * the id that the other calls pass on, and Disconnect gives it back. StartThread runs a loop that
 * waits for messages and hands each to the virtual handler of its code, until StopThread or the
 * host's shutdown message sets the shared stop flag. The wrappers record their result through
 * Keep, while the loop itself leaves the last result alone.
 */
#include "HostClient.h"

#include <chrono>

namespace {

// Longest wait of one turn of the dispatch loop, so a stop is seen soon.
constexpr uint32_t kWaitMs = 1000;
// Pause after a failed wait (no connection), so the loop does not spin.
constexpr auto kRetryPause = std::chrono::milliseconds(100);
// Codes at or above this have no handler.
constexpr uint16_t kCodeLimit = 125;

} // namespace

// A null name becomes an empty one, because a std::string must not be built from null.
CHostClient::CHostClient(const char* name) : m_name(name != nullptr ? name : "") {}

CHostClient::~CHostClient() {
    // The thread must end first, since its waits use the client id that Disconnect gives up.
    StopThread(10000);
    Disconnect();
}

// The message calls report a delivered message with a code other than BRX_OK. They pass
// messageIsSuccess so that this counts as success; for the other calls it does not.
bool CHostClient::Keep(uint16_t result, bool messageIsSuccess) {
    m_lastResult = result;
    return result == BRX_OK || (messageIsSuccess && result == BRX_MSG_DELIVERED);
}

bool CHostClient::Connect() {
    // Id 0 stands for no connection. A repeated call keeps the existing id and leaves the last
    // result unchanged.
    if (m_id != 0)
        return true;
    uint8_t id = 0;
    bool ok = Keep(BrxMkClient(m_name.c_str(), 1, 0, &id));
    if (ok)
        m_id = id;
    return ok;
}

bool CHostClient::Disconnect() {
    if (m_id == 0)
        return true;
    uint16_t result = BrxRmClient(m_id);
    // The id is dropped even when the removal fails, so a later Connect asks for a new one.
    m_id = 0;
    return Keep(result);
}

void CHostClient::GetLocalStationCfg(BRX_STATION_CFG* cfg) {
    BrxGetLocalStationCfg(m_id, cfg, 0, 0, 0, 0, 0);
}

// A thread that ended on the host's shutdown stays joinable until StopThread joins it, so
// StopThread has to come before another start.
bool CHostClient::StartThread() {
    if (m_thread.joinable())
        return true;
    // Reset before the thread exists; otherwise the new loop could see the old stop and end at
    // once.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// The timeout is only measured, it does not cut the join short. The loop sees the flag after its
// current wait or handler: with 800 ms of a wait left and a timeout of 500, this returns false
// although the thread has ended. It must not be called from a handler, as a thread cannot join
// itself.
bool CHostClient::StopThread(uint32_t timeoutMs) {
    if (!m_thread.joinable())
        return true;
    auto begin = std::chrono::steady_clock::now();
    m_stop = true;
    m_thread.join();
    return std::chrono::steady_clock::now() - begin <= std::chrono::milliseconds(timeoutMs);
}

// Only a record the host delivered (0x8000) is dispatched; the record is
// fresh for every wait, so nothing stale reaches a handler.
int CHostClient::Run() {
    while (!m_stop) {
        BRX_MSG msg{};
        uint16_t result = BrxWaitMsg(m_id, &msg, kWaitMs);
        if (result == BRX_MSG_DELIVERED) {
            m_msg = msg;
            Dispatch(msg);
        } else if (result != BRX_TIMEOUT) {
            // A timeout goes straight to the next wait, which has already taken its time. Other
            // failures may return at once, so the pause holds them to about ten tries a second.
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    return 0;
}

// The table holds pointers to virtual members, so a call through it reaches the derived class's
// override. A new code needs a row here and, from 125 up, a higher kCodeLimit.
void CHostClient::Dispatch(const BRX_MSG& msg) {
    using Handler = void (CHostClient::*)(const BRX_MSG&);
    static const struct {
        uint16_t code;
        Handler handler;
    } kHandlers[] = {{0, &CHostClient::OnMsg0},     {1, &CHostClient::OnMsg1},
                     {2, &CHostClient::OnMsg2},     {3, &CHostClient::OnMsg3},
                     {7, &CHostClient::OnMsg7},     {8, &CHostClient::OnMsg8},
                     {9, &CHostClient::OnMsg9},     {10, &CHostClient::OnMsg10},
                     {11, &CHostClient::OnMsg11},   {13, &CHostClient::OnMsg13},
                     {14, &CHostClient::OnMsg14},   {15, &CHostClient::OnMsg15},
                     {16, &CHostClient::OnMsg16},   {17, &CHostClient::OnMsg17},
                     {121, &CHostClient::OnMsg121}, {122, &CHostClient::OnMsg122},
                     {123, &CHostClient::OnMsg123}, {124, &CHostClient::OnMsg124}};
    if (msg.code >= kCodeLimit)
        return;
    // Codes below the limit without a row, such as 12, match nothing and are dropped.
    for (const auto& h : kHandlers) {
        if (h.code == msg.code) {
            (this->*h.handler)(msg);
            break;
        }
    }
    // Checked after the handler has run, so OnMsg0 still finds IsAlive true.
    if (msg.code == BRX_MSG_SHUTDOWN)
        m_stop = true;
}

bool CHostClient::ClearMsgQueue() {
    return Keep(BrxClearMsgQueue(m_id));
}

bool CHostClient::GetMsgQueueCount(uint32_t* count) {
    return Keep(BrxGetMsgQueueCount(m_id, count));
}

// A return of true covers both BRX_OK and a delivered message; GetLastResult tells them apart.
bool CHostClient::GetMsg(BRX_MSG* msg) {
    return Keep(BrxGetMsg(m_id, msg), true);
}

bool CHostClient::WaitMsg(BRX_MSG* msg, uint32_t timeoutMs) {
    return Keep(BrxWaitMsg(m_id, msg, timeoutMs), true);
}

bool CHostClient::PostMsg(uint8_t to, const BRX_MSG* msg) {
    return Keep(BrxPostMsg(m_id, to, msg), true);
}

bool CHostClient::SendMsg(uint8_t to, const BRX_MSG* msg, uint32_t timeoutMs) {
    return Keep(BrxSendMsg(m_id, to, msg, timeoutMs), true);
}

// This call and those below hand their arguments to the host unchanged, and only BRX_OK counts as
// success.
bool CHostClient::RqGateMsg(uint32_t count, const uint32_t* tagIds, uint32_t mode) {
    return Keep(BrxRqGateMsg(m_id, count, tagIds, mode));
}

bool CHostClient::GetGateCount(uint32_t* idCount, uint32_t* liveCount, uint32_t r1, uint32_t r2) {
    return Keep(BrxGetGateCount(m_id, idCount, liveCount, r1, r2));
}

bool CHostClient::GetGateId(const char* name, uint32_t* tagId) {
    return Keep(BrxGetGateId(m_id, name, tagId));
}

// No size goes with name, so the caller's buffer must hold the longest name the host can return.
bool CHostClient::GetGateName(uint32_t tagId, char* name) {
    return Keep(BrxGetGateName(m_id, tagId, name));
}

bool CHostClient::GetGateFormat(uint32_t tagId, uint32_t* format) {
    return Keep(BrxGetGateFormat(m_id, tagId, format));
}

bool CHostClient::GetGateFlags(uint32_t tagId, uint32_t* flags) {
    return Keep(BrxGetGateFlags(m_id, tagId, flags));
}

bool CHostClient::GetGateLimits(uint32_t tagId, double* low, double* high) {
    return Keep(BrxGetGateLimits(m_id, tagId, low, high));
}

bool CHostClient::GetTagByPrefix(const char* prefix, uint32_t first, uint32_t max, uint32_t* tagIds,
                                 uint32_t* got, uint32_t reserved) {
    return Keep(BrxGetTagByPrefix(m_id, prefix, first, max, tagIds, got, reserved));
}

bool CHostClient::GetTagByPrefixCount(const char* prefix, uint32_t* count, uint32_t r1,
                                      uint32_t r2) {
    return Keep(BrxGetTagByPrefixCount(m_id, prefix, count, r1, r2));
}

bool CHostClient::GetTagDef(uint32_t tagId, BRX_TAG_DEF* def) {
    return Keep(BrxGetTagDef(m_id, tagId, def));
}

bool CHostClient::AddTagDef(const BRX_TAG_DEF* def) {
    return Keep(BrxAddTagDef(m_id, def));
}

bool CHostClient::ChangeTagDef(uint32_t tagId, const BRX_TAG_DEF* def) {
    return Keep(BrxChangeTagDef(m_id, tagId, def));
}

bool CHostClient::FindTagDef(uint32_t first, const BRX_TAG_DEF* def, uint32_t mode,
                             uint32_t* tagId) {
    return Keep(BrxFindTagDef(m_id, first, def, mode, tagId));
}

bool CHostClient::DeleteTagDef(uint32_t tagId) {
    return Keep(BrxDeleteTagDef(m_id, tagId));
}

bool CHostClient::GetGateVal(uint32_t selector, uint32_t tagId, double* value, uint32_t r1,
                             uint32_t r2) {
    return Keep(BrxGetGateVal(m_id, selector, tagId, value, r1, r2));
}

// Unlike GetGateName, this passes the buffer's size along, so size must match what text really
// holds.
bool CHostClient::GetGateStr(uint32_t selector, uint32_t tagId, char* text, uint32_t size,
                             uint32_t reserved) {
    return Keep(BrxGetGateStr(m_id, selector, tagId, text, size, reserved));
}

bool CHostClient::PutGateVal(uint32_t tagId, uint32_t mode, double value, uint32_t r1,
                             uint32_t r2) {
    return Keep(BrxPutGateVal(m_id, tagId, mode, value, r1, r2));
}

bool CHostClient::PutGateStr(uint32_t tagId, uint32_t mode, const char* text, uint32_t reserved) {
    return Keep(BrxPutGateStr(m_id, tagId, mode, text, reserved));
}
