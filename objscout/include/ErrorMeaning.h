// What a failed request means, in words a user of the browser reads beside
// the status and code texts of its error reports.
#pragma once

#include <string>

#include "pelorix_status.h"
#include "plxaccess.h"

namespace objscout {

// One sentence (or two) for the status and, with status 64, 65 or 66 and a
// detail record, for its error code, reject reason or abort reason; empty
// for success and for the statuses whose text says all.
std::string ErrorMeaning(PELORIX_STATUS status, const PELORIX_ERROR* detail);

} // namespace objscout
