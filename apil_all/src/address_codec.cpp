// Conversion between the API's network address and the pipe link's NADDRESS.
#include <cstring>

#include "plxcommon.h"

extern "C" PLX_EXPORT BOOLEAN EncodeNetworkAddress(const PELORIX_ADDRESS* in, NADDRESS* out) {
    if (in == nullptr || out == nullptr || in->MACLength > NADDRESS_MAX_MAC)
        return FALSE;
    // A global broadcast names no station.
    if (in->Remote != 0 && in->NetworkNumber == NADDRESS_GLOBAL_NET && in->MACLength != 0)
        return FALSE;
    bool remote = in->Remote != 0 && in->NetworkNumber != 0;
    out->remote = remote ? 1 : 0;
    out->net = remote ? in->NetworkNumber : 0;
    // Only the octets the length names travel; the rest are cleared, since the
    // service refuses an address whose unused octets are not zero.
    out->mac_len = static_cast<uint8_t>(in->MACLength);
    std::memset(out->mac, 0, NADDRESS_MAX_MAC);
    std::memcpy(out->mac, in->MAC, in->MACLength);
    out->form = NADDRESS_FORM_ENCODED;
    return TRUE;
}

extern "C" PLX_EXPORT BOOLEAN DecodeNetworkAddress(const NADDRESS* in, PELORIX_ADDRESS* out) {
    if (in == nullptr || out == nullptr || in->mac_len > NADDRESS_MAX_MAC)
        return FALSE;
    out->Remote = in->remote;
    out->NetworkNumber = in->net;
    out->MACLength = in->mac_len;
    if (in->mac_len != 0)
        std::memcpy(out->MAC, in->mac, NADDRESS_MAX_MAC);
    return TRUE;
}
