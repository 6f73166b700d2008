// Requests of AtomicReadFile and AtomicWriteFile: the file, then stream [0]
// or record [1] access with its start and count or data.
#include "apil_rv.h"
#include "request_encoders.h"

namespace {

bool put_octet_string(ApilWriter& w, const PELORIX_OCTET_STRING& s) {
    // Buffer may be null as long as Count is 0: ApilEncodeWriteFile refuses a null buffer with a
    // count before it gets here.
    return IoPutOctetStr(&w.io, s.Count, s.Buffer) != FALSE;
}

bool put_records(ApilWriter& w, const PELORIX_WF_RECORDS& records) {
    // The count goes out ahead of the records, so a request with no records still carries a 0.
    if (!ApilPutUnsigned(w, records.RecordCount))
        return false;
    for (DWORD i = 0; i < records.RecordCount; ++i)
        if (!put_octet_string(w, records.Records[i]))
            return false;
    return true;
}

} // namespace

APIL_RV ApilEncodeReadFile(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_READ_FILE_INFO*>(request);
    // The access type doubles as the context tag number around the access parameters, stream as 0
    // and record as 1, so a larger value must be stopped before it becomes a tag.
    if (r.AccessType > PELORIX_ACCESS_RECORD)
        return APIL_RV_INVALID_ARGUMENT;
    return ApilFits(ApilPutApplicationObjectId(w, r.FileID) && ApilPutOpening(w, r.AccessType) &&
                    ApilPutSigned(w, r.StartPos) && ApilPutUnsigned(w, r.OctetCount) &&
                    ApilPutClosing(w, r.AccessType));
}

APIL_RV ApilEncodeWriteFile(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_WRITE_FILE_INFO*>(request);
    if (r.AccessType > PELORIX_ACCESS_RECORD)
        return APIL_RV_INVALID_ARGUMENT;
    const bool stream = r.AccessType == PELORIX_ACCESS_STREAM;
    if (stream ? (r.StreamData.Count != 0 && r.StreamData.Buffer == nullptr)
               : (r.RecordData.RecordCount != 0 && r.RecordData.Records == nullptr))
        return APIL_RV_INVALID_ARGUMENT;
    // This loop runs after the check of the Records pointer, and before the first octet is
    // written, so one bad record refuses the request without leaving a partly filled writer.
    if (!stream)
        for (DWORD i = 0; i < r.RecordData.RecordCount; ++i)
            if (r.RecordData.Records[i].Count != 0 && r.RecordData.Records[i].Buffer == nullptr)
                return APIL_RV_INVALID_ARGUMENT;
    return ApilFits(ApilPutApplicationObjectId(w, r.FileID) && ApilPutOpening(w, r.AccessType) &&
                    ApilPutSigned(w, r.StartPos) &&
                    (stream ? put_octet_string(w, r.StreamData) : put_records(w, r.RecordData)) &&
                    ApilPutClosing(w, r.AccessType));
}
