/*
 * Holds the object tree as an XML document and answers lookups and edits directly on its elements.
 * Loading or discovery fills the document; Save writes it to a temporary file, renames that into
 * place and has the client reload. Beside the document, m_devices maps network and instance to raw
 * element pointers, so each step that removes or replaces devices must end with IndexDevices
 * before the next lookup. Edits stay in memory until Save is called. Merge copies devices from
 * another cache, matching them by the text of their attributes and not by number.
 */
#include "XmlCach.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "ObjTreeFile.h"
#include "latin1_document.h"
#include "xml_cach_nodes.h"

using tinyxml2::XMLElement;
using namespace dmq::objtree;

namespace {

// The network fills the upper 32 bits, so no two pairs share a key: network 2, instance 5 gives
// 8589934597. The cast comes first because a 32-bit value cannot be shifted by 32.
uint64_t DeviceKey(uint32_t network, uint32_t instance) {
    return static_cast<uint64_t>(network) << 32 | instance;
}

// A network's devices by their Instance text, each list in the file's
// order, as a merge finds them.
using DevicesByText = std::unordered_map<std::string, std::deque<XMLElement*>>;

// Devices without an Instance attribute are left out, so a merge never replaces them.
DevicesByText DevicesOf(XMLElement* network) {
    DevicesByText devices;
    for (XMLElement* device = network->FirstChildElement(kDevice); device != nullptr;
         device = device->NextSiblingElement(kDevice))
        if (const char* text = device->Attribute(kInstance))
            devices[text].push_back(device);
    return devices;
}

} // namespace

CXmlCach::CXmlCach(bool load, IObjectTreeClient* client)
    : m_client(client != nullptr ? *client : BacGeneralTreeClient()),
      // Names and descriptions keep their blanks: this document only, not
      // every document of the process.
      m_doc(true, tinyxml2::PRESERVE_WHITESPACE), m_fileName(kFileName) {
    if (!load || Load("CXmlCach::CXmlCach"))
        return;
    // Written only when discovery succeeds; a failed one leaves the file as it is.
    if (Refresh(nullptr, nullptr))
        Save();
}

CXmlCach::~CXmlCach() = default;

void CXmlCach::Log(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    // Cuts a message longer than 511 characters instead of overrunning the buffer.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    m_client.LogErr(line);
}

bool CXmlCach::Load(const char* caller) {
    m_doc.Clear();
    std::string refusal;
    const bool loaded = LoadObjTreeDocument(m_doc, m_fileName.c_str(), refusal);
    // Drops whatever a failed load left behind, so the cache is either a whole tree or empty.
    if (!loaded)
        m_doc.Clear();
    if (!refusal.empty())
        Log("%s: %s", caller, refusal.c_str());
    // Needed after a failed load too, because clearing the document destroyed the elements the old
    // index pointed to.
    IndexDevices();
    return loaded;
}

void CXmlCach::IndexDevices() {
    m_devices.clear();
    std::unordered_set<uint32_t> networks;
    XMLElement* root = Root();
    for (XMLElement* network = root != nullptr ? root->FirstChildElement(kNetwork) : nullptr;
         network != nullptr; network = network->NextSiblingElement(kNetwork)) {
        uint32_t id = 0;
        // A lookup takes the first network of a number, and its devices.
        if (!ReadNumber(network, kId, id) || !networks.insert(id).second)
            continue;
        for (XMLElement* device = network->FirstChildElement(kDevice); device != nullptr;
             device = device->NextSiblingElement(kDevice)) {
            uint32_t instance = 0;
            // emplace keeps an existing entry, so of two devices with the same number in a network
            // the first is found.
            if (ReadNumber(device, kInstance, instance))
                m_devices.emplace(DeviceKey(id, instance), device);
        }
    }
}

// Rewrites a leading declaration in place, since XML allows only one and only at the very start.
void CXmlCach::Declare() {
    tinyxml2::XMLNode* first = m_doc.FirstChild();
    if (first != nullptr && first->ToDeclaration() != nullptr)
        first->SetValue(kDeclaration);
    else
        m_doc.InsertFirstChild(m_doc.NewDeclaration(kDeclaration));
}

XMLElement* CXmlCach::Root() const {
    // The const overload of tinyxml2 yields const elements, while the const readers and the
    // editing methods share these lookups; the cast serves both.
    return const_cast<tinyxml2::XMLDocument&>(m_doc).FirstChildElement(kObjTree);
}

XMLElement* CXmlCach::FindNetwork(uint32_t network) const {
    return FindChild(Root(), kNetwork, kId, network);
}

XMLElement* CXmlCach::FindDevice(uint32_t network, uint32_t device) const {
    const auto found = m_devices.find(DeviceKey(network, device));
    return found != m_devices.end() ? found->second : nullptr;
}

void CXmlCach::Reload() {
    Load("CXmlCach::Reload");
}

void CXmlCach::Save() {
    // A temporary file renamed over the old one: brxlink never reads a
    // half-written tree, and a failed write keeps the previous file.
    const std::string temporary = m_fileName + ".tmp";
    // An empty document gets no declaration.
    if (Root() != nullptr)
        Declare();
    if (!WriteLatin1Document(m_doc, temporary)) {
        Log("CXmlCach::Save: cannot write %s: %s", temporary.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
    } else if (std::rename(temporary.c_str(), m_fileName.c_str()) != 0) {
        Log("CXmlCach::Save: cannot replace %s", m_fileName.c_str());
        std::remove(temporary.c_str());
    }
    // Reached after a failed write as well as after a good one.
    m_client.LoadDir();
}

// False means there is no tree at all; a tree without networks gives true and an empty list.
// Networks whose number cannot be read are skipped.
bool CXmlCach::GetNetworks(std::vector<uint32_t>& networks) const {
    networks.clear();
    XMLElement* root = Root();
    if (root == nullptr)
        return false;
    for (XMLElement* network = root->FirstChildElement(kNetwork); network != nullptr;
         network = network->NextSiblingElement(kNetwork)) {
        uint32_t id;
        if (ReadNumber(network, kId, id))
            networks.push_back(id);
    }
    return true;
}

// An unknown network gives true with empty lists, unlike GetObjects, which returns false when the
// device or group is missing.
bool CXmlCach::GetDevices(uint32_t network, std::vector<uint32_t>& instances,
                          std::vector<std::string>& names) const {
    instances.clear();
    names.clear();
    XMLElement* found = FindNetwork(network);
    if (found == nullptr)
        return true;
    ListChildren(found, kDevice, instances, names);
    return true;
}

bool CXmlCach::GetObjects(uint32_t network, uint32_t device, uint32_t type,
                          std::vector<uint32_t>& instances, std::vector<std::string>& names) const {
    instances.clear();
    names.clear();
    XMLElement* group = FindChild(FindDevice(network, device), kType, kId, type);
    if (group == nullptr)
        return false;
    ListChildren(group, kObject, instances, names);
    return true;
}

bool CXmlCach::GetDeviceAttribute(uint32_t network, uint32_t device, const char* attribute,
                                  std::string& text) const {
    XMLElement* found = FindDevice(network, device);
    const char* value = found != nullptr ? found->Attribute(attribute) : nullptr;
    if (value == nullptr)
        return false;
    text = value;
    return true;
}

bool CXmlCach::GetDeviceAddress(uint32_t network, uint32_t device, PELORIX_ADDRESS& address) const {
    // Cleared first, so an unknown device leaves no stale address with the caller.
    address = PELORIX_ADDRESS{};
    XMLElement* found = FindDevice(network, device);
    return found != nullptr &&
           ParseAddress(found->Attribute(kAddressInfo), found->Attribute(kAddress), address);
}

bool CXmlCach::GetDeviceServices(uint32_t network, uint32_t device,
                                 PELORIX_BIT_STRING& services) const {
    services = PELORIX_BIT_STRING{};
    XMLElement* found = FindDevice(network, device);
    return found != nullptr && ParseServices(found->Attribute(kServices), services);
}

bool CXmlCach::GetRefreshTime(std::string& text) const {
    XMLElement* root = Root();
    const char* value = root != nullptr ? root->Attribute(kRefreshTime) : nullptr;
    if (value == nullptr)
        return false;
    text = value;
    return true;
}

// Lists devices across all networks, so an instance number present on two networks can appear
// twice.
void CXmlCach::GetDeviceInstances(std::vector<uint32_t>& instances) const {
    instances.clear();
    std::vector<std::string> names;
    XMLElement* root = Root();
    for (XMLElement* network = root != nullptr ? root->FirstChildElement(kNetwork) : nullptr;
         network != nullptr; network = network->NextSiblingElement(kNetwork)) {
        std::vector<uint32_t> some;
        ListChildren(network, kDevice, some, names);
        instances.insert(instances.end(), some.begin(), some.end());
    }
}

// Counts the listed devices and not m_devices, which keeps one entry for each pair of network and
// instance.
int CXmlCach::GetDeviceCount() const {
    std::vector<uint32_t> instances;
    GetDeviceInstances(instances);
    return static_cast<int>(instances.size());
}

// Takes the network out as well once its last child has gone, so no empty network stays in the
// tree.
bool CXmlCach::RemoveDevice(uint32_t network, uint32_t device) {
    XMLElement* found = FindDevice(network, device);
    if (found == nullptr)
        return false;
    XMLElement* net = found->Parent()->ToElement();
    net->DeleteChild(found);
    if (net->NoChildren())
        Root()->DeleteChild(net);
    // Drops the dangling pointer and lets a later device with the same number, if there is one, be
    // found.
    IndexDevices();
    return true;
}

bool CXmlCach::RemoveObject(uint32_t network, uint32_t device, const PELORIX_OBJECT_ID& object) {
    XMLElement* dev = FindDevice(network, device);
    // A missing device arrives here as a null parent, and a missing group likewise on the next
    // line, so FindChild has to answer null for null.
    XMLElement* group = FindChild(dev, kType, kId, object.Type);
    XMLElement* found = FindChild(group, kObject, kInstance, object.InstNum);
    if (found == nullptr)
        return false;
    group->DeleteChild(found);
    // An emptied group goes too. Devices are untouched, so the index stays valid.
    if (group->NoChildren())
        dev->DeleteChild(group);
    return true;
}

// Appends without looking for an object of the same instance, so adding one twice gives two
// entries. The group is created with its first object.
void CXmlCach::AddObject(uint32_t network, uint32_t device, const char* name,
                         const PELORIX_OBJECT_ID& object) {
    XMLElement* dev = FindDevice(network, device);
    // Objects of types without a group are never part of the tree.
    if (dev == nullptr || GetObjectGroupName(object.Type) == nullptr)
        return;
    XMLElement* group = FindChild(dev, kType, kId, object.Type);
    if (group == nullptr)
        group = dev->InsertEndChild(NewGroup(m_doc, object.Type))->ToElement();
    XMLElement* added = m_doc.NewElement(kObject);
    SetText(*added, kName, name != nullptr ? name : "");
    added->SetAttribute(kInstance, object.InstNum);
    group->InsertEndChild(added);
}

// Returns how many devices were copied and appends their names to added or updated without
// clearing either list. An existing root keeps its own refresh time.
int CXmlCach::Merge(const CXmlCach& source, std::vector<std::string>& added,
                    std::vector<std::string>& updated) {
    XMLElement* from = source.Root();
    if (from == nullptr)
        return 0;
    XMLElement* into = Root();
    if (into == nullptr) {
        // An empty cache takes the source's tree, or "Refresh all" could
        // never fill it.
        m_doc.Clear();
        m_doc.InsertEndChild(m_doc.NewDeclaration(kDeclaration));
        into = m_doc.NewElement(kObjTree);
        const char* time = from->Attribute(kRefreshTime);
        into->SetAttribute(kRefreshTime, time != nullptr ? time : "");
        m_doc.InsertEndChild(into);
    }
    int appended = 0;
    for (XMLElement* network = from->FirstChildElement(kNetwork); network != nullptr;
         network = network->NextSiblingElement(kNetwork)) {
        XMLElement* target = FindChildByText(into, kNetwork, kId, network->Attribute(kId));
        if (target == nullptr) {
            target = m_doc.NewElement(kNetwork);
            target->SetAttribute(kId, network->Attribute(kId));
            into->InsertEndChild(target);
        }
        DevicesByText devices = DevicesOf(target);
        for (XMLElement* device = network->FirstChildElement(kDevice); device != nullptr;
             device = device->NextSiblingElement(kDevice)) {
            const char* instance = device->Attribute(kInstance);
            // A device without an Instance attribute matches nothing and is always added.
            std::deque<XMLElement*>* same = instance != nullptr ? &devices[instance] : nullptr;
            XMLElement* old = same != nullptr && !same->empty() ? same->front() : nullptr;
            const char* name = device->Attribute(kName);
            (old != nullptr ? updated : added).push_back(name != nullptr ? name : "");
            if (old != nullptr) {
                // Leaves the queue before it is deleted, so the queue never holds a freed element.
                same->pop_front();
                target->DeleteChild(old);
            }
            // tinyxml2 nodes belong to their document, so the device is cloned into this one. The
            // clone then joins the queue: if the source holds instance 7 twice and the target not
            // at all, the first is added, the second replaces it as updated, and the result counts
            // 2.
            XMLElement* copy = target->InsertEndChild(device->DeepClone(&m_doc))->ToElement();
            if (same != nullptr)
                same->push_back(copy);
            ++appended;
        }
    }
    // Until here m_devices may point to deleted devices, so the loop must not use FindDevice.
    IndexDevices();
    return appended;
}

const char* CXmlCach::GetObjectGroupName(uint32_t type) {
    return GroupName(type);
}
