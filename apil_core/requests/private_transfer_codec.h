// Parameters of ConfirmedPrivateTransfer and UnconfirmedPrivateTransfer, the
// ACK and the error form of the confirmed one.
#pragma once

#include <vector>

#include "pelorix_records.h"
#include "pelorix_status.h"
#include "plxcommon.h"
#include "request_writer.h"

APIL_RV ApilEncodePrivateTransfer(ApilWriter& w, const void* request);

// Vendor, service number and result block into the record; the block is cut
// at the record's buffer size (APIL_RV_CALLER_TOO_SMALL, its length stored).
APIL_RV ApilDecodePrivateTransfer(const uint8_t* data, uint32_t length, PELORIX_PT_INFO* result);

// A received request for the application's hook: the block copied into
// `storage`, to which the record leads (NULL without a block).
APIL_RV ApilReadReceivedTransfer(const TL_BUFFER& request, PELORIX_PT_INFO* info,
                                 std::vector<uint8_t>& storage);

// What follows the error pair of an Error: [1] vendor, [2] service number
// and [3] the error parameters.
APIL_RV ApilReadPrivateTransferError(IO_READER& r, PELORIX_PT_INFO* result);

// Parameters announced with a length need their octets.
bool ApilPrivateTransferOk(const PELORIX_PT_INFO* info);
