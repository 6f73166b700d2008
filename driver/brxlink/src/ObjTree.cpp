/*
 * Fills the tree from an XML cache file and answers browse and name queries from it. Load builds a
 * device completely, adding its objects through DeviceNode::Add, before AddDevice puts it into the
 * tree. Queries that take a device number go through Device, and the object lists also through
 * ForObjects. List queries append to out without clearing it; single-value queries return false
 * and leave out untouched when nothing matches.
 */
#include "ObjTree.h"

#include <tinyxml2.h>

#include <cctype>

#include "ObjTreeFile.h"
#include "plxenums.h"

namespace {

// The decimal number at the start of an attribute; 0 when it is missing or
// does not start with a digit. Digits past the range of 32 bits wrap, as a
// plain decimal reader does; the caller's lookups then simply miss.
uint32_t DecimalAttribute(const tinyxml2::XMLElement* element, const char* name) {
    // Reading stops at the first character that is not a digit: "12 a" gives 12 and "-5" gives 0.
    // 4294967297 ends as 429496729 * 10 + 7, which wraps to 1.
    const char* text = element->Attribute(name);
    uint32_t value = 0;
    for (; text != nullptr && std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

std::string TextAttribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    return text != nullptr ? text : "";
}

// Takes the name over for node; the node it pointed at before stays owned
// by its number.
template <typename Node>
void Name(std::map<std::string, Node*>& index, const std::string& name, Node* node) {
    index[name] = node;
}

// Drops the name entry of a node that is being freed, if it still points at
// that node.
template <typename Node> void Unname(std::map<std::string, Node*>& index, const Node* node) {
    auto it = index.find(node->name);
    if (it != index.end() && it->second == node)
        index.erase(it);
}

} // namespace

void CObjTree::DeviceNode::Add(std::unique_ptr<ObjectNode> object) {
    const Key key{object->id.Type, object->id.InstNum};
    auto& slot = byId[key];
    // This has to come before the slot is overwritten: that frees the old node, whose name Unname
    // still reads, and the name index would keep a dangling pointer.
    if (slot)
        Unname(byName, slot.get());
    types.insert(static_cast<int>(object->id.Type));
    // The raw pointer is stored before the move, which leaves object null but keeps the node at
    // its address.
    Name(byName, object->name, object.get());
    slot = std::move(object);
}

void CObjTree::AddDevice(std::unique_ptr<DeviceNode> device) {
    // The devices of all networks share this index, so an instance repeated in another network
    // replaces the whole earlier device, objects included; the two are not merged.
    auto& slot = byInstance_[device->id.InstNum];
    if (slot)
        Unname(byName_, slot.get());
    Name(byName_, device->name, device.get());
    slot = std::move(device);
}

bool CObjTree::Load(const char* file, std::string* refusal) {
    // Clearing first means that a failed load leaves an empty tree, not the previous one.
    Clear();
    tinyxml2::XMLDocument document;
    std::string refused;
    const bool loaded = LoadObjTreeDocument(document, file, refused);
    if (refusal != nullptr)
        *refusal = refused;
    if (!loaded)
        return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("ObjTree");
    if (root == nullptr)
        return false;
    for (auto* network = root->FirstChildElement("Network"); network != nullptr;
         network = network->NextSiblingElement("Network"))
        for (auto* dev = network->FirstChildElement("Device"); dev != nullptr;
             dev = dev->NextSiblingElement("Device")) {
            auto device = std::make_unique<DeviceNode>();
            device->id = {PLX_OBJ_DEVICE, DecimalAttribute(dev, "Instance")};
            device->name = TextAttribute(dev, "Name");
            device->desc = TextAttribute(dev, "Desc");
            for (auto* type = dev->FirstChildElement("Type"); type != nullptr;
                 type = type->NextSiblingElement("Type"))
                for (auto* obj = type->FirstChildElement("Object"); obj != nullptr;
                     obj = obj->NextSiblingElement("Object")) {
                    auto object = std::make_unique<ObjectNode>();
                    object->id = {DecimalAttribute(type, "Id"), DecimalAttribute(obj, "Instance")};
                    object->name = TextAttribute(obj, "Name");
                    object->desc = TextAttribute(obj, "Desc");
                    device->Add(std::move(object));
                }
            AddDevice(std::move(device));
        }
    return true;
}

void CObjTree::Clear() {
    byName_.clear();
    byInstance_.clear();
}

const CObjTree::DeviceNode* CObjTree::Device(uint32_t instance) const {
    auto it = byInstance_.find(instance);
    return it == byInstance_.end() ? nullptr : it->second.get();
}

bool CObjTree::FindDev(uint32_t device) const {
    return Device(device) != nullptr;
}

void CObjTree::GetDevList(std::vector<uint32_t>& out) const {
    for (const auto& [instance, node] : byInstance_)
        out.push_back(instance);
}

void CObjTree::GetDevNames(std::vector<std::string>& out) const {
    // These come from the name index, sorted and without repeats; a device whose name a later one
    // took over is absent here although GetDevList still has it.
    for (const auto& [name, node] : byName_)
        out.push_back(name);
}

void CObjTree::GetObjTypes(uint32_t device, std::vector<int>& out) const {
    if (const DeviceNode* node = Device(device))
        out.insert(out.end(), node->types.begin(), node->types.end());
}

// Keys sort by type, then by instance, so the objects of one type lie side by side. With the keys
// (1,5), (2,1), (2,7) and (3,0), type 2 sets first to (2,1) and last to (3,0), and two objects are
// visited. A type without objects gives first == last and no visit. The template can be defined
// here because its callers are in this file.
template <typename Visit> void CObjTree::ForObjects(uint32_t device, int type, Visit visit) const {
    const DeviceNode* node = Device(device);
    if (node == nullptr)
        return;
    auto first = node->byId.begin();
    auto last = node->byId.end();
    if (type != -1) {
        const auto t = static_cast<uint32_t>(type);
        first = node->byId.lower_bound({t, 0});
        last = node->byId.upper_bound({t, PELORIX_MAX_INSTANCE});
    }
    for (; first != last; ++first)
        visit(*first->second);
}

void CObjTree::GetObjList(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out, int type) const {
    ForObjects(device, type, [&](const ObjectNode& object) { out.push_back(object.id); });
}

void CObjTree::GetObjNames(uint32_t device, std::vector<std::string>& out, int type) const {
    // Goes by identifier, unlike GetDevNames, so objects that share a name are each listed, in the
    // same order as in GetObjList.
    ForObjects(device, type, [&](const ObjectNode& object) { out.push_back(object.name); });
}

bool CObjTree::GetDevName(uint32_t device, std::string& out) const {
    const DeviceNode* node = Device(device);
    if (node == nullptr)
        return false;
    out = node->name;
    return true;
}

bool CObjTree::GetDevInstByName(const std::string& name, uint32_t& out) const {
    // The match is exact and case-sensitive; of devices that share a name, the one that took it
    // last answers.
    auto it = byName_.find(name);
    if (it == byName_.end())
        return false;
    out = it->second->id.InstNum;
    return true;
}

bool CObjTree::GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object,
                          std::string& out) const {
    const DeviceNode* node = Device(device);
    if (node == nullptr)
        return false;
    auto it = node->byId.find({object.Type, object.InstNum});
    if (it == node->byId.end())
        return false;
    out = it->second->name;
    return true;
}

bool CObjTree::GetObjIdByName(uint32_t device, const std::string& name,
                              PELORIX_OBJECT_ID& out) const {
    const DeviceNode* node = Device(device);
    if (node == nullptr)
        return false;
    auto it = node->byName.find(name);
    if (it == node->byName.end())
        return false;
    out = it->second->id;
    return true;
}
