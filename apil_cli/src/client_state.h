// What the client library keeps beside the core's state while it is
// started: its copy of the Device object's property list for learnt
// devices and the object capacity of every device image.
#pragma once

#include <cstdint>

#include "plxclient.h"

struct ApilClientState {
    PELORIX_PROP_LIST_ITEM* device_props = nullptr;
    uint32_t device_prop_count = 0;
    uint16_t max_objects = 0;
};

ApilClientState& ApilClient();
