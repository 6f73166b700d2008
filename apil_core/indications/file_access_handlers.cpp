// AtomicReadFile and AtomicWriteFile for local devices: the library keeps
// no file contents, so the requests are the application's hook's; without
// one the file object is looked up and the service refused.
#include <vector>

#include "handler_steps.h"
#include "request_fields.h"
#include "server_handlers.h"

namespace {

// The file object, then opening [0] (stream) or [1] (records) and the
// signed start position or record.
bool read_file_head(IO_READER& r, PELORIX_OBJECT_ID* file, DWORD* access, int32_t* start) {
    static constexpr apil::Field kFile[] = {apil::application(PELORIX_DT_OBJECT_ID, 0)};
    if (ApilTakeFields(r, kFile, file, sizeof *file) != APIL_RV_OK)
        return false;
    if (ApilReadOpening(r, PELORIX_ACCESS_STREAM))
        *access = PELORIX_ACCESS_STREAM;
    else if (ApilReadOpening(r, PELORIX_ACCESS_RECORD))
        *access = PELORIX_ACCESS_RECORD;
    else
        return false;
    *start = 0;
    return IoGetAnyInteger(&r, sizeof *start, start, IO_TAG_SIGNED, TRUE) != FALSE;
}

bool read_count(IO_READER& r, uint32_t* count) {
    *count = 0;
    return IoGetAnyInteger(&r, sizeof *count, count, IO_TAG_UNSIGNED, FALSE) != FALSE;
}

bool read_end(IO_READER& r, DWORD access) {
    return ApilReadClosing(r, access) && r.avail == 0;
}

// The written octets in storage of their own: the octet strings first
// (one for a stream), their data behind them.
struct WriteData {
    std::vector<std::pair<const uint8_t*, uint32_t>> strings;
    std::vector<uint8_t> storage;

    bool take(IO_READER& r) {
        uint32_t length = 0;
        const uint8_t* octets = nullptr;
        if (IoGetOctetStr(&r, &length, &octets) == FALSE)
            return false;
        strings.emplace_back(octets, length);
        return true;
    }
    // Lays the strings out in storage; the first octet string record.
    PELORIX_OCTET_STRING* lay_out() {
        size_t size = strings.size() * sizeof(PELORIX_OCTET_STRING);
        for (const auto& s : strings)
            size += s.second;
        storage.assign(size, 0);
        auto* records = reinterpret_cast<PELORIX_OCTET_STRING*>(storage.data());
        uint8_t* data = storage.data() + strings.size() * sizeof(PELORIX_OCTET_STRING);
        for (size_t i = 0; i < strings.size(); ++i) {
            std::memcpy(data, strings[i].first, strings[i].second);
            records[i] = PELORIX_OCTET_STRING{data, strings[i].second, strings[i].second};
            data += strings[i].second;
        }
        return records;
    }
};

} // namespace

uint32_t ApilHandleAtomicReadFile(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_READ_FILE_INFO read{};
    IO_READER r{b->data, b->length};
    DWORD access = 0;
    int32_t start = 0;
    uint32_t count = 0;
    if (!read_file_head(r, &read.FileID, &access, &start) || !read_count(r, &count) ||
        !read_end(r, access))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    read.AccessType = access;
    read.StartPos = start;
    read.OctetCount = count;
    return ApilHookOnly(tsm, info, read, b, {}, &read.FileID);
}

uint32_t ApilHandleAtomicWriteFile(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    PELORIX_WRITE_FILE_INFO write{};
    IO_READER r{b->data, b->length};
    DWORD access = 0;
    int32_t start = 0;
    uint32_t count = 1;
    WriteData data;
    if (!read_file_head(r, &write.FileID, &access, &start) ||
        (access == PELORIX_ACCESS_RECORD && !read_count(r, &count)))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    while (!ApilNextIs(r, access, 7))
        if (!data.take(r))
            return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    if (!read_end(r, access))
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    if (data.strings.size() != count)
        return ApilAnswerError(b, PLX_ERR_CLASS_SERVICES, PLX_ERR_INCONSISTENT_PARAMETERS);
    write.AccessType = access;
    write.StartPos = start;
    PELORIX_OCTET_STRING* strings = data.lay_out();
    if (access == PELORIX_ACCESS_STREAM)
        write.StreamData = strings[0];
    else
        write.RecordData = PELORIX_WF_RECORDS{count, count != 0 ? strings : nullptr};
    return ApilHookOnly(tsm, info, write, b, data.storage, &write.FileID);
}
