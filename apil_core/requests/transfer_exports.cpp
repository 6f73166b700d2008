// Requests that move blocks of data: AtomicReadFile, AtomicWriteFile,
// ReadRange and ConfirmedPrivateTransfer.
#include "apil_rv.h"
#include "error_forms.h"
#include "private_transfer_codec.h"
#include "service_acks.h"

namespace {

// Starts the requests for files, ranges and private transfers and decodes their answers into the
// caller's result records. An export puts the request, the result and a table entry into a call
// record and passes it to ApilCheckAndIssue with the outcome of the parameter check. When an
// answer is decoded, the entry's decoder gets that call record back and casts its untyped pointers
// to the service's types. Entry and record types must therefore agree, and the result must stay
// valid until the answer is in.
APIL_RV decode_read_file(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // The request is read again at this point, so its pointer must still be valid when the answer
    // is decoded. The access type decides which of the result's buffers may be filled.
    const auto* request = static_cast<const PELORIX_READ_FILE_INFO*>(call.request);
    return ApilDecodeReadFileAck(data, length, request->AccessType,
                                 static_cast<PELORIX_READ_FILE_RESULT*>(call.result));
}

APIL_RV decode_write_file(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeWriteFileAck(data, length,
                                  static_cast<PELORIX_WRITE_FILE_RESULT*>(call.result));
}

APIL_RV decode_read_range(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodeReadRangeAck(data, length,
                                  static_cast<PELORIX_READ_RANGE_RAW_RESULT*>(call.result));
}

// Request and answer share one record type here; the answer goes into call.result and leaves the
// request as it was.
APIL_RV decode_transfer(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    return ApilDecodePrivateTransfer(data, length, static_cast<PELORIX_PT_INFO*>(call.result));
}

// Reads what a private transfer's error carries beyond the common part. It goes into the same
// result record that a positive answer would fill.
APIL_RV transfer_error_tail(IO_READER& r, ApilAsyncRequest& call) {
    return ApilReadPrivateTransferError(r, static_cast<PELORIX_PT_INFO*>(call.result));
}

// Leaves the common part of the error to ApilServiceErrorOutcome and gives it transfer_error_tail
// for the rest.
PELORIX_STATUS transfer_error(APIL_RV rv, const uint8_t* data, uint32_t length,
                              ApilAsyncRequest& call) {
    return ApilServiceErrorOutcome(rv, data, length, call, transfer_error_tail);
}

// The call records point to these entries, so they have static storage.
const ApilServiceOps kReadFileOps = {PLX_CONF_ATOMIC_READ_FILE, 0,       true,
                                     decode_read_file,          nullptr, ApilNotifyResult};
const ApilServiceOps kWriteFileOps = {PLX_CONF_ATOMIC_WRITE_FILE, 0,       true,
                                      decode_write_file,          nullptr, ApilNotifyResult};
const ApilServiceOps kReadRangeOps = {PLX_CONF_READ_RANGE, 0,       true,
                                      decode_read_range,   nullptr, ApilNotifyResult};
// The only entry here with an error handler, because a failed transfer can still bring data for
// the result.
const ApilServiceOps kTransferOps = {
    PLX_CONF_PRIVATE_TRANSFER, 0, false, decode_transfer, transfer_error, ApilNotifyResult};

// A count above 0 needs the place its data goes to.
bool read_file_ok(const PELORIX_READ_FILE_INFO* r, const PELORIX_READ_FILE_RESULT* result) {
    // The access type is limited to stream and record first, so the code below can take everything
    // that is not stream as record.
    if (r == nullptr || r->AccessType > PELORIX_ACCESS_RECORD || result == nullptr)
        return false;
    // With a count of 0 the buffers are not looked at, so a caller that expects no data may leave
    // them null.
    if (r->OctetCount == 0)
        return true;
    // Only the presence of room is tested, not its amount: a count of 100 with a buffer of 10
    // octets passes, and a shortage shows when the answer is decoded.
    if (r->AccessType == PELORIX_ACCESS_STREAM)
        return result->StreamData.Buffer != nullptr && result->StreamData.BufferSize != 0;
    return result->RecordData.Records != nullptr && result->RecordData.RecordsSize != 0;
}

// The index may be -1 or more. The item buffer and its size are judged as a pair, and the result
// record itself is required even if the caller wants no items.
bool read_range_ok(const PELORIX_READ_RANGE_INFO* r, const PELORIX_READ_RANGE_RAW_RESULT* result) {
    return r != nullptr && r->Index >= -1 && result != nullptr &&
           ApilBufferConsistent(result->Items.Buffer, result->Items.BufferSize);
}

// The request's block is checked by the private transfer codec; here the result record must exist
// and its parameter buffer must agree with its size.
bool transfer_ok(const PELORIX_PT_INFO* r, const PELORIX_PT_INFO* result) {
    return ApilPrivateTransferOk(r) && result != nullptr &&
           ApilBufferConsistent(result->Parameters, result->ParametersSize);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadFileEx(const PELORIX_ADDRESS* source,
                                            const PELORIX_ADDRESS* destination,
                                            const PELORIX_READ_FILE_INFO* request,
                                            PelorixConfirmProc callback,
                                            const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                            PELORIX_READ_FILE_RESULT* result,
                                            PELORIX_ERROR* error) {
    // The record only borrows the caller's pointers: request serves both the encoding and the
    // later decoding, while result and error receive the outcome.
    const ApilAsyncRequest call{callback, &kReadFileOps, error, request, result, nullptr, 0};
    return ApilCheckAndIssue(source, destination, read_file_ok(request, result), request, apdu,
                             handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixWriteFileEx(const PELORIX_ADDRESS* source,
                                             const PELORIX_ADDRESS* destination,
                                             const PELORIX_WRITE_FILE_INFO* request,
                                             PelorixConfirmProc callback,
                                             const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                             PELORIX_WRITE_FILE_RESULT* result,
                                             PELORIX_ERROR* error) {
    const ApilAsyncRequest call{callback, &kWriteFileOps, error, request, result, nullptr, 0};
    // Both pointers are required, since decode_write_file passes the result on without a test of
    // its own.
    return ApilCheckAndIssue(source, destination, request != nullptr && result != nullptr, request,
                             apdu, handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixReadRangeEx(const PELORIX_ADDRESS* source,
                                             const PELORIX_ADDRESS* destination,
                                             const PELORIX_READ_RANGE_INFO* request,
                                             PelorixConfirmProc callback,
                                             const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                             PELORIX_READ_RANGE_RAW_RESULT* result,
                                             PELORIX_ERROR* error) {
    const ApilAsyncRequest call{callback, &kReadRangeOps, error, request, result, nullptr, 0};
    // The check runs before ApilCheckAndIssue is entered, and its outcome travels as a flag, so a
    // bad range and a bad address are reported from one place.
    return ApilCheckAndIssue(source, destination, read_range_ok(request, result), request, apdu,
                             handle, call);
}

PLX_EXPORT PELORIX_STATUS PelorixConfPrivateTransferEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_PT_INFO* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_PT_INFO* result, PELORIX_ERROR* error) {
    // The transfer's result is used on both paths, by decode_transfer for an answer and by
    // transfer_error_tail for an error.
    const ApilAsyncRequest call{callback, &kTransferOps, error, request, result, nullptr, 0};
    return ApilCheckAndIssue(source, destination, transfer_ok(request, result), request, apdu,
                             handle, call);
}

} // extern "C"
