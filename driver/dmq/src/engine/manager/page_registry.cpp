#include <array>
#include <mutex>

#include "DmqConsole.h"

namespace {

std::mutex g_pagesLock;
std::array<IDmqPage*, static_cast<size_t>(DmqPageSlot::Count)> g_pages{};

// A copy of the list, so that the steps run without the registry's lock.
std::array<IDmqPage*, static_cast<size_t>(DmqPageSlot::Count)> Pages() {
    std::lock_guard guard(g_pagesLock);
    return g_pages;
}

} // namespace

void DmqRegisterPage(DmqPageSlot slot, IDmqPage* page) {
    std::lock_guard guard(g_pagesLock);
    g_pages.at(static_cast<size_t>(slot)) = page;
}

void GatherAllPages() {
    for (IDmqPage* page : Pages()) {
        if (page != nullptr) {
            page->Gather();
        }
    }
}

void ApplyAllPages() {
    for (IDmqPage* page : Pages()) {
        if (page != nullptr) {
            page->Apply();
        }
    }
}
