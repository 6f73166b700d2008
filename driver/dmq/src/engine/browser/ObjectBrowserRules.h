// The rules of the object browser page without its widgets: what the tree
// shows for a cache, how an item resolves to a device or an object, and the
// texts the page and its commands show or log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pelorix_status.h"
#include "plxaccess.h"

class CXmlCach;

namespace dmq::browser {

// The kind of a tree item, kept in its data beside a value.
enum class ItemKind : uint32_t { Network = 0, Device = 1, Group = 2, Object = 3 };

struct ItemData {
    ItemKind kind;
    uint32_t value; // network number, device instance, object type, object instance
};

// The images of the tree's image list.
enum TreeImage : int {
    kImageNetwork = 0,
    kImageNotOperational = 1,
    kImageOperational = 2,
    kImageObject = 3,
    kImageGroup = 7,
    kImageCount = 8,
};

// The object groups under each device, in the alphabetical order of their
// names.
inline constexpr uint32_t kGroupOrder[] = {23, 0,  1,  2,  18, 3,  4,  5,  6,  7,  8,  9, 10,
                                           11, 21, 22, 12, 13, 14, 19, 15, 16, 24, 17, 20};
inline constexpr size_t kGroupCount = sizeof kGroupOrder / sizeof kGroupOrder[0];

struct TreeNode {
    ItemData data;
    std::string text;
    int image;
    std::vector<TreeNode> children;
};

struct TreeContent {
    std::vector<TreeNode> networks;
    unsigned deviceCount = 0;
};

// The tree of the cache: networks in cache order, each device with every
// group, each group with its cached objects. Network 0 is labelled with
// localNetwork, the client layer's configured network number.
TreeContent BuildTreeContent(const CXmlCach& cache, int32_t localNetwork);
std::string NetworkText(uint32_t network, int32_t localNetwork);
std::string DeviceCountText(unsigned count);

struct ItemRef {
    uint32_t network = 0;
    uint32_t device = 0;
    PELORIX_OBJECT_ID object{};
};

// chain: the item's data, then its parent's, up to the root. With
// wantObject the item must be an object (under group, device and network);
// without, a device (under a network). Nothing for any other item.
std::optional<ItemRef> GetItemRef(const std::vector<ItemData>& chain, bool wantObject);

// The text of a failed request: "<operation><sep><status text> (<status>)"
// followed by the error, reject or abort reason of error. The separator is
// "\r\n" for a box and " - " for the log. Nothing for a success shown in a
// box.
std::optional<std::string> ReportErrorText(const std::string& operation, PELORIX_STATUS status,
                                           const PELORIX_ERROR* error, bool box);

// The viewer's text laid out: a line and one more tab after "{", a line and
// one tab less before "}", a line after each "," outside parentheses and
// quotes.
std::string FormatValueText(const std::string& text);
std::string ViewerLabel(const std::string& property, const std::string& item);

std::string RemoveDeviceQuestion(const std::string& device);
std::string RemoveObjectQuestion(const std::string& object);
std::string BrowsingResultText(const std::vector<std::string>& added,
                               const std::vector<std::string>& updated);

inline constexpr const char* kNotEditable = "This type of data is not editable.";
inline constexpr const char* kCreationNotAllowed = "Creation not allowed for\nthis type of object.";
inline constexpr const char* kInvalidInstance = "Invalid instance number";
inline constexpr const char* kConfirmationCaption = "Confirmation";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kBrowsingResultCaption = "Result of browsing";

// Refresh period of auto refresh, seconds.
inline constexpr int32_t kMinRefreshPeriod = 5;
inline constexpr int32_t kMaxRefreshPeriod = 3600;

} // namespace dmq::browser
