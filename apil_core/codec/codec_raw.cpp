// Values that are already encoded: their octets go out as they are.
#include "codec_io.h"
#include "codec_primitives.h"

#include <cstring>

namespace apil {

APIL_RV encode_raw(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                   uint8_t tag) {
    PELORIX_RAW_ASN1 value;
    if (!take_record(src, &value) || (value.Data == nullptr && value.DataLength != 0))
        return APIL_RV_SOURCE_SHORT;
    Output o(out, capacity);
    if (!o.put(value.Data, value.DataLength))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, sizeof value, o, written);
}

} // namespace apil
