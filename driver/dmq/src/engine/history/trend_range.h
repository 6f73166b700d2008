// The ReadRange requests of the history transfer: which by-time form a
// device understands, the request for a buffer of log records, and the
// text of a failed request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DmqProtocol.h"
#include "HistoryManager.h"

// Reads up to records.size() log records of the trend newer than position
// into records. The device's protocol state is decided first while it is
// undecided (asked again at the next request when that fails). On success
// count holds the number of records read.
PELORIX_STATUS ReadTrendRecords(IDmqProtocol& protocol, CHistoryDevice& device,
                                const PELORIX_OBJECT_ID& trend, const PELORIX_DATE_TIME& position,
                                std::vector<PELORIX_LOG_RECORD>& records, uint32_t& count,
                                PELORIX_ERROR& error);

// "<status text> (<status>)", followed for a BACnet error, reject or abort
// by " - <text> (<code or reason>)".
std::string RequestFailureText(IDmqProtocol& protocol, PELORIX_STATUS status,
                               const PELORIX_ERROR& error);
