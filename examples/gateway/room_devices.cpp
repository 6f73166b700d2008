// The rooms of the gateway sample (see room_devices.h).
#include "room_devices.h"

#include "osa.h"
#include "plxserver_announcements.h"

namespace gwsample {
namespace {

// Room for the template's objects and a few an application may add.
constexpr WORD kObjectCapacity = 32;
constexpr BYTE kRoomMacLength = 2;
constexpr WORD kEveryNetwork = 0xFFFF;

} // namespace

// Index 299 gives MAC 300, hex 012C, so the octets 01 and 2C. The highest usable index is 65534;
// one more would wrap to 00 00. The network number stays 0.
PELORIX_ADDRESS RoomAddress(DWORD index) {
    PELORIX_ADDRESS a{};
    const DWORD mac = index + 1;
    a.MACLength = kRoomMacLength;
    a.MAC[0] = static_cast<BYTE>(mac >> 8);
    a.MAC[1] = static_cast<BYTE>(mac);
    return a;
}

// Rooms created before a failure stay in *rooms and are not deleted here; the caller sees from its
// size how far the creation came, and closes the library.
PELORIX_STATUS CreateRooms(const TEMPLATE_DEVICE& room, DWORD count, DWORD first,
                           std::vector<PELORIX_HDEVICE>* rooms) {
    for (DWORD i = 0; i < count; ++i) {
        const PELORIX_ADDRESS at = RoomAddress(i);
        PELORIX_HDEVICE device = nullptr;
        const PELORIX_STATUS s =
            PelorixCreateDeviceFromTemplate(&room, &at, first + i, kObjectCapacity, &device);
        if (s != PELORIX_STATUS_OK)
            return s;
        rooms->push_back(device);
    }
    return PELORIX_STATUS_OK;
}

// A room whose I-Am fails is logged and the others still announce themselves.
void AnnounceRooms(const std::vector<PELORIX_HDEVICE>& rooms) {
    PELORIX_ADDRESS everyone{};
    everyone.NetworkNumber = kEveryNetwork;
    for (PELORIX_HDEVICE device : rooms)
        if (PelorixIAm(device, &everyone) != PELORIX_STATUS_OK)
            OSALogMessage(OSA_LOG_WARNING, "Gateway sample: a room sent no I-Am");
}

} // namespace gwsample
