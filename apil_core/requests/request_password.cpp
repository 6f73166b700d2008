// The password of a request, decoded into the record's own area.
#include "request_password.h"

#include "apil_codec.h"
#include "apil_rv.h"
#include "handler_steps.h"

// Takes all remaining octets as one character string. Extra octets after the string are refused
// like an undecodable one, and on failure *set stays kApilNoPassword and the reader does not move.
bool ApilReadPassword(IO_READER& r, uint8_t* area, uint32_t size, uint32_t* set, uint8_t* why) {
    *set = kApilNoPassword;
    if (r.avail == 0)
        return true;
    ApilCursor cursor{area, size};
    uint32_t used = 0, charset = 0;
    const APIL_RV rv = ApilDecodeStringOfAnySet(r.next, r.avail, &used, &charset, &cursor);
    if (rv != APIL_RV_OK || used != r.avail) {
        *why = rv == APIL_RV_TOO_SMALL ? PLX_REJECT_PARAMETER_OUT_OF_RANGE : PLX_REJECT_INVALID_TAG;
        return false;
    }
    *set = charset;
    r.next += used;
    r.avail = 0;
    return true;
}
