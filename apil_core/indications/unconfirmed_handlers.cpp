// Unconfirmed services for local devices: Who-Is and Who-Has answered from
// the database after the application's hook, I-Am and I-Have handed to their
// hooks when well formed.
#include <cstring>
#include <vector>

#include "answer_reader.h"
#include "apil_codec.h"
#include "core_state.h"
#include "device_announcements.h"
#include "discovery_hooks.h"
#include "property_storage.h"
#include "server_handlers.h"
#include "tag_lengths.h"
#include "unconfirmed_offer.h"

namespace {

// Answers discovery requests from the local device database and passes announcements to their
// hooks. who_is and who_has decode the request, offer it to the application, and, unless that ends
// it, announce each matching device or object to a broadcast address from reply_address.
// answering_devices picks the candidates and in_range narrows them by instance. Malformed requests
// are dropped without a reply, as unconfirmed services have none.
enum : uint8_t { kIAm = 0, kIHave = 1, kWhoHas = 7, kWhoIs = 8 };

// Marks an absent limit. Cast to int32_t for the hook's record it becomes -1, and cast back it is
// the same mark again.
constexpr uint32_t kNoLimit = 0xFFFFFFFF;

// A limit in at most four octets.
bool read_limit(IO_READER& r, uint32_t n, uint32_t* value) {
    // The length is looked at before the value is read, so a limit with five content octets is
    // refused.
    uint32_t content = 0;
    return ApilNextIs(r, n) && ApilTagHeaderLength(r.next, r.avail, &content) != 0 &&
           content <= 4 && ApilReadContextUnsigned(r, n, value);
}

// The optional range [0] low, [1] high at the start of the request.
bool read_range(IO_READER& r, uint32_t* low, uint32_t* high) {
    *low = *high = kNoLimit;
    // The limits come as a pair: without [0] nothing is read and the range is open, but [0]
    // without [1] fails.
    if (!ApilNextIs(r, 0))
        return true;
    return read_limit(r, 0, low) && read_limit(r, 1, high);
}

bool in_range(const ApilDeviceRecord& device, uint32_t low, uint32_t high) {
    const uint32_t instance = ApilObjectInstanceOfId(device.id);
    // Testing low alone is enough, since read_range sets both limits or neither. Both ends count:
    // 10 to 20 includes 10 and 20, and a low above the high matches nothing.
    return low == kNoLimit || (instance >= low && instance <= high);
}

// Answers go as a broadcast: a global one to a global request, else on the
// requester's network.
NADDRESS reply_address(const TSM_INFO& info) {
    NADDRESS to = info.peer_addr;
    // An empty station address makes this a broadcast on the network copied from the requester.
    to.mac_len = 0;
    std::memset(to.mac, 0, sizeof to.mac);
    if (info.own_addr.remote != 0 && info.own_addr.net == NADDRESS_GLOBAL_NET) {
        to.remote = 1;
        to.net = NADDRESS_GLOBAL_NET;
    }
    return to;
}

// The local devices a request is for: the one at the station's address when
// it was addressed to the station, else every one.
std::vector<ApilDeviceRecord*> answering_devices(const TSM_INFO& info) {
    std::vector<ApilDeviceRecord*> devices;
    // Without the lock the list stays empty, so the request goes unanswered.
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    if (!lock.held())
        return devices;
    if (info.own_addr.mac_len != 0) {
        if (ApilDeviceRecord* d = ApilFindDeviceByAddress(&info.own_addr))
            devices.push_back(d);
        return devices;
    }
    ApilCoreState& core = ApilCore();
    // Slots may be unused, so each is tested for validity; entries of the image kind are passed
    // over.
    for (uint32_t i = 0; i < core.device_count; ++i)
        if (ApilIsDeviceValid(&core.devices[i]) &&
            ApilDeviceKind(&core.devices[i]) != APIL_DEVICE_IMAGE)
            devices.push_back(&core.devices[i]);
    return devices;
}

void who_is(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    IO_READER r{request->data, request->length};
    uint32_t low = 0, high = 0;
    // Octets left after the range make the request malformed.
    if (!read_range(r, &low, &high) || r.avail != 0)
        return;
    PELORIX_WHO_IS_INFO params{static_cast<int32_t>(low), static_cast<int32_t>(high)};
    if (!ApilOfferUnconfirmed(kWhoIs, *info, &params))
        return;
    const NADDRESS to = reply_address(*info);
    for (ApilDeviceRecord* d : answering_devices(*info))
        if (in_range(*d, low, high))
            ApilAnnounceDevice(d, &to, nullptr);
}

// What a Who-Has asks for: an identifier, or the content octets of a name.
struct WhoHas {
    PELORIX_WHO_HAS_INFO params{};
    uint8_t id[4] = {};
    // Null means the search is by identifier. Otherwise it points into the request's buffer and is
    // good only while that buffer is.
    const uint8_t* name = nullptr;
    uint32_t name_length = 0;
    // Backs params.Name, so it must live, and not be resized, while the hook uses the parameters.
    std::vector<uint8_t> decoded;
};

bool read_name(IO_READER& r, WhoHas& w) {
    uint32_t content = 0;
    const uint32_t header = ApilTagHeaderLength(r.next, r.avail, &content);
    // The name must fill the rest of the request: a header of 2 with 12 content octets needs
    // exactly 14 left.
    if (header == 0 || header + content != r.avail)
        return false;
    w.name = r.next + header;
    w.name_length = content;
    // Room for text that grows in decoding: 14 octets give 92. The size_t keeps the doubling from
    // wrapping in 32 bits.
    w.decoded.resize(2 * size_t{r.avail} + 64);
    ApilCursor text{w.decoded.data(), static_cast<uint32_t>(w.decoded.size())};
    uint32_t consumed = 0, set = 0;
    if (ApilDecodeStringOfAnySet(r.next, r.avail, &consumed, &set, &text) != APIL_RV_OK)
        return false;
    w.params.Type = PELORIX_WHO_HAS_BY_NAME;
    w.params.NameType = set;
    w.params.Name = w.decoded.data();
    return true;
}

bool read_who_has(const TL_BUFFER& request, WhoHas& w) {
    IO_READER r{request.data, request.length};
    uint32_t low = 0, high = 0;
    if (!read_range(r, &low, &high))
        return false;
    w.params.FilterMin = static_cast<int32_t>(low);
    w.params.FilterMax = static_cast<int32_t>(high);
    if (ApilNextIs(r, 2)) {
        PELORIX_OBJECT_ID id{};
        // One tag octet and four content octets must be all that is left, which is why the last
        // four octets of the request are the encoded identifier copied below.
        if (r.avail != 5 || !ApilReadContextObjectId(r, 2, &id))
            return false;
        std::memcpy(w.id, request.data + request.length - 4, 4);
        w.params.Type = PELORIX_WHO_HAS_BY_ID;
        w.params.ID = id;
        return true;
    }
    return ApilNextIs(r, 3) && read_name(r, w);
}

// The object of the device the request names, by identifier or by the
// content of its stored name.
bool same_name(ApilObjectRecord* object, const WhoHas& w) {
    uint8_t stored[1476];
    uint32_t length = 0, content = 0;
    if (ApilRetrievePropertyValue(object, PLX_PROP_OBJECT_NAME, -1, stored, sizeof stored, &length,
                                  nullptr) != APIL_RV_OK)
        return false;
    // The stored name and the requested one carry different tags, so only their contents are
    // compared. The content begins with the character set octet, so the same text in another set
    // does not match.
    const uint32_t header = ApilTagHeaderLength(stored, length, &content);
    return header != 0 && header + content == length && content == w.name_length &&
           std::memcmp(stored + header, w.name, content) == 0;
}

ApilObjectRecord* find_object(ApilDeviceRecord* device, const WhoHas& w) {
    ApilDataLock lock(static_cast<int32_t>(ApilCore().object_db_timeout));
    // The lock of answering_devices has been released by now, so the device is tested again under
    // this one.
    if (!lock.held() || !ApilIsDeviceValid(device))
        return nullptr;
    if (w.name == nullptr)
        return ApilFindObjectById(device, w.id);
    // The first valid object with the name wins; the identifier path above needs no such scan.
    for (uint32_t i = 0; i < device->object_capacity; ++i)
        if (ApilIsObjectValid(&device->objects[i]) && same_name(&device->objects[i], w))
            return &device->objects[i];
    return nullptr;
}

void who_has(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    WhoHas w;
    if (!read_who_has(*request, w) || !ApilOfferUnconfirmed(kWhoHas, *info, &w.params))
        return;
    const NADDRESS to = reply_address(*info);
    const auto low = static_cast<uint32_t>(w.params.FilterMin);
    const auto high = static_cast<uint32_t>(w.params.FilterMax);
    for (ApilDeviceRecord* d : answering_devices(*info)) {
        if (!in_range(*d, low, high))
            continue;
        if (ApilObjectRecord* o = find_object(d, w))
            ApilAnnounceObject(d, o, &to, nullptr);
    }
}

void i_am(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    ApilIAm a;
    // Only a request that decodes as a whole reaches the hook.
    if (ApilReadIAm(*request, &a))
        ApilCallIAmHook(*info, a.device_id, a.max_apdu, a.segmentation, a.vendor);
}

void i_have(uint32_t, TL_BUFFER* request, TSM_INFO* info) {
    const uint8_t* in = request->data;
    // The offsets follow from two identifiers of one tag octet and four content octets each:
    // contents at 1 and 6, name from 10. A request of 24 octets leaves 14 for the name.
    if (ApilIsIHave(*request))
        ApilCallIHaveHook(*info, in + 1, in + 6, in + 10, request->length - 10);
}

} // namespace

// Indexed by service choice, so the order is fixed and the null entries must keep their places:
// who_has has to stay at 7 and who_is at 8.
const ApilUnconfHandler kApilLocalDeviceUnconfHandlers[PLX_UNCONF_CHOICES] = {
    i_am,
    i_have,
    nullptr, // UnconfirmedCOVNotification (the core's)
    nullptr, // UnconfirmedEventNotification (the core's)
    ApilHandleUnconfPrivateTransfer,
    ApilHandleUnconfTextMessage,
    ApilHandleTimeSynchronization,
    who_has,
    who_is,
    ApilHandleTimeSynchronization,
};
