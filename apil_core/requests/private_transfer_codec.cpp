// The parameters of private transfers, confirmed and unconfirmed: [0]
// vendor, [1] service number and the raw parameter block [2]; the same
// three come back in the ACK, and behind the error pair in an Error.
#include "private_transfer_codec.h"

#include <cstring>

#include "answer_reader.h"
#include "apil_rv.h"

namespace {

// Vendor, service number and the optional block from context tag `first`
// on; the block goes into the record's buffer as far as it reaches.
APIL_RV read_transfer(IO_READER& r, uint32_t first, PELORIX_PT_INFO* out) {
    uint32_t vendor = 0, service = 0;
    if (!ApilReadContextUnsigned(r, first, &vendor) ||
        !ApilReadContextUnsigned(r, first + 1, &service))
        return APIL_RV_MALFORMED;
    out->VendorID = vendor;
    out->ServiceNumber = service;
    out->ParametersPresent = 0;
    out->ParametersLength = 0;
    if (!ApilNextIs(r, first + 2, 6))
        return r.avail == 0 ? APIL_RV_OK : APIL_RV_MALFORMED;
    const uint8_t* block = nullptr;
    uint32_t length = 0;
    if (!ApilReadEnclosed(r, first + 2, &block, &length) || r.avail != 0)
        return APIL_RV_MALFORMED;
    out->ParametersPresent = 1;
    out->ParametersLength = length;
    const uint32_t copied = length < out->ParametersSize ? length : out->ParametersSize;
    if (copied > 0)
        std::memcpy(out->Parameters, block, copied);
    return copied < length ? APIL_RV_CALLER_TOO_SMALL : APIL_RV_OK;
}

} // namespace

APIL_RV ApilEncodePrivateTransfer(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_PT_INFO*>(request);
    bool ok =
        ApilPutContextUnsigned(w, 0, r.VendorID) && ApilPutContextUnsigned(w, 1, r.ServiceNumber);
    if (ok && r.ParametersPresent != 0)
        ok = ApilPutOpening(w, 2) && ApilPutOctets(w, r.Parameters, r.ParametersLength) &&
             ApilPutClosing(w, 2);
    return ok ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}

APIL_RV ApilDecodePrivateTransfer(const uint8_t* data, uint32_t length, PELORIX_PT_INFO* result) {
    IO_READER r{data, length};
    return read_transfer(r, 0, result);
}

APIL_RV ApilReadReceivedTransfer(const TL_BUFFER& request, PELORIX_PT_INFO* info,
                                 std::vector<uint8_t>& storage) {
    storage.assign(request.length, 0);
    *info = PELORIX_PT_INFO{};
    info->Parameters = storage.data();
    info->ParametersSize = request.length;
    const APIL_RV rv = ApilDecodePrivateTransfer(request.data, request.length, info);
    info->ParametersSize = info->ParametersLength;
    if (info->ParametersPresent == 0)
        info->Parameters = nullptr;
    return rv;
}

APIL_RV ApilReadPrivateTransferError(IO_READER& r, PELORIX_PT_INFO* result) {
    return read_transfer(r, 1, result);
}

bool ApilPrivateTransferOk(const PELORIX_PT_INFO* info) {
    return info != nullptr && (info->ParametersPresent == 0 || info->ParametersLength == 0 ||
                               info->Parameters != nullptr);
}
