/*
 * Turns the client's object tree into host tag addresses, each with a value type. BrowseEntries
 * walks the devices and their objects and keeps an object when it has both an abbreviation and a
 * type from BrowseTagType.
 */
#include "browse_list.h"

#include <cinttypes>
#include <cstdio>

#include "BacGeneral.h"
#include "TagList.h"
#include "plxenums.h"

namespace xdi {

int32_t BrowseTagType(uint32_t objectType) {
    switch (objectType) {
    case PLX_OBJ_ANALOG_INPUT:
    case PLX_OBJ_ANALOG_OUTPUT:
    case PLX_OBJ_ANALOG_VALUE:
    case PLX_OBJ_LOOP:
    case PLX_OBJ_PULSE_CONVERTER:
        return BRX_TYPE_FLOAT;
    case PLX_OBJ_BINARY_INPUT:
    case PLX_OBJ_BINARY_OUTPUT:
    case PLX_OBJ_BINARY_VALUE:
        return BRX_TYPE_DIGITAL;
    case PLX_OBJ_COMMAND:
    case PLX_OBJ_ACCUMULATOR:
        return BRX_TYPE_UINT32;
    case PLX_OBJ_MULTISTATE_INPUT:
    case PLX_OBJ_MULTISTATE_OUTPUT:
    case PLX_OBJ_MULTISTATE_VALUE:
        return BRX_TYPE_INT16;
    default:
        // Negative, so that BrowseEntries can drop the object before the type is narrowed to 16
        // bits.
        return -1;
    }
}

std::vector<XDI_BROWSE_ENTRY> BrowseEntries(CBacGeneral& client) {
    std::vector<XDI_BROWSE_ENTRY> entries;
    std::vector<uint32_t> devices;
    client.GetDevLst(devices);
    for (uint32_t device : devices) {
        std::vector<PELORIX_OBJECT_ID> objects;
        client.GetObjLst(device, objects);
        for (const PELORIX_OBJECT_ID& object : objects) {
            const char* abbrev = GetObjTypeAbbrev(static_cast<int32_t>(object.Type));
            const int32_t type = BrowseTagType(object.Type);
            if (abbrev == nullptr || type < 0)
                continue;
            // Zeroed first, then filled: device 12, abbreviation AB and instance 3 give "12.AB.3".
            // snprintf cuts an address longer than the field and still terminates it.
            XDI_BROWSE_ENTRY e{};
            std::snprintf(e.address, sizeof e.address, "%" PRIu32 ".%s.%" PRIu32, device, abbrev,
                          static_cast<uint32_t>(object.InstNum));
            e.tagType = static_cast<uint16_t>(type);
            entries.push_back(e);
        }
    }
    return entries;
}

} // namespace xdi
