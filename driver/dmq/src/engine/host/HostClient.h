// One named connection of the driver management to the host runtime, with a
// thread that takes the host's messages and hands each to a virtual handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "brx_host.h"

class CHostClient {
public:
    explicit CHostClient(const char* name);
    // Stops the dispatch thread and disconnects. A derived class whose
    // handlers the thread may still call stops the thread in its own
    // destructor, before its part of the object is gone.
    virtual ~CHostClient();
    CHostClient(const CHostClient&) = delete;
    CHostClient& operator=(const CHostClient&) = delete;

    // Handlers of the host's message codes, called on the dispatch thread;
    // code 0 is the host's shutdown, after which the dispatch loop ends.
    virtual void OnMsg0(const BRX_MSG&) {}
    virtual void OnMsg1(const BRX_MSG&) {}
    virtual void OnMsg2(const BRX_MSG&) {}
    virtual void OnMsg3(const BRX_MSG&) {}
    virtual void OnMsg7(const BRX_MSG&) {}
    virtual void OnMsg8(const BRX_MSG&) {}
    virtual void OnMsg9(const BRX_MSG&) {}
    virtual void OnMsg10(const BRX_MSG&) {}
    virtual void OnMsg11(const BRX_MSG&) {}
    virtual void OnMsg13(const BRX_MSG&) {}
    virtual void OnMsg14(const BRX_MSG&) {}
    virtual void OnMsg15(const BRX_MSG&) {}
    virtual void OnMsg16(const BRX_MSG&) {}
    virtual void OnMsg17(const BRX_MSG&) {}
    virtual void OnMsg121(const BRX_MSG&) {}
    virtual void OnMsg122(const BRX_MSG&) {}
    virtual void OnMsg123(const BRX_MSG&) {}
    virtual void OnMsg124(const BRX_MSG&) {}
    // The dispatch loop; returns the thread's exit code 0.
    virtual int Run();

    bool Connect();
    bool Disconnect();
    void GetLocalStationCfg(BRX_STATION_CFG* cfg);
    bool StartThread();
    // Ends the dispatch thread and joins it: it never returns while the thread
    // runs. False when the thread took longer than timeoutMs to end.
    bool StopThread(uint32_t timeoutMs);
    bool IsAlive() const { return !m_stop; }

    uint8_t GetClientId() const { return m_id; }
    uint16_t GetLastResult() const { return m_lastResult; }

    bool ClearMsgQueue();
    bool GetMsgQueueCount(uint32_t* count);
    bool GetMsg(BRX_MSG* msg);
    bool WaitMsg(BRX_MSG* msg, uint32_t timeoutMs);
    bool PostMsg(uint8_t to, const BRX_MSG* msg);
    bool SendMsg(uint8_t to, const BRX_MSG* msg, uint32_t timeoutMs);
    bool RqGateMsg(uint32_t count, const uint32_t* tagIds, uint32_t mode);
    bool GetGateCount(uint32_t* idCount, uint32_t* liveCount, uint32_t r1, uint32_t r2);
    // The whole name goes to the host, however long ("station:tag" included).
    bool GetGateId(const char* name, uint32_t* tagId);
    bool GetGateName(uint32_t tagId, char* name);
    bool GetGateFormat(uint32_t tagId, uint32_t* format);
    bool GetGateFlags(uint32_t tagId, uint32_t* flags);
    bool GetGateLimits(uint32_t tagId, double* low, double* high);
    bool GetTagByPrefix(const char* prefix, uint32_t first, uint32_t max, uint32_t* tagIds,
                        uint32_t* got, uint32_t reserved);
    bool GetTagByPrefixCount(const char* prefix, uint32_t* count, uint32_t r1, uint32_t r2);
    bool GetTagDef(uint32_t tagId, BRX_TAG_DEF* def);
    bool AddTagDef(const BRX_TAG_DEF* def);
    bool ChangeTagDef(uint32_t tagId, const BRX_TAG_DEF* def);
    bool FindTagDef(uint32_t first, const BRX_TAG_DEF* def, uint32_t mode, uint32_t* tagId);
    bool DeleteTagDef(uint32_t tagId);
    bool GetGateVal(uint32_t selector, uint32_t tagId, double* value, uint32_t r1, uint32_t r2);
    bool GetGateStr(uint32_t selector, uint32_t tagId, char* text, uint32_t size,
                    uint32_t reserved);
    bool PutGateVal(uint32_t tagId, uint32_t mode, double value, uint32_t r1, uint32_t r2);
    bool PutGateStr(uint32_t tagId, uint32_t mode, const char* text, uint32_t reserved);

private:
    bool Keep(uint16_t result, bool messageIsSuccess = false);
    void Dispatch(const BRX_MSG& msg);

    std::string m_name;
    uint8_t m_id = 0;
    std::atomic<uint16_t> m_lastResult{0};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    BRX_MSG m_msg{};
};
