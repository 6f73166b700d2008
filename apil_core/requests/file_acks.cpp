// Decoders of the AtomicReadFile and AtomicWriteFile ACKs.
#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"
#include "service_acks.h"

namespace {

// The first octet of an application boolean holds its value.
bool read_boolean(IO_READER& r, BYTE* value) {
    // The mask drops the value bit, so true and false both match while any other length code is
    // refused.
    if (r.avail == 0 || (r.next[0] & 0xFE) != IO_TAG_BOOLEAN)
        return false;
    *value = r.next[0] & 1;
    ++r.next;
    --r.avail;
    return true;
}

bool read_signed(IO_READER& r, int32_t* value) {
    *value = 0;
    return IoGetAnyInteger(&r, sizeof *value, value, IO_TAG_SIGNED, TRUE) != FALSE;
}

bool read_unsigned(IO_READER& r, uint32_t* value) {
    *value = 0;
    return IoGetAnyInteger(&r, sizeof *value, value, IO_TAG_UNSIGNED, FALSE) != FALSE;
}

// An octet string into the caller's octet string: its count is the answer's
// length; -74 when the caller's buffer is smaller.
APIL_RV read_octets(IO_READER& r, PELORIX_OCTET_STRING& out) {
    uint32_t length = 0;
    const uint8_t* octets = nullptr;
    if (IoGetOctetStr(&r, &length, &octets) == FALSE)
        return APIL_RV_MALFORMED;
    // Stored before the size test so that the caller learns the room needed: 10 octets for a
    // 4-octet buffer leave Count at 10 and Buffer untouched.
    out.Count = length;
    if (length > out.BufferSize)
        return APIL_RV_CALLER_TOO_SMALL;
    if (length > 0)
        std::memcpy(out.Buffer, octets, length);
    return APIL_RV_OK;
}

APIL_RV read_records(IO_READER& r, PELORIX_RF_RECORDS& records) {
    uint32_t count = 0;
    if (!read_unsigned(r, &count))
        return APIL_RV_MALFORMED;
    records.RecordCount = count;
    // RecordsSize is in bytes, not records. The product is taken in 64 bits because a large count
    // from the answer could wrap in 32 and pass the test.
    if (static_cast<uint64_t>(count) * sizeof(PELORIX_OCTET_STRING) > records.RecordsSize)
        return APIL_RV_CALLER_TOO_SMALL;
    for (uint32_t i = 0; i < count; ++i) {
        // The closing tag came before the announced number of records. The opposite case, more
        // records than announced, fails at ApilReadClosing in ApilDecodeReadFileAck.
        if (ApilNextIs(r, 1, 7))
            return APIL_RV_MALFORMED;
        // Each element is input too: its Buffer and BufferSize must be set by the caller
        // beforehand.
        if (APIL_RV rv = read_octets(r, records.Records[i]); rv != APIL_RV_OK)
            return rv;
    }
    return APIL_RV_OK;
}

} // namespace

APIL_RV ApilDecodeReadFileAck(const uint8_t* data, uint32_t length, uint32_t requested,
                              PELORIX_READ_FILE_RESULT* result) {
    IO_READER r{data, length};
    if (!read_boolean(r, &result->EndOfFile))
        return APIL_RV_MALFORMED;
    const bool stream = ApilNextIs(r, 0, 6);
    if (!stream && !ApilNextIs(r, 1, 6))
        return APIL_RV_NOT_SUPPORTED;
    const uint32_t access = stream ? PELORIX_ACCESS_STREAM : PELORIX_ACCESS_RECORD;
    // An answer in the other access form than the one asked for is refused before any caller
    // buffer is filled.
    if (access != requested)
        return APIL_RV_MALFORMED;
    // The access constant doubles as the context tag number, so the two must stay equal. The
    // result needs no test because ApilNextIs has just matched this opening tag.
    ApilReadOpening(r, access);
    result->AccessType = access;
    int32_t start = 0;
    if (!read_signed(r, &start))
        return APIL_RV_MALFORMED;
    result->StartPos = start;
    const APIL_RV rv =
        stream ? read_octets(r, result->StreamData) : read_records(r, result->RecordData);
    // On failure the result keeps what was read so far, such as EndOfFile and StartPos.
    if (rv != APIL_RV_OK)
        return rv;
    if (!ApilReadClosing(r, access) || r.avail != 0)
        return APIL_RV_MALFORMED;
    return APIL_RV_OK;
}

APIL_RV ApilDecodeWriteFileAck(const uint8_t* data, uint32_t length,
                               PELORIX_WRITE_FILE_RESULT* result) {
    IO_READER r{data, length};
    const bool stream = ApilNextIs(r, 0);
    if (!stream && !ApilNextIs(r, 1))
        return APIL_RV_NOT_SUPPORTED;
    const uint32_t access = stream ? PELORIX_ACCESS_STREAM : PELORIX_ACCESS_RECORD;
    int32_t start = 0;
    // Here the start position itself carries context tag 0 or 1, with no enclosing pair, and must
    // be the whole answer. The result is filled only after that check.
    if (!ApilReadContextSigned(r, access, &start) || r.avail != 0)
        return APIL_RV_MALFORMED;
    result->AccessType = access;
    result->StartPos = start;
    return APIL_RV_OK;
}
