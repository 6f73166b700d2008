// Device communication control values, port-wide or per virtual device of a
// gateway, kept by the service; and the application's own address.
#include "link_ops.h"

namespace {

using apil::Link;

// 0 enabled, 1 disabled, 2 initiation disabled. Checked before the value is
// narrowed to the 16 bits the service takes, so no other value passes as one
// of these.
constexpr uint32_t kMaxDccValue = 2;

#pragma pack(push, 1)
struct DccGtwBody {
    NADDRESS device;
    uint16_t value;
};
#pragma pack(pop)
static_assert(sizeof(DccGtwBody) == sizeof(TSML_DCC_GTW_MSG) - sizeof(TSML_SHORT_MSG));

bool device_ok(const NADDRESS* device) {
    return device != nullptr && device->mac_len <= NADDRESS_MAX_MAC;
}

// Asks the service for a value; arguments_ok is checked once the link is.
APIL_RV read_value(uint16_t code, const void* body, uint32_t body_len, bool arguments_ok,
                   uint32_t* value) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    if (!arguments_ok || value == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    uint16_t answer = 0;
    APIL_RV rv = apil::request_fixed(*link, code, body, body_len, &answer, sizeof answer);
    if (rv == APIL_RV_OK)
        *value = answer;
    return rv;
}

} // namespace

extern "C" PLX_EXPORT APIL_RV TlSetDCCValue(uint32_t value) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    if (value > kMaxDccValue)
        return APIL_RV_INVALID_ARGUMENT;
    auto narrow = static_cast<uint16_t>(value);
    return apil::request_fixed(*link, HIGH_REQ_SET_DCC_VALUE, &narrow, sizeof narrow, nullptr, 0);
}

extern "C" PLX_EXPORT APIL_RV TlGetDCCValue(uint32_t* value) {
    return read_value(HIGH_REQ_GET_DCC_VALUE, nullptr, 0, true, value);
}

extern "C" PLX_EXPORT APIL_RV TlSetDCCValueGtw(const NADDRESS* device, uint32_t value) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    if (!device_ok(device) || value > kMaxDccValue)
        return APIL_RV_INVALID_ARGUMENT;
    DccGtwBody body{apil::naddress_clean(*device), static_cast<uint16_t>(value)};
    return apil::request_fixed(*link, HIGH_REQ_SET_DCC_VALUE_GTW, &body, sizeof body, nullptr, 0);
}

extern "C" PLX_EXPORT APIL_RV TlGetDCCValueGtw(const NADDRESS* device, uint32_t* value) {
    NADDRESS clean{};
    if (device_ok(device))
        clean = apil::naddress_clean(*device);
    return read_value(HIGH_REQ_GET_DCC_VALUE_GTW, &clean, sizeof clean, device_ok(device), value);
}

extern "C" PLX_EXPORT APIL_RV TlGetLocalAddress(NADDRESS* out) {
    std::shared_ptr<Link> link = apil::live_link();
    if (!link)
        return APIL_RV_NOT_INITIALIZED;
    if (out == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    *out = link->own_addr;
    return APIL_RV_OK;
}
