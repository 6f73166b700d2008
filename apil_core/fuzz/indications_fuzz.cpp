// Fuzz target of the unconfirmed services a library with local devices takes
// from the network (I-Am, I-Have, Who-Has, Who-Is) and of the decoders of COV
// and event notifications. The first octet chooses the service; the rest is
// the service request, in a buffer of exactly its size. A decoded
// notification is released again.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "notification_filter.h"
#include "osa.h"
#include "plx_fuzz_store.h"
#include "server_handlers.h"

namespace {

enum : uint8_t { kIAm = 0, kIHave = 1, kWhoHas = 7, kWhoIs = 8 };
constexpr uint8_t kUnconfirmed[] = {kIAm, kIHave, kWhoHas, kWhoIs};
constexpr uint32_t kChoices = sizeof kUnconfirmed + 2;

void require(bool holds) {
    if (!holds)
        std::abort();
}

TSM_INFO request_info(uint8_t choice) {
    TSM_INFO info{};
    info.own_addr.mac_len = 1;
    info.own_addr.mac[0] = 1;
    info.peer_addr.mac_len = 1;
    info.peer_addr.mac[0] = 9;
    info.service_choice = choice;
    info.max_apdu = 1476;
    return info;
}

void decode_notification(const ApilNotificationKind& kind, const TL_BUFFER& request) {
    void* record = nullptr;
    const ApilNotificationOutcome outcome = kind.decode(request, request_info(0), &record);
    require((outcome == ApilNotificationOutcome::Decoded) == (record != nullptr));
    if (record != nullptr) {
        require(kind.info(record) != nullptr);
        kind.process_id(record);
    }
    OSAFree(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFF)
        return 0;
    plxfuzz::use_private_store();
    static const bool started = OSAInit();
    require(started);
    const uint32_t choice = data[0] % kChoices;
    const auto length = static_cast<uint32_t>(size - 1);
    std::unique_ptr<uint8_t[]> octets(new uint8_t[length == 0 ? 1 : length]);
    std::memcpy(octets.get(), data + 1, length);
    TL_BUFFER request{nullptr, octets.get(), length, length};
    if (choice == sizeof kUnconfirmed) {
        decode_notification(kApilCovNotification, request);
    } else if (choice == sizeof kUnconfirmed + 1) {
        decode_notification(kApilEventNotification, request);
    } else {
        const uint8_t service = kUnconfirmed[choice];
        TSM_INFO info = request_info(service);
        kApilLocalDeviceUnconfHandlers[service](0, &request, &info);
    }
    return 0;
}
