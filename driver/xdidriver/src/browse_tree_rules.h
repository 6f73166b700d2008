// The rules of the browse dialog without its widgets: what each tree level
// holds, the address a selection gives and whether it may be taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBacGeneral;

namespace xdi {

class BrowseTreeRules {
public:
    enum Level : int { kRoot = 0, kDevice = 1, kObject = 2, kProperty = 3 };

    struct Item {
        std::string text;
        int level;
        bool expandable;
    };

    static constexpr const char* kRootText = "Devices";
    static constexpr const char* kNoDevice = "No device";
    static constexpr const char* kTagMissing = "Tag must be specified";
    static constexpr const char* kTagTooLong =
        "The Tag name length is too long to be handled by Brelix.";
    // Addresses of this length or longer do not fit the host's buffer.
    static constexpr size_t kAddressRoom = 256;

    explicit BrowseTreeRules(CBacGeneral* client) : client_(client) {}

    // The children an item gets when it opens.
    std::vector<Item> Children(int level, const std::string& text) const;

    // The address of a selected item from its text and its ancestors'
    // texts, nearest first (the root included).
    static std::string Address(const std::string& text, const std::vector<std::string>& ancestors);
    // The message that refuses the selection, or none.
    static std::optional<std::string> Refusal(bool selected, const std::string& address);

private:
    std::vector<Item> Devices() const;
    std::vector<Item> Objects(const std::string& device) const;
    static std::vector<Item> Properties(const std::string& object);

    CBacGeneral* client_;
};

} // namespace xdi
