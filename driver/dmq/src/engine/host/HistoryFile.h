// One open history file of the host, through a host client's connection.
#pragma once

#include <cstdint>

#include "HostClient.h"
#include "brx_host.h"

class CHistoryFile {
public:
    CHistoryFile() = default;
    virtual ~CHistoryFile();
    CHistoryFile(const CHistoryFile&) = delete;
    CHistoryFile& operator=(const CHistoryFile&) = delete;

    // Mode BRX_HIST_WRITE (no query) or BRX_HIST_READ with the query; an open
    // file is closed first.
    bool Open(CHostClient& client, uint32_t mode, const BRX_HIST_QUERY* query);
    bool Reopen(uint32_t value);
    bool Close();
    bool GetNumOfRecs(uint32_t* count);
    bool GetRecLength(uint32_t* length);
    bool Flush();
    bool Write(uint32_t count, const BRX_HIST_REC* records);
    // count: on entry the records the buffer holds, on return those read.
    bool Read(uint32_t* count, BRX_HIST_REC* records);

    uint16_t GetLastResult() const { return m_lastResult; }

private:
    bool Keep(uint16_t result);

    uint32_t m_handle = 0;
    uint16_t m_lastResult = 0;
};
