/*
 * Holds the object tree, networks with devices with type groups with objects, as an XML document
 * in memory that mirrors a file. Lookups walk down from the root one level at a time, and a
 * missing level gives null, which is passed on to the next FindChild. The Remove, Add and Merge
 * methods change only the document in memory. Save has to follow for the change to reach the file,
 * and Reload drops whatever was not saved.
 */
#include "XmlCach.h"

#include <cstdarg>
#include <cstdio>

#include "xml_cach_nodes.h"

using tinyxml2::XMLElement;
using namespace dmq::objtree;

// Falls back to Refresh when the file cannot be loaded, and saves only a tree that Refresh reports
// as complete, so a failed refresh does not write an empty file.
CXmlCach::CXmlCach(bool load, IObjectTreeClient* client)
    : m_client(client != nullptr ? *client : BacGeneralTreeClient()),
      // Names and descriptions keep their blanks: this document only, not
      // every document of the process.
      m_doc(true, tinyxml2::PRESERVE_WHITESPACE), m_fileName(kFileName) {
    // The document stays empty here, so Root() is null until something fills it, such as Reload or
    // Merge.
    if (!load)
        return;
    if (m_doc.LoadFile(m_fileName.c_str()) == tinyxml2::XML_SUCCESS)
        return;
    // The failed load leaves its error state in the document; Clear resets it together with any
    // nodes.
    m_doc.Clear();
    if (Refresh(nullptr, nullptr))
        Save();
}

CXmlCach::~CXmlCach() = default;

void CXmlCach::Log(const char* format, ...) {
    // vsnprintf cuts a longer message to 511 characters and still ends it with a zero.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    m_client.LogErr(line);
}

// The const_cast lets the const queries and the editing methods share one lookup. The result is
// null for an empty document.
XMLElement* CXmlCach::Root() const {
    return const_cast<tinyxml2::XMLDocument&>(m_doc).FirstChildElement(kObjTree);
}

XMLElement* CXmlCach::FindNetwork(uint32_t network) const {
    return FindChild(Root(), kNetwork, kId, network);
}

// An unknown network hands a null parent to FindChild, so callers need only test the final result.
XMLElement* CXmlCach::FindDevice(uint32_t network, uint32_t device) const {
    return FindChild(FindNetwork(network), kDevice, kInstance, device);
}

// Unsaved changes are lost, and when the file cannot be read the cache ends up empty. Element
// pointers obtained before the call are invalid after it.
void CXmlCach::Reload() {
    m_doc.Clear();
    m_doc.LoadFile(m_fileName.c_str());
}

void CXmlCach::Save() {
    // A temporary file renamed over the old one: brxlink never reads a
    // half-written tree, and a failed write keeps the previous file.
    const std::string temporary = m_fileName + ".tmp";
    // The temporary file sits beside the target because rename cannot move a file across file
    // systems.
    const tinyxml2::XMLError written = m_doc.SaveFile(temporary.c_str());
    if (written != tinyxml2::XML_SUCCESS) {
        Log("CXmlCach::Save: cannot write %s: %s", temporary.c_str(),
            tinyxml2::XMLDocument::ErrorIDToName(written));
        std::remove(temporary.c_str());
    } else if (std::rename(temporary.c_str(), m_fileName.c_str()) != 0) {
        Log("CXmlCach::Save: cannot replace %s", m_fileName.c_str());
        std::remove(temporary.c_str());
    }
    // Reached after a failed write as well as after a good one.
    m_client.LoadDir();
}

// False means that there is no tree at all; a tree without networks gives true and an empty list.
// A network whose id cannot be read is left out.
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

// An unknown network counts as one without devices: true with both lists empty. GetObjects differs
// and returns false when its group is missing.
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

// On false, text keeps the caller's value, whether the device or only the attribute is missing.
bool CXmlCach::GetDeviceAttribute(uint32_t network, uint32_t device, const char* attribute,
                                  std::string& text) const {
    XMLElement* found = FindDevice(network, device);
    const char* value = found != nullptr ? found->Attribute(attribute) : nullptr;
    if (value == nullptr)
        return false;
    text = value;
    return true;
}

// The address is cleared first, so an unknown device cannot leave the caller with an earlier
// address.
bool CXmlCach::GetDeviceAddress(uint32_t network, uint32_t device, PELORIX_ADDRESS& address) const {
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

// Joins the devices of all networks without removing duplicates, so an instance listed under two
// networks counts twice in GetDeviceCount as well.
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

int CXmlCach::GetDeviceCount() const {
    std::vector<uint32_t> instances;
    GetDeviceInstances(instances);
    return static_cast<int>(instances.size());
}

// Removing the last device also removes its network, so no empty network stays behind. Pointers to
// the deleted elements must not be used afterwards.
bool CXmlCach::RemoveDevice(uint32_t network, uint32_t device) {
    XMLElement* net = FindNetwork(network);
    XMLElement* found = FindChild(net, kDevice, kInstance, device);
    if (found == nullptr)
        return false;
    net->DeleteChild(found);
    if (net->NoChildren())
        Root()->DeleteChild(net);
    return true;
}

// An emptied type group goes with its last object, but the device stays even when it has no groups
// left.
bool CXmlCach::RemoveObject(uint32_t network, uint32_t device, const PELORIX_OBJECT_ID& object) {
    XMLElement* dev = FindDevice(network, device);
    XMLElement* group = FindChild(dev, kType, kId, object.Type);
    XMLElement* found = FindChild(group, kObject, kInstance, object.InstNum);
    if (found == nullptr)
        return false;
    group->DeleteChild(found);
    if (group->NoChildren())
        dev->DeleteChild(group);
    return true;
}

// Does not look for an entry with the same instance: a second call for one object adds a second
// entry.
void CXmlCach::AddObject(uint32_t network, uint32_t device, const char* name,
                         const PELORIX_OBJECT_ID& object) {
    XMLElement* dev = FindDevice(network, device);
    // Objects of types without a group are never part of the tree.
    if (dev == nullptr || GetObjectGroupName(object.Type) == nullptr)
        return;
    XMLElement* group = FindChild(dev, kType, kId, object.Type);
    // Groups are made on demand, the counterpart of RemoveObject deleting them when they become
    // empty.
    if (group == nullptr)
        group = dev->InsertEndChild(NewGroup(m_doc, object.Type))->ToElement();
    XMLElement* added = m_doc.NewElement(kObject);
    SetText(*added, kName, name != nullptr ? name : "");
    added->SetAttribute(kInstance, object.InstNum);
    group->InsertEndChild(added);
}

// Copies whole devices; one already present in the same network is replaced, not combined. With
// devices 10 and 11 in the source and 10 here, updated gets the name of 10, added the name of 11,
// and the result is 2. Both lists are appended to, not cleared.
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
        // Only a newly made root takes the source's time; merging into an existing tree leaves its
        // refresh time alone.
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
        for (XMLElement* device = network->FirstChildElement(kDevice); device != nullptr;
             device = device->NextSiblingElement(kDevice)) {
            XMLElement* old =
                FindChildByText(target, kDevice, kInstance, device->Attribute(kInstance));
            // The name comes from the source, so an updated device is reported under its new name.
            const char* name = device->Attribute(kName);
            (old != nullptr ? updated : added).push_back(name != nullptr ? name : "");
            if (old != nullptr)
                target->DeleteChild(old);
            // A tinyxml2 node belongs to the document that made it, so the device is cloned into
            // m_doc and the source stays unchanged.
            target->InsertEndChild(device->DeepClone(&m_doc));
            ++appended;
        }
    }
    return appended;
}

const char* CXmlCach::GetObjectGroupName(uint32_t type) {
    return GroupName(type);
}
