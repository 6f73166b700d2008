// The virtual devices of the gateway sample: rooms made from one template,
// each with its own two-octet MAC on the gateway's network and its own
// instance.
#pragma once

#include <vector>

#include "plxgateway.h"

namespace gwsample {

// The MAC of the room at index 0, 1, ...: the index plus one, two octets,
// high first.
PELORIX_ADDRESS RoomAddress(DWORD index);

// Creates `count` rooms from the template with the instances first,
// first + 1, ... and adds their handles to *rooms; the status of the first
// failure, which ends the creation.
PELORIX_STATUS CreateRooms(const TEMPLATE_DEVICE& room, DWORD count, DWORD first,
                           std::vector<PELORIX_HDEVICE>* rooms);

// Each room announces itself with an I-Am to every network.
void AnnounceRooms(const std::vector<PELORIX_HDEVICE>& rooms);

} // namespace gwsample
