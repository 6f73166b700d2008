// The host's read of one tag: a configuration value, a device's online
// state, or a property of a device.
#include <cinttypes>
#include <cstdio>

#include "CommandableProperty.h"
#include "driver_state.h"
#include "host_value.h"
#include "monitor_state.h"
#include "operations.h"
#include "plxenums.h"
#include "tag_operation.h"

namespace xdi {

namespace {

// The client layer writes a text of up to this many characters.
constexpr size_t kTextRoom = 256;

int ReadInformation(CBacGeneral& client, const XDI_TAG_IO& io) {
    int value = 0;
    if (!client.GetConfigParamValue(static_cast<int>(io.parsed.reference), &value))
        return kFailed;
    if (io.tagType == BRX_TYPE_TEXT) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        return StoreText(io, text) ? kOk : kFailed;
    }
    return StoreNumber(io, value) ? kOk : kFailed;
}

// Online tags read 1 once the communication monitor has seen the device
// answer and finished its connected handling.
int ReadOnline(const XDI_TAG_IO& io) {
    XDI_TAG_IO asHalfWord = io;
    asHalfWord.tagType = BRX_TYPE_UINT16;
    const bool online = Monitored().Online(io.parsed.reference);
    return StoreNumber(asHalfWord, online ? 1 : 0) ? kOk : kFailed;
}

int ReadProperty(CBacGeneral& client, const CTagList& tags, const XDI_TAG_IO& io) {
    PropertyTag tag;
    if (!FindPropertyTag(client, tags, io, "Read", &tag))
        return kFailed;
    // A priority tag only holds the priority for writes.
    if (tag.entry.property == PLX_PROP_PRIORITY &&
        IsCommandableProperty(tag.object.Type, PLX_PROP_PRESENT_VALUE))
        return kOk;
    const auto property = static_cast<PELORIX_PROPERTY_ID>(tag.entry.property);
    const int index = static_cast<int>(tag.entry.subPropertyCode);
    int status = kOk;
    if (io.tagType == BRX_TYPE_TEXT) {
        char text[kTextRoom + 1] = {};
        status = client.GetBacPropertyValue(tag.device, tag.object, property, tag.Selector(), index,
                                            text);
        if (status == kOk && !StoreText(io, text))
            status = kFailed;
    } else {
        double value = 0;
        status = client.GetBacPropertyValue(tag.device, tag.object, property, tag.Selector(), index,
                                            &value);
        if (status == kOk && !StoreNumber(io, value))
            status = kFailed;
    }
    if (status != kOk) {
        char line[CBrxBAC_ErrLog::kMessageChars + 1];
        std::snprintf(line, sizeof line, "Failed to read data from %s, err:%s", io.address,
                      client.GetBacLastErrorString());
        client.LogErr(line);
    }
    return status;
}

} // namespace

int SingleRead(XDI_CALL* call) {
    const auto* io = static_cast<const XDI_TAG_IO*>(call->data);
    if (io == nullptr || io->address == nullptr || !Started(call->context))
        return kFailed;
    auto& client = *static_cast<CBacGeneral*>(call->context->client);
    switch (io->parsed.kind) {
    case kInformationTag:
        return ReadInformation(client, *io);
    case kOnlineTag:
        return ReadOnline(*io);
    case kPropertyTag:
        return ReadProperty(client, *static_cast<CTagList*>(call->context->tags), *io);
    default:
        return kFailed;
    }
}

} // namespace xdi
