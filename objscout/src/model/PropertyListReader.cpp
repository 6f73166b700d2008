#include <vector>

#include "BacTexts.h"
#include "ObjectListReader.h"

namespace objscout {
namespace {

// Room for the items of one ReadPropertyMultiple of all.
constexpr DWORD kPropertyItems = 128;

std::vector<uint32_t> StandardProperties(uint32_t type) {
    if (type > PLX_OBJ_LAST_STANDARD)
        return {PLX_PROP_OBJECT_IDENTIFIER, PLX_PROP_OBJECT_NAME, PLX_PROP_OBJECT_TYPE};
    const PELORIX_PROPERTY_ID* list = TxtObjectPropList(static_cast<PELORIX_OBJECT_TYPE>(type));
    const uint32_t count = TxtObjectPropsNumber(static_cast<PELORIX_OBJECT_TYPE>(type));
    if (list == nullptr)
        return {};
    return std::vector<uint32_t>(list, list + count);
}

} // namespace

void ReadPropertyList(CBrowserDevice& device, CBrowserObject& object) {
    // The library decodes every value into its item, so each item has a
    // value buffer of its own, though only the identifiers are kept.
    std::vector<PELORIX_RPM_RESULT_ITEM> items(kPropertyItems);
    std::vector<BYTE> buffers(size_t{kPropertyItems} * kValueBufferSize);
    for (DWORD i = 0; i < kPropertyItems; ++i)
        PelorixInitContentsToBuf(&items[i].Value, &buffers[size_t{i} * kValueBufferSize],
                                 kValueBufferSize);
    PELORIX_RPM_RAW_RESULT_LIST result{};
    PelorixInitRPMRawResultList(&result, items.data(), kPropertyItems);
    PELORIX_PROP_REFERENCE all{PLX_PROP_ALL, kNoIndex};
    PELORIX_RPM_HOOK_LIST asked{object.Id(), 1, &all};
    const PELORIX_RPM_HOOK_INFO request{1, &asked};
    PELORIX_ERROR error{};
    if (device.ReadPropertyMultiple(request, &result, error) != PELORIX_STATUS_OK) {
        object.SetProperties(StandardProperties(object.type));
        return;
    }
    std::vector<uint32_t> ids;
    const DWORD held = PelorixGetRPMRawResultListCount(&result, PELORIX_COUNT_HELD);
    for (DWORD i = 0; i < held && i < kPropertyItems; ++i)
        ids.push_back(PelorixGetRPMResultItemID(PelorixGetRPMRawResultListItemPtr(&result, i)));
    object.SetProperties(std::move(ids));
}

} // namespace objscout
