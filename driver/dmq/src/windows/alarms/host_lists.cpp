/*
 * Queries the host and turns its answers into standard strings and vectors. Each list is copied
 * before the host's memory is released, so callers never hold host pointers. A failed call yields
 * an empty result, which looks the same as an empty list.
 */
#include "host_lists.h"

#include <cstring>

#include "AlarmDialogRules.h"
#include "brx_host.h"

namespace dmq::alarms {

namespace {

using ListCall = uint16_t (*)(BRX_LIST_ITEM**, uint32_t*);

std::string ItemName(const BRX_LIST_ITEM& item) {
    // The length is bounded by the array, so a name that fills it with no terminator is still read
    // correctly.
    return std::string(item.name, strnlen(item.name, sizeof item.name));
}

std::vector<HostListItem> Take(BRX_LIST_ITEM* items, uint32_t count) {
    std::vector<HostListItem> list;
    // A null array is taken as empty, whatever count says.
    for (uint32_t i = 0; items != nullptr && i < count; ++i)
        list.push_back({items[i].value, ItemName(items[i])});
    return list;
}

std::vector<HostListItem> HostList(ListCall call) {
    BRX_LIST_ITEM* items = nullptr;
    uint32_t count = 0;
    if (call(&items, &count) != BRX_OK)
        return {};
    std::vector<HostListItem> list = Take(items, count);
    // The items must be copied by now, as they belong to the host and are gone after this call.
    // The failure path above returns without releasing.
    BrxReleaseList(items);
    return list;
}

std::vector<std::string> Names(const std::vector<HostListItem>& items) {
    std::vector<std::string> names;
    for (const HostListItem& item : items)
        names.push_back(item.name);
    return names;
}

} // namespace

std::vector<HostListItem> HostAccessGroups() {
    return HostList(UMGetAccessGroupList);
}
std::vector<HostListItem> HostAlertGroups() {
    return HostList(UMGetAlertGroupList);
}
std::vector<std::string> HostImages() {
    return Names(HostList(ZfrGetImageList));
}
std::vector<std::string> HostContexts() {
    return Names(HostList(NethermodGetSubLevelList));
}

// This can't go through HostList: the call also takes a client and an item kind, and its list has
// a release function of its own.
std::vector<std::string> HostWindows(uint8_t client) {
    BRX_LIST_ITEM* items = nullptr;
    uint32_t count = 0;
    if (BrxUtlGetAppItemNameList(client, BRX_APP_ITEM_WINDOW, &items, &count) != BRX_OK)
        return {};
    std::vector<std::string> names;
    for (const HostListItem& item : Take(items, count))
        names.push_back(WindowListName(item.name));
    BrxUtlReleaseAppItemNameList(items);
    return names;
}

std::string HostApplicationName(uint8_t client) {
    char name[256] = {};
    if (BrxGetApplicationName(client, name, sizeof name) != BRX_OK)
        return {};
    return std::string(name, strnlen(name, sizeof name));
}

std::string HostWorkingFolder() {
    char folder[4096] = {};
    // The call fills in an extension as well; it is dropped and only the folder is returned.
    char extension[64] = {};
    if (BrxGetFilePathSufix(BRX_PATH_WORKDIR, folder, sizeof folder, extension, sizeof extension) !=
        BRX_OK)
        return {};
    return std::string(folder, strnlen(folder, sizeof folder));
}

} // namespace dmq::alarms
