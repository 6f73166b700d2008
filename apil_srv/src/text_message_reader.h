// The parameters of ConfirmedTextMessage and UnconfirmedTextMessage read
// into the record the hooks of both receive.
#pragma once

#include <vector>

#include "pelorix_records.h"
#include "plxcommon.h"

// [0] source device, [1] the optional message class (numeric [0] or text
// [1]), [2] priority and [3] the message, ending the request. The texts are
// decoded into `storage`, to which the record's text pointers lead; false
// for a request of another form.
bool ApilReadTextMessage(const TL_BUFFER& request, PELORIX_MSG_INFO& message,
                         std::vector<uint8_t>& storage);
