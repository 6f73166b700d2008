/*
 * Wraps one history file handle of the host. Open gets the handle through a client's id, the other
 * calls work on it, and Close or the destructor gives it back. Host results pass through Keep,
 * which stores them for GetLastResult and turns them into a bool.
 */
#include "HistoryFile.h"

CHistoryFile::~CHistoryFile() {
    Close();
}

bool CHistoryFile::Keep(uint16_t result) {
    m_lastResult = result;
    return result == BRX_OK;
}

bool CHistoryFile::Open(CHostClient& client, uint32_t mode, const BRX_HIST_QUERY* query) {
    if (m_handle != 0)
        Close();
    uint32_t handle = 0;
    bool ok = Keep(BrxYfqOpenEx(client.GetClientId(), 0, mode, 0, query, &handle));
    // Taken over only on success, so after a failed open Close has nothing to release.
    if (ok)
        m_handle = handle;
    return ok;
}

bool CHistoryFile::Reopen(uint32_t value) {
    return Keep(BrxYfqReopenEx(m_handle, value));
}

bool CHistoryFile::Close() {
    if (m_handle != 0) {
        Keep(BrxYfqClose(m_handle));
        m_handle = 0;
    }
    return m_lastResult == BRX_OK;
}

bool CHistoryFile::GetNumOfRecs(uint32_t* count) {
    return Keep(BrxYfqGetNumOfRecs(m_handle, count));
}

bool CHistoryFile::GetRecLength(uint32_t* length) {
    return Keep(BrxYfqGetRecLengthEx(m_handle, length));
}

bool CHistoryFile::Flush() {
    return Keep(BrxYfqFlush(m_handle));
}

bool CHistoryFile::Write(uint32_t count, const BRX_HIST_REC* records) {
    uint32_t written = 0xFFFFFFFFu;
    return Keep(BrxYfqWriteEx(m_handle, 0, count, records, &written));
}

bool CHistoryFile::Read(uint32_t* count, BRX_HIST_REC* records) {
    return Keep(BrxYfqReadEx(m_handle, count, records));
}
