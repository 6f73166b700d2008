// The parameters of ConfirmedTextMessage and UnconfirmedTextMessage read
// into the record the hooks of both receive.
#pragma once

#include <vector>

#include "apil_codec.h"
#include "pelorix_records.h"
#include "plxcommon.h"
#include "plxtools.h"

// Room for `texts` character strings of the request, decoded: they take at
// most twice their octets, and a DBCS record each.
std::vector<uint8_t> ApilTextStorage(const TL_BUFFER& request, uint32_t texts);

// The character string of context tag n, decoded at the cursor, which
// passes it; *text points to it there.
bool ApilReadContextText(IO_READER& r, uint32_t n, ApilCursor& into, uint32_t* set,
                         const void** text);

// [0] source device, [1] the optional message class (numeric [0] or text
// [1]), [2] priority and [3] the message, ending the request. The texts are
// decoded into `storage`, to which the record's text pointers lead; false
// for a request of another form.
bool ApilReadTextMessage(const TL_BUFFER& request, PELORIX_MSG_INFO& message,
                         std::vector<uint8_t>& storage);
