/*
 * Builds the browse tree one level at a time from the client's object tree and turns a selection
 * back into a tag address. Children picks the builder by the level of the opened item, and that
 * builder parses the item's text again, so the texts made here are also the keys for the next
 * level. Address joins the texts of the chosen path, and Refusal checks the selection and the
 * length of the result.
 */
#include "browse_tree_rules.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "BacGeneral.h"
#include "TagList.h"
#include "address_syntax.h"
#include "brx_host.h"
#include "driver_log.h"
#include "plxenums.h"

namespace xdi {

namespace {} // namespace

std::vector<BrowseTreeRules::Item> BrowseTreeRules::Children(int level,
                                                             const std::string& text) const {
    switch (level) {
    case kRoot:
        return Devices();
    case kDevice:
        return Objects(text);
    case kObject:
        return Properties(text);
    default:
        return {};
    }
}

std::vector<BrowseTreeRules::Item> BrowseTreeRules::Devices() const {
    std::vector<uint32_t> devices;
    if (client_ != nullptr)
        client_->GetDevLst(devices);
    std::sort(devices.begin(), devices.end());
    std::vector<Item> items;
    for (uint32_t d : devices)
        items.push_back({std::to_string(d), kDevice, true});
    // Without a client or devices the root still gets one item. It cannot be expanded, and Objects
    // would return nothing for its text because it is not a number.
    if (items.empty())
        items.push_back({kNoDevice, kDevice, false});
    return items;
}

std::vector<BrowseTreeRules::Item> BrowseTreeRules::Objects(const std::string& text) const {
    std::vector<Item> items;
    char* end = nullptr;
    const unsigned long device = std::strtoul(text.c_str(), &end, 10);
    // The whole text has to be a decimal number: "12" is looked up, while "12x" stops at the x and
    // gives no children.
    if (client_ == nullptr || end == text.c_str() || *end != '\0')
        return items;
    std::vector<PELORIX_OBJECT_ID> objects;
    client_->GetObjLst(static_cast<uint32_t>(device), objects);
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return a.Type != b.Type ? a.Type < b.Type : a.InstNum < b.InstNum;
    });
    for (const PELORIX_OBJECT_ID& o : objects) {
        const char* abbrev = GetObjTypeAbbrev(static_cast<int32_t>(o.Type));
        if (abbrev == nullptr) {
            BrxErr(kErrCode, "BAC ERROR: Browse Device %d failed: unknown object type %d",
                   static_cast<int>(device), static_cast<int>(o.Type));
            continue;
        }
        items.push_back({std::string(abbrev) + "." + std::to_string(o.InstNum), kObject, true});
    }
    return items;
}

std::vector<BrowseTreeRules::Item> BrowseTreeRules::Properties(const std::string& object) {
    std::vector<Item> items;
    // "AB.3" is cut to "AB" for the lookup; a text without a dot is used whole.
    const int32_t type = ObjectTypeOfAbbrev(object.substr(0, object.find('.')));
    if (type < 0) {
        BrxErr(kErrCode, "BAC ERROR: Browse Object %s failed: unknown object string",
               object.c_str());
        return items;
    }
    const auto objectType = static_cast<PELORIX_OBJECT_TYPE>(type);
    const PELORIX_PROPERTY_ID* list = CBacGeneral::GetObjectPropList(objectType);
    const unsigned n = CBacGeneral::GetObjectPropsNumber(objectType);
    bool hasArray = false;
    bool hasPriority = false;
    for (unsigned i = 0; list != nullptr && i < n; ++i) {
        const char* abbrev = GetPropAbbrev(list[i]);
        if (abbrev == nullptr)
            continue;
        // Both flags are set after the abbreviation test, so a priority array without an
        // abbreviation does not bring in the extra priority item below.
        hasArray = hasArray || list[i] == PLX_PROP_PRIORITY_ARRAY;
        hasPriority = hasPriority || list[i] == PLX_PROP_PRIORITY;
        items.push_back({abbrev, kProperty, false});
    }
    // The priority tag of a commandable object can be chosen too.
    if (hasArray && !hasPriority)
        items.push_back({GetPropAbbrev(PLX_PROP_PRIORITY), kProperty, false});
    return items;
}

// With text "PV" and ancestors "AB.3", "12" and the root, the address grows to "AB.3.PV" and then
// to "12.AB.3.PV". Comparing i + 1 keeps an empty ancestor list from wrapping below zero.
std::string BrowseTreeRules::Address(const std::string& text,
                                     const std::vector<std::string>& ancestors) {
    std::string address = text;
    // Every ancestor but the root (the one without a parent of its own).
    for (size_t i = 0; i + 1 < ancestors.size(); ++i)
        address = ancestors[i] + "." + address;
    return address;
}

std::optional<std::string> BrowseTreeRules::Refusal(bool selected, const std::string& address) {
    if (!selected)
        return std::string(kTagMissing);
    // The host's buffer also holds the terminating zero, so 255 characters pass and 256 are
    // refused.
    if (address.size() >= kAddressRoom)
        return std::string(kTagTooLong);
    return std::nullopt;
}

} // namespace xdi
