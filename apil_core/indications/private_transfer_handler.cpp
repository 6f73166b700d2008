// ConfirmedPrivateTransfer for local devices: management requests of this
// stack are served by the management library's access filter, every other
// transfer by the application's hook.
#include <vector>

#include "answer_reader.h"
#include "handler_steps.h"
#include "private_transfer_codec.h"
#include "server_handlers.h"

namespace {

// The vendor and service number octets that start the request.
uint32_t identity_length(const TL_BUFFER& b) {
    IO_READER r{b.data, b.length};
    uint32_t vendor = 0, service = 0;
    if (!ApilReadContextUnsigned(r, 0, &vendor) || !ApilReadContextUnsigned(r, 1, &service))
        return 0;
    return static_cast<uint32_t>(r.next - b.data);
}

// The ConfirmedPrivateTransfer-Error for a hook record that could not be
// had: resources/other in [0], then the request's vendor [1] and service
// number [2], each tag octet keeping its length bits.
uint32_t answer_no_memory(const std::vector<uint8_t>& identity, TL_BUFFER* b) {
    const uint8_t pair[] = {0x0E, 0x91, PLX_ERR_CLASS_RESOURCES, 0x91, PLX_ERR_OTHER, 0x0F};
    if (identity.empty() || b->capacity < sizeof pair + identity.size())
        return ApilAnswerError(b, PLX_ERR_CLASS_RESOURCES, PLX_ERR_OTHER);
    std::memcpy(b->data, pair, sizeof pair);
    uint8_t* vendor_tag = b->data + sizeof pair;
    std::memcpy(vendor_tag, identity.data(), identity.size());
    *vendor_tag = static_cast<uint8_t>(0x18 | (*vendor_tag & 0x07));
    uint8_t* service_tag = vendor_tag + 1 + (*vendor_tag & 0x07);
    *service_tag = static_cast<uint8_t>(0x28 | (*service_tag & 0x07));
    b->length = static_cast<uint32_t>(sizeof pair + identity.size());
    return HIGH_REQ_ERROR;
}

} // namespace

uint32_t ApilHandlePrivateTransfer(uint32_t tsm, TL_BUFFER* b, TSM_INFO* info) {
    if (ApIoctlIndication(tsm, b, info) == 0)
        return APIL_IND_HELD;
    PELORIX_PT_INFO transfer{};
    std::vector<uint8_t> storage;
    if (ApilReadReceivedTransfer(*b, &transfer, storage) != APIL_RV_OK)
        return ApilAnswerReason(b, HIGH_REQ_REJECT, PLX_REJECT_INVALID_TAG);
    const std::vector<uint8_t> identity(b->data, b->data + identity_length(*b));
    const uint32_t answer =
        ApilOffered(tsm, info, transfer, b, {storage.data(), transfer.ParametersLength});
    if (answer == HIGH_REQ_ERROR)
        return answer_no_memory(identity, b);
    return answer != kApilGoOn ? answer : ApilUnservedByLibrary(info, b);
}
