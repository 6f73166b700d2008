/*
 * Resolves a parsed tag reference to its list entry, its BACnet object and an enabled device. The
 * output is filled step by step, so after a false result it can hold an entry with a null or
 * disabled device.
 */
#include "tag_operation.h"

namespace xdi {

bool FindPropertyTag(CBacGeneral& client, const CTagList& tags, const XDI_TAG_IO& io,
                     const char* operation, PropertyTag* out) {
    std::optional<CTagEntry> entry = tags.GetEntry(static_cast<int32_t>(io.parsed.reference));
    if (!entry) {
        LogDebugInfo("BACnet: Error, %s, Invalid index for tag list, index = %d, TAS = %s",
                     operation, static_cast<int>(io.parsed.reference), io.address);
        return false;
    }
    out->entry = std::move(*entry);
    out->object.Type = out->entry.objectType;
    out->object.InstNum = out->entry.objectInstance;
    out->device = client.GetDeviceHandle(out->entry.deviceInstance);
    return out->device != nullptr && client.isDeviceEnable(out->device);
}

} // namespace xdi
