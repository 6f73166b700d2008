// The size of each file transfer of backup and restore.
#include <algorithm>

#include "BackupFiles.h"

namespace {

// The bounds of an APDU: the smallest any device must accept and the
// largest a BACnet/IP frame carries.
constexpr uint32_t kSmallestApdu = 50;
constexpr uint32_t kLargestApdu = 1476;
// Octets of an AtomicRead/WriteFile APDU around the file data.
constexpr uint32_t kFileServiceOverhead = 21;

} // namespace

uint32_t TransferSize(uint32_t deviceMaxApdu, uint32_t ownMaxApdu) {
    const uint32_t device = std::clamp(deviceMaxApdu, kSmallestApdu, kLargestApdu);
    const uint32_t own = std::clamp(ownMaxApdu, kSmallestApdu, kLargestApdu);
    return std::min(device, own) - kFileServiceOverhead;
}

uint32_t TransferSize(IDmqProtocol& protocol, PELORIX_HDEVICE device) {
    uint32_t deviceMax = kLargestApdu;
    uint32_t instance = 0;
    if (protocol.GetBacDeviceInstNum(device, &instance)) {
        uint32_t read = 0;
        PELORIX_PROPERTY_CONTENTS value{};
        PELORIX_ERROR error{};
        const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, instance};
        if (protocol.InitContentsToBuf(&value, &read, sizeof read) &&
            protocol.ReadProperty(device, self, PLX_PROP_MAX_APDU_LENGTH_ACCEPTED,
                                  kDmqWholeProperty, value, &error) == PELORIX_STATUS_OK)
            deviceMax = read;
    }
    return TransferSize(deviceMax, static_cast<uint32_t>(protocol.ApduMaxLength()));
}
