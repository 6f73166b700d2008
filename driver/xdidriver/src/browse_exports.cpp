/*
 * Hands the host a heap copy of the browse list and takes it back. BrowseEx holds the shared
 * client just long enough to gather the entries, then copies them into a calloc block, which stays
 * with the record until BrowseFree releases it. Both calls check the record's size before they
 * touch a field.
 */
#include "browse_exports.h"

#include <cstdlib>
#include <cstring>

#include "BacGeneral.h"
#include "browse_list.h"
#include "shared_client.h"

namespace xdi {

namespace {

constexpr int kBrowseOk = 0;
constexpr int kBadRecord = 1;
constexpr int kNoClient = 3;

// The record of this build's size: a record of another layout (the 32-bit
// one of 12 bytes among them) is refused untouched.
bool ValidRecord(const XDI_BROWSE* browse) {
    return browse != nullptr && browse->size == sizeof(XDI_BROWSE);
}

} // namespace

int BrowseEx(XDI_BROWSE* browse) {
    if (!ValidRecord(browse))
        return kBadRecord;
    browse->count = 0;
    browse->entries = nullptr;
    CBacGeneral* client = HoldClient();
    if (client == nullptr)
        return kNoClient;
    if (client->InitClient() != PELORIX_STATUS_OK) {
        DropClient(client);
        return kNoClient;
    }
    const std::vector<XDI_BROWSE_ENTRY> entries = BrowseEntries(*client);
    client->CloseInstance();
    DropClient(client);
    if (entries.empty())
        return kBrowseOk;
    auto* list =
        static_cast<XDI_BROWSE_ENTRY*>(std::calloc(entries.size(), sizeof(XDI_BROWSE_ENTRY)));
    // The record was emptied before the client was asked, so this return leaves count 0 and null
    // entries.
    if (list == nullptr)
        return kNoClient;
    std::memcpy(list, entries.data(), entries.size() * sizeof *list);
    browse->entries = list;
    browse->count = static_cast<uint32_t>(entries.size());
    return kBrowseOk;
}

int BrowseFree(XDI_BROWSE* browse) {
    if (!ValidRecord(browse))
        return kBadRecord;
    // free accepts null, and clearing both fields makes a second BrowseFree on the record do
    // nothing.
    std::free(browse->entries);
    browse->entries = nullptr;
    browse->count = 0;
    return kBrowseOk;
}

} // namespace xdi
