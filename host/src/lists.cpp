// The host's name lists: access groups, alert-recipient groups, application
// items of kind 112 (windows), image names and sub-levels, in the order they
// were configured. Each list handed out is a copy the caller releases.
#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "brx_sim.h"
#include "host_internal.h"

namespace {

// Keeps one in-memory list per list number behind a single mutex. BrxSimAddListItem appends to a
// list, and the getters each pick a fixed list and go through hand_out, which copies it whole into
// fresh memory. A caller's copy therefore stays unchanged while more items are added, until a
// release function frees it.
std::mutex g_listsMutex;
// Indexed directly by list number, hence the one extra element. Number 0 is refused on adding, so
// slot 0 stays empty.
std::array<std::vector<BRX_LIST_ITEM>, BRX_SIM_LIST_IMAGES + 1> g_lists;

uint16_t hand_out(uint32_t list, BRX_LIST_ITEM** items, uint32_t* count) {
    if (items == nullptr || count == nullptr)
        return BRX_ERR_PARAM;
    std::lock_guard lock(g_listsMutex);
    const auto& l = g_lists[list];
    *items = nullptr;
    *count = 0;
    // An empty list is a success with a null pointer and count 0, so null alone is no sign of an
    // error.
    if (l.empty())
        return BRX_OK;
    // The release functions call std::free, so this must stay a C allocation.
    auto* copy = static_cast<BRX_LIST_ITEM*>(std::calloc(l.size(), sizeof(BRX_LIST_ITEM)));
    if (copy == nullptr)
        return BRX_ERR_REFUSED;
    std::copy(l.begin(), l.end(), copy);
    *items = copy;
    *count = static_cast<uint32_t>(l.size());
    return BRX_OK;
}

} // namespace

extern "C" {

uint16_t BrxSimAddListItem(uint32_t list, uint32_t value, const char* name) {
    if (list == 0 || list >= g_lists.size() || name == nullptr || name[0] == '\0')
        return BRX_ERR_PARAM;
    BRX_LIST_ITEM item{};
    item.value = value;
    // A name that does not fit with its terminating zero is refused, not cut, and the list stays
    // as it was.
    if (!brxsim::copy_out(name, item.name, sizeof item.name))
        return BRX_ERR_SPACE;
    std::lock_guard lock(g_listsMutex);
    g_lists[list].push_back(item);
    return BRX_OK;
}

uint16_t UMGetAccessGroupList(BRX_LIST_ITEM** items, uint32_t* count) {
    return hand_out(BRX_SIM_LIST_ACCESS_GROUPS, items, count);
}

uint16_t UMGetAlertGroupList(BRX_LIST_ITEM** items, uint32_t* count) {
    return hand_out(BRX_SIM_LIST_ALERT_GROUPS, items, count);
}

uint16_t BrxUtlGetAppItemNameList(uint8_t id, uint32_t kind, BRX_LIST_ITEM** items,
                                  uint32_t* count) {
    if (kind != BRX_APP_ITEM_WINDOW)
        return BRX_ERR_PARAM;
    if (!brxsim::client_exists(id))
        return BRX_ERR_CLIENT;
    return hand_out(BRX_SIM_LIST_WINDOWS, items, count);
}

void BrxUtlReleaseAppItemNameList(BRX_LIST_ITEM* items) {
    std::free(items);
}

uint16_t ZfrGetImageList(BRX_LIST_ITEM** items, uint32_t* count) {
    return hand_out(BRX_SIM_LIST_IMAGES, items, count);
}

uint16_t NethermodGetSubLevelList(BRX_LIST_ITEM** items, uint32_t* count) {
    return hand_out(BRX_SIM_LIST_SUBLEVELS, items, count);
}

void BrxReleaseList(BRX_LIST_ITEM* items) {
    std::free(items);
}

int32_t MacrosDef(void*) {
    return 1;
}

} // extern "C"
