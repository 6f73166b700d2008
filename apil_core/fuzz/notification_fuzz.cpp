// Fuzz target of the event values of event notifications. The first octet
// chooses the object type the values belong to; the rest is the encoded
// choice. The walk and the decoding agree on the octets taken; the decoding
// writes nothing outside the storage it is given (the sanitizers watch the
// exact-size areas) and leaves the record alone when it only measures or
// fails.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "notification_parameters.h"

namespace {

constexpr uint32_t kObjectTypes = PLX_OBJ_LAST_STANDARD + 1;
constexpr uint32_t kMaxStorage = 1u << 20;

void require(bool holds) {
    if (!holds)
        std::abort();
}

APIL_RV decode(uint32_t type, const uint8_t* in, uint32_t avail, uint32_t storage_size,
               PELORIX_NOTIFICATION_PARAMETER* record, uint32_t* consumed) {
    std::unique_ptr<uint8_t[]> storage(new uint8_t[storage_size == 0 ? 1 : storage_size]);
    return ApilDecodeNotificationParameters(type, in, avail, consumed,
                                            ApilNotifWriter{record, sizeof *record}, storage.get(),
                                            storage_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFF)
        return 0;
    const uint32_t type = data[0] % kObjectTypes;
    const uint8_t* in = data + 1;
    const auto avail = static_cast<uint32_t>(size - 1);

    PELORIX_NOTIFICATION_PARAMETER untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    PELORIX_NOTIFICATION_PARAMETER record = untouched;
    uint32_t walked = 0, storage = 0, measured = 0;
    const APIL_RV walk = ApilNotificationParametersSize(type, in, avail, &walked, &storage);
    const APIL_RV measure = ApilDecodeNotificationParameters(
        type, in, avail, &measured, ApilNotifWriter{&record, 0}, nullptr, 0);
    require(std::memcmp(&record, &untouched, sizeof record) == 0);
    require((walk == APIL_RV_OK) == (measure == APIL_RV_OK));
    if (walk != APIL_RV_OK || storage > kMaxStorage)
        return 0;
    require(walked <= avail && measured == walked);

    uint32_t consumed = 0;
    if (storage > 0 && decode(type, in, avail, storage - 1, &record, &consumed) != APIL_RV_OK)
        require(std::memcmp(&record, &untouched, sizeof record) == 0);
    require(decode(type, in, avail, storage, &record, &consumed) == APIL_RV_OK);
    require(consumed == walked);
    return 0;
}
