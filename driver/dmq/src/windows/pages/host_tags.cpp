/*
 * Wraps the host's tag calls for the page rules: listing digital tags, finding an id by name, and
 * starting or ending a subscription. Failures turn into an empty list, a skipped tag or
 * kNoHostTag, so callers see no host error codes.
 */
#include "host_tags.h"

#include <cstring>

#include "brx_host.h"

namespace {

constexpr uint32_t kSubscribe = 1;
constexpr uint32_t kUnsubscribe = 2;

uint32_t TagIdCount(uint8_t hook) {
    uint32_t ids = 0;
    uint32_t live = 0;
    if (BrxGetGateCount(hook, &ids, &live, 0, 0) != BRX_OK)
        return 0;
    return ids;
}

} // namespace

std::vector<std::string> DigitalTagNames(uint8_t hook) {
    std::vector<std::string> names;
    const uint32_t count = TagIdCount(hook);
    for (uint32_t id = 0; id < count; ++id) {
        BRX_TAG_DEF def{};
        // The structure carries its own size, which has to be set before the host call.
        def.size = sizeof def;
        const uint16_t rc = BrxGetTagDef(hook, id, &def);
        // With a client, other errors skip just that id: if id 2 of 5 fails, 3 and 4 are still
        // read.
        if (rc == BRX_ERR_NO_TAG || (rc != BRX_OK && hook == BRX_NO_CLIENT))
            break;
        if (rc != BRX_OK || def.type != BRX_TYPE_DIGITAL)
            continue;
        // strnlen stops at the array's end, so a name that fills it without a terminator is read
        // correctly.
        names.emplace_back(def.name, strnlen(def.name, sizeof def.name));
    }
    return names;
}

uint32_t FindHostTag(uint8_t hook, const std::string& name) {
    uint32_t id = kNoHostTag;
    if (name.empty() || BrxGetGateId(hook, name.c_str(), &id) != BRX_OK)
        return kNoHostTag;
    return id;
}

void SubscribeHostTag(uint8_t hook, uint32_t tagId) {
    BrxRqGateMsg(hook, 1, &tagId, kSubscribe);
}

void UnsubscribeHostTag(uint8_t hook, uint32_t tagId) {
    BrxRqGateMsg(hook, 1, &tagId, kUnsubscribe);
}

// Each successful call sends a new subscription, so callers keep the id and pass it to
// UnsubscribeHostTag before registering again.
uint32_t RegisterHostTag(uint8_t hook, const std::string& name) {
    const uint32_t id = FindHostTag(hook, name);
    if (id != kNoHostTag)
        SubscribeHostTag(hook, id);
    return id;
}
