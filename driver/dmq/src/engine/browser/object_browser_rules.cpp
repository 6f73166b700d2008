/*
 * Builds the browser tree from the device cache and words the page's texts. BuildTreeContent goes
 * down from network to device, group and object, storing in each node the kind and number that
 * identify it. GetItemRef goes the opposite way, from a selected item up through its parents, so
 * the two have to agree on the nesting. Nothing is kept between calls; the tree is a copy that
 * later cache changes do not reach.
 */
#include "ObjectBrowserRules.h"

#include <cstdio>

#include "BacGeneral.h"
#include "XmlCach.h"
#include "pelorix_status.h"

namespace dmq::browser {

namespace {

// Prints twice: the first pass only measures, so a text of any length fits without being cut.
std::string Format(const char* format, auto... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    // snprintf returns a negative number on a formatting error, which becomes an empty text here.
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    // The extra 1 is the string's own terminator, which snprintf overwrites with another zero.
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

TreeNode GroupNode(const CXmlCach& cache, uint32_t network, uint32_t device, uint32_t type) {
    TreeNode group{{ItemKind::Group, type}, CXmlCach::GetObjectGroupName(type), kImageGroup, {}};
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    // A type without objects in the cache still gives its group node, so each device shows the
    // same groups.
    if (!cache.GetObjects(network, device, type, instances, names))
        return group;
    // Stops at the shorter list, so an instance without a name gives no node.
    for (size_t i = 0; i < instances.size() && i < names.size(); ++i)
        group.children.push_back({{ItemKind::Object, instances[i]}, names[i], kImageObject, {}});
    return group;
}

TreeNode DeviceNode(const CXmlCach& cache, uint32_t network, uint32_t device,
                    const std::string& name) {
    TreeNode node{{ItemKind::Device, device}, name, kImageNetwork, {}};
    // kGroupOrder sets both the order and the choice of groups; objects of a type missing from it
    // do not appear in the tree.
    for (uint32_t type : kGroupOrder)
        node.children.push_back(GroupNode(cache, network, device, type));
    return node;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

std::string NetworkText(uint32_t network, int32_t localNetwork) {
    // The cache's network 0 is the local one and is shown under its real number. With local number
    // 5 the text is "Network 5", while the node's value stays 0, the key that later cache lookups
    // need.
    const uint32_t shown = network == 0 ? static_cast<uint32_t>(localNetwork) : network;
    return Format("Network %u", shown);
}

std::string DeviceCountText(unsigned count) {
    return Format("Total count of device: %u", count);
}

TreeContent BuildTreeContent(const CXmlCach& cache, int32_t localNetwork) {
    TreeContent content;
    std::vector<uint32_t> networks;
    cache.GetNetworks(networks);
    for (uint32_t network : networks) {
        TreeNode node{
            {ItemKind::Network, network}, NetworkText(network, localNetwork), kImageNetwork, {}};
        std::vector<uint32_t> devices;
        std::vector<std::string> names;
        cache.GetDevices(network, devices, names);
        for (size_t i = 0; i < devices.size() && i < names.size(); ++i)
            node.children.push_back(DeviceNode(cache, network, devices[i], names[i]));
        // Has to come before the push below, which moves the node and its children away.
        content.deviceCount += static_cast<unsigned>(node.children.size());
        content.networks.push_back(std::move(node));
    }
    return content;
}

std::optional<ItemRef> GetItemRef(const std::vector<ItemData>& chain, bool wantObject) {
    // The chain starts at the selected item and climbs to its network.
    const std::vector<ItemKind> expected =
        wantObject
            ? std::vector{ItemKind::Object, ItemKind::Group, ItemKind::Device, ItemKind::Network}
            : std::vector{ItemKind::Device, ItemKind::Network};
    // A longer chain is accepted; only the leading items are compared.
    if (chain.size() < expected.size())
        return std::nullopt;
    for (size_t i = 0; i < expected.size(); ++i)
        if (chain[i].kind != expected[i])
            return std::nullopt;
    ItemRef ref;
    // The network is the last expected item and the device the one before it. The chain Object 3,
    // Group 20, Device 100, Network 0 gives network 0, device 100 and object type 20, instance 3.
    // Without an object the indexes are 1 and 0.
    ref.network = chain[expected.size() - 1].value;
    ref.device = chain[expected.size() - 2].value;
    if (wantObject) {
        ref.object.Type = chain[1].value;
        ref.object.InstNum = chain[0].value;
    }
    return ref;
}

std::optional<std::string> ReportErrorText(const std::string& operation, PELORIX_STATUS status,
                                           const PELORIX_ERROR* error, bool box) {
    // Only the message box is silent on success; the one-line form reports an OK status too.
    if (box && status == PELORIX_STATUS_OK)
        return std::nullopt;
    const char* separator = box ? "\r\n" : " - ";
    std::string text = Format("%s%s%s (%d)", operation.c_str(), separator,
                              CBacGeneral::GetStatusString(status), static_cast<int>(status));
    if (error == nullptr)
        return text;
    // The status tells which field of error has a meaning, so just that one is added. Other
    // statuses end after the status text and number.
    switch (status) {
    case PELORIX_STATUS_BACNET_ERROR:
        text += Format("%s%s (%d)", separator, CBacGeneral::GetErrorCodeString(error),
                       static_cast<int>(error->ErrorCode));
        break;
    case PELORIX_STATUS_BACNET_REJECT:
        text += Format("%s%s (%d)", separator, CBacGeneral::GetRejectReasonString(error),
                       static_cast<int>(error->RejectReason));
        break;
    case PELORIX_STATUS_BACNET_ABORT:
        text += Format("%s%s (%d)", separator, CBacGeneral::GetAbortReasonString(error),
                       static_cast<int>(error->AbortReason));
        break;
    default:
        break;
    }
    return text;
}

std::string ViewerLabel(const std::string& property, const std::string& item) {
    return "Value of " + Quoted(property) + " from " + Quoted(item);
}

std::string RemoveDeviceQuestion(const std::string& device) {
    return "Do you want to remove device " + Quoted(device) + " ?";
}

std::string RemoveObjectQuestion(const std::string& object) {
    return "Do you want to remove object " + Quoted(object) + " ?";
}

std::string BrowsingResultText(const std::vector<std::string>& added,
                               const std::vector<std::string>& updated) {
    // One device added and none updated gives "Device added: 1", a line with its name, a blank
    // line and "Device updated: 0".
    std::string text = Format("Device added: %d\r\n", static_cast<int>(added.size()));
    for (const std::string& name : added)
        text += "- " + name + "\r\n";
    text += Format("\r\nDevice updated: %d\r\n", static_cast<int>(updated.size()));
    for (const std::string& name : updated)
        text += "- " + name + "\r\n";
    return text;
}

} // namespace dmq::browser
