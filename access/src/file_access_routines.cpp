// AtomicReadFile and AtomicWriteFile records: stream access names a start
// position and octets, record access a start record and file records, each
// file record an octet string in a caller array.
#include <cstdint>

#include "plxaccess.h"

namespace {

// Assigned where a result has no data, so that a reused record drops its earlier buffer pointer
// and sizes.
constexpr PELORIX_OCTET_STRING kNoData{nullptr, 0, 0};

// Record access uses the same two fields as stream access: five records from record 3 give
// StartPos 3 and OctetCount 5. AccessType alone tells whether they count octets or records, so it
// is always written with them. A negative start is stored as it is.
template <typename Rec> BOOLEAN set_read_range(Rec* rec, DWORD access, int32_t start, DWORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->AccessType = access;
    rec->StartPos = start;
    rec->OctetCount = count;
    return TRUE;
}

BOOLEAN init_read_info(PELORIX_READ_FILE_INFO* rec, const PELORIX_OBJECT_ID* file, DWORD access,
                       int32_t start, DWORD count) {
    // Both pointers are checked before FileID is written, so a call without a file leaves the
    // record untouched.
    if (rec == nullptr || file == nullptr)
        return FALSE;
    rec->FileID = *file;
    return set_read_range(rec, access, start, count);
}

// Stream data of a result or a request; a result without data gets an empty
// descriptor.
template <typename Rec>
BOOLEAN set_stream(Rec* rec, int32_t start, const PELORIX_OCTET_STRING* data) {
    // Writes through rec without a check, so each caller tests it first. The constant TRUE lets
    // callers return the result directly or chain it behind their tests.
    rec->AccessType = PELORIX_ACCESS_STREAM;
    rec->StartPos = start;
    // The descriptor is copied but the octets are not: the record shares the caller's buffer,
    // which must stay alive. The write routines refuse null data beforehand, so the empty
    // descriptor is reached for read results only.
    rec->StreamData = data != nullptr ? *data : kNoData;
    return TRUE;
}

template <typename Rec>
BOOLEAN set_write_records(Rec* rec, int32_t start, PELORIX_OCTET_STRING* records, DWORD count) {
    // Like set_stream, this expects a rec that was already checked. It stores no array size, which
    // only the read result keeps.
    rec->AccessType = PELORIX_ACCESS_RECORD;
    rec->StartRecord = start;
    rec->RecordData.RecordCount = count;
    rec->RecordData.Records = records;
    return TRUE;
}

// The records array of a read result is described by its size in octets,
// which must fit its 32-bit field.
BOOLEAN set_read_records(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                         PELORIX_OCTET_STRING* records, DWORD count) {
    // The count is widened before the multiplication so that the range test sees the true product.
    // With descriptors of 16 octets, 268435456 records take 4294967296 octets: one more than fits,
    // and refused, where 32-bit arithmetic would have wrapped to 0. A null array has size 0
    // whatever the count.
    const uint64_t size = records != nullptr ? uint64_t{count} * sizeof(PELORIX_OCTET_STRING) : 0;
    if (rec == nullptr || size > UINT32_MAX)
        return FALSE;
    rec->AccessType = PELORIX_ACCESS_RECORD;
    rec->StartRecord = start;
    rec->RecordData.RecordCount = count;
    rec->RecordData.Records = records;
    rec->RecordData.RecordsSize = static_cast<DWORD>(size);
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitRFSpecStream(PELORIX_READ_FILE_SPEC* rec, int32_t start,
                                           DWORD octetCount) {
    return set_read_range(rec, PELORIX_ACCESS_STREAM, start, octetCount);
}

PLX_EXPORT BOOLEAN PelorixInitRFSpecRecords(PELORIX_READ_FILE_SPEC* rec, int32_t start,
                                            DWORD recordCount) {
    return set_read_range(rec, PELORIX_ACCESS_RECORD, start, recordCount);
}

PLX_EXPORT BOOLEAN PelorixInitRFInfoStream(PELORIX_READ_FILE_INFO* rec,
                                           const PELORIX_OBJECT_ID* file, int32_t start,
                                           DWORD octetCount) {
    return init_read_info(rec, file, PELORIX_ACCESS_STREAM, start, octetCount);
}

PLX_EXPORT BOOLEAN PelorixInitRFInfoRecords(PELORIX_READ_FILE_INFO* rec,
                                            const PELORIX_OBJECT_ID* file, int32_t start,
                                            DWORD recordCount) {
    return init_read_info(rec, file, PELORIX_ACCESS_RECORD, start, recordCount);
}

// Changes the range and keeps FileID, so one record can be moved through a file call by call. It
// also switches a record that was set for record access back to stream access.
PLX_EXPORT BOOLEAN PelorixSetRFInfoStreamRange(PELORIX_READ_FILE_INFO* rec, int32_t start,
                                               DWORD octetCount) {
    return set_read_range(rec, PELORIX_ACCESS_STREAM, start, octetCount);
}

PLX_EXPORT BOOLEAN PelorixSetRFInfoRecordRange(PELORIX_READ_FILE_INFO* rec, int32_t start,
                                               DWORD recordCount) {
    return set_read_range(rec, PELORIX_ACCESS_RECORD, start, recordCount);
}

PLX_EXPORT BOOLEAN PelorixInitRFResultStream(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                             const PELORIX_OCTET_STRING* data) {
    if (rec == nullptr)
        return FALSE;
    // Cleared by the initialiser; PelorixSetRFResultStreamData replaces the data but leaves this
    // flag as it stands.
    rec->EndOfFile = 0;
    return set_stream(rec, start, data);
}

// Ready to receive: the service fills the count and the start.
PLX_EXPORT BOOLEAN PelorixInitRFResultStreamBuf(PELORIX_READ_FILE_RESULT* rec, BYTE* buffer,
                                                DWORD size) {
    if (rec == nullptr)
        return FALSE;
    rec->AccessType = PELORIX_ACCESS_STREAM;
    // The buffer is given with its full size and nothing in it yet. StartPos and EndOfFile are not
    // written and keep what they held.
    rec->StreamData = PELORIX_OCTET_STRING{buffer, size, 0};
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitRFResultRecords(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                              PELORIX_OCTET_STRING* records, DWORD count) {
    // EndOfFile is cleared only after the array has been accepted, so a failed call changes
    // nothing in the record.
    if (!set_read_records(rec, start, records, count))
        return FALSE;
    rec->EndOfFile = 0;
    return TRUE;
}

// Ready to receive: no record yet, an array of arraySize octets.
PLX_EXPORT BOOLEAN PelorixInitRFResultRecBuf(PELORIX_READ_FILE_RESULT* rec,
                                             PELORIX_OCTET_STRING* records, DWORD arraySize) {
    if (rec == nullptr)
        return FALSE;
    rec->AccessType = PELORIX_ACCESS_RECORD;
    // With a count of 0, PelorixGetRFResultRecordPtr returns null for every index until a count
    // has been filled in.
    rec->RecordData.RecordCount = 0;
    rec->RecordData.Records = records;
    // Counted in octets and not in elements: for ten descriptors the caller passes 10 *
    // sizeof(PELORIX_OCTET_STRING).
    rec->RecordData.RecordsSize = arraySize;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetRFResultStreamData(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                                const PELORIX_OCTET_STRING* data) {
    return rec != nullptr && set_stream(rec, start, data);
}

PLX_EXPORT BOOLEAN PelorixSetRFResultRecordsData(PELORIX_READ_FILE_RESULT* rec, int32_t start,
                                                 PELORIX_OCTET_STRING* records, DWORD count) {
    return set_read_records(rec, start, records, count);
}

// A record lies within both the count and the array's size in octets.
PLX_EXPORT PELORIX_OCTET_STRING* PelorixGetRFResultRecordPtr(const PELORIX_READ_FILE_RESULT* rec,
                                                             DWORD index) {
    // Two limits apply because the count and the size can disagree, for instance when the count
    // was filled in after the array was supplied. With descriptors of 16 octets, a count of 3 and
    // a size of 40, index 1 ends at 32 and passes, but index 2 would end at 48 and gives null.
    // Widening index first keeps the sum and product from wrapping.
    if (rec == nullptr || rec->RecordData.Records == nullptr ||
        index >= rec->RecordData.RecordCount ||
        (uint64_t{index} + 1) * sizeof(PELORIX_OCTET_STRING) > rec->RecordData.RecordsSize)
        return nullptr;
    // The record is const but the array is the caller's own, so the element can be modified
    // through the result.
    return rec->RecordData.Records + index;
}

PLX_EXPORT BOOLEAN PelorixInitWFSpecStream(PELORIX_WRITE_FILE_SPEC* rec, int32_t start,
                                           const PELORIX_OCTET_STRING* data) {
    // Null data is an error for a write, whereas a read result accepts it as empty.
    return rec != nullptr && data != nullptr && set_stream(rec, start, data);
}

PLX_EXPORT BOOLEAN PelorixInitWFSpecRecords(PELORIX_WRITE_FILE_SPEC* rec, int32_t start,
                                            PELORIX_OCTET_STRING* records, DWORD count) {
    return rec != nullptr && set_write_records(rec, start, records, count);
}

PLX_EXPORT BOOLEAN PelorixInitWFInfoStream(PELORIX_WRITE_FILE_INFO* rec,
                                           const PELORIX_OBJECT_ID* file, int32_t start,
                                           const PELORIX_OCTET_STRING* data) {
    if (rec == nullptr || file == nullptr || data == nullptr)
        return FALSE;
    // Written after all three tests, so a refused call does not leave a new file paired with old
    // data.
    rec->FileID = *file;
    return set_stream(rec, start, data);
}

PLX_EXPORT BOOLEAN PelorixInitWFInfoRecords(PELORIX_WRITE_FILE_INFO* rec,
                                            const PELORIX_OBJECT_ID* file, int32_t start,
                                            PELORIX_OCTET_STRING* records, DWORD count) {
    if (rec == nullptr || file == nullptr)
        return FALSE;
    rec->FileID = *file;
    return set_write_records(rec, start, records, count);
}

// Replaces the start and the data while FileID stays, for writing the next piece to the same file.
PLX_EXPORT BOOLEAN PelorixSetWFInfoStreamData(PELORIX_WRITE_FILE_INFO* rec, int32_t start,
                                              const PELORIX_OCTET_STRING* data) {
    return rec != nullptr && data != nullptr && set_stream(rec, start, data);
}

PLX_EXPORT BOOLEAN PelorixSetWFInfoRecordsData(PELORIX_WRITE_FILE_INFO* rec, int32_t start,
                                               PELORIX_OCTET_STRING* records, DWORD count) {
    // A null array is refused here even with a count of 0.
    return rec != nullptr && records != nullptr && set_write_records(rec, start, records, count);
}

} // extern "C"
