/*
 * Checks what is typed into dialogs and picks the properties to offer for an object type. The
 * number rules share one strict parser and add their own range; text that fails gives nothing, not
 * a substitute value.
 */
#include "DialogRules.h"

#include <algorithm>

#include "BacTexts.h"

namespace objscout {
namespace {

std::optional<uint32_t> WholeNumberUpTo(const std::string& text, uint32_t limit) {
    // Nine digits at most keep stoul and the cast within 32 bits, as 999999999 is the largest
    // possible input.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const uint32_t value = static_cast<uint32_t>(std::stoul(text));
    return value <= limit ? std::optional<uint32_t>(value) : std::nullopt;
}

} // namespace

std::optional<uint32_t> GroupSizeFrom(const std::string& text) {
    const std::optional<uint32_t> size = WholeNumberUpTo(text, kMaxGroupSize);
    return size && *size >= kMinGroupSize ? size : std::nullopt;
}

std::optional<uint16_t> NetworkFrom(const std::string& text) {
    // The limit makes the narrowing cast lossless: "65535" passes and "65536" gives nothing.
    const std::optional<uint32_t> network = WholeNumberUpTo(text, UINT16_MAX);
    return network ? std::optional<uint16_t>(static_cast<uint16_t>(*network)) : std::nullopt;
}

std::vector<uint32_t> OfferedProperties(uint32_t objectType,
                                        const std::vector<uint32_t>& available) {
    std::vector<uint32_t> offered;
    const PELORIX_PROPERTY_ID* standard = TxtObjectPropList(objectType);
    const uint32_t count = TxtObjectPropsNumber(objectType);
    for (uint32_t i = 0; standard != nullptr && i < count; ++i) {
        const uint32_t property = standard[i];
        // An empty available list means no restriction. The result keeps the order of the standard
        // list.
        if (available.empty() ||
            std::find(available.begin(), available.end(), property) != available.end())
            offered.push_back(property);
    }
    return offered;
}

} // namespace objscout
