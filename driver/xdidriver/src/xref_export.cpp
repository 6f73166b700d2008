// The control tags of the console's settings as the host's cross-reference:
// the history-transfer control tag first, then the network-control tags.
// The settings are read from dmq.ini into a record of this call's own, so a
// running console's record (with its unsaved edits) is never touched.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AllPropPages.h"
#include "browse_exports.h"

namespace xdi {

namespace {

constexpr uint16_t kXrefWritten = 1;
constexpr uint16_t kXrefFailed = 0;
// A name the host does not know keeps this id.
constexpr uint32_t kUnknownTag = 0xFFFFFFFF;

std::vector<std::string> ControlTagNames(const AllPropPages& pages) {
    std::vector<std::string> names;
    if (!pages.history.controlTag.empty())
        names.push_back(pages.history.controlTag);
    for (const NetworkControlTag& tag : pages.general.networkTags)
        if (!tag.tagName.empty())
            names.push_back(tag.tagName);
    return names;
}

} // namespace

uint16_t XRefGet(XDI_XREF_ENTRY** entries, uint16_t* count) {
    if (entries == nullptr || count == nullptr)
        return kXrefFailed;
    *entries = nullptr;
    *count = 0;
    uint8_t client = BRX_NO_CLIENT;
    if (BrxMkClient("BrxXRefGetXdiBcnData", 1, 0, &client) != BRX_OK)
        return kXrefFailed;
    AllPropPages pages;
    loadAllProps(DmqIniPath().c_str(), pages);
    std::vector<std::string> names = ControlTagNames(pages);
    if (names.size() > UINT16_MAX)
        names.resize(UINT16_MAX);
    XDI_XREF_ENTRY* list = nullptr;
    if (!names.empty()) {
        list = static_cast<XDI_XREF_ENTRY*>(std::calloc(names.size(), sizeof(XDI_XREF_ENTRY)));
        if (list == nullptr) {
            BrxRmClient(client);
            return kXrefFailed;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        XDI_XREF_ENTRY& e = list[i];
        std::strncpy(e.name, names[i].c_str(), sizeof e.name - 1);
        e.tagId = kUnknownTag;
        BrxGetGateId(client, e.name, &e.tagId);
    }
    BrxRmClient(client);
    *entries = list;
    *count = static_cast<uint16_t>(names.size());
    return kXrefWritten;
}

uint16_t XRefRelease(XDI_XREF_ENTRY* entries) {
    std::free(entries);
    return kXrefWritten;
}

} // namespace xdi
