// Rebuilding the cache by discovery: every enabled network of the client
// layer, every device found under the network of its address, and the
// objects of each device read by name.
#include <array>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <new>
#include <sstream>

#include "XmlCach.h"
#include "xml_cach_nodes.h"

using tinyxml2::XMLElement;
using namespace dmq::objtree;

namespace {

// Size of the one buffer into which names and descriptions are read, and the limit passed with
// each such read.
constexpr int kTextRoom = 12288;
constexpr int kWholePercent = 100;
constexpr const char* kTimeFormat = "%A, %B %d, %Y %H:%M:%S";

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    // The classic locale keeps weekday and month names in English whatever locale the process runs
    // in.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, kTimeFormat);
    return text.str();
}

} // namespace

// State of one Refresh, handed down through AddDevice and AddGroups: the progress callback, the
// position in the device list and a shared text buffer. Each read overwrites that buffer, so a
// text must be copied into its element before the next read.
struct CXmlCach::Discovery {
    XmlCachProgress progress;
    void* context;
    int handle = 0;
    int handles = 0;
    // Objects of the current device that have no description at all.
    int undescribed = 0;
    std::vector<char> text = std::vector<char>(kTextRoom);

    void Report(uint32_t device, const char* name) {
        if (progress == nullptr)
            return;
        // The 32 spare characters cover the fixed words, a number of up to 11 characters and the
        // terminator, so even a name that fills the buffer is not cut.
        char line[kTextRoom + 32];
        std::snprintf(line, sizeof line, "Device %d\nObject %s", static_cast<int>(device), name);
        // Counts devices begun, not objects: at index 2 of 8 it gives 100 * 2 / 8 = 25. It starts
        // again for each enabled network, and the test avoids a division by zero.
        progress(context, line, handles == 0 ? 0 : kWholePercent * handle / handles);
    }
};

// Builds the new tree apart from the document and links it in at the end. True means that the
// discovery ran through, not that every device could be read: single failures are logged and
// passed over.
bool CXmlCach::Refresh(XmlCachProgress progress, void* context) {
    if (progress != nullptr)
        progress(context, "Waiting for device answers...", 0);
    // Must come before the Clear below, so that a failed discovery leaves the earlier tree in
    // place.
    if (m_client.DiscoverDevices() != PELORIX_STATUS_OK)
        return false;
    m_doc.Clear();
    try {
        XMLElement* root = m_doc.NewElement(kObjTree);
        root->SetAttribute(kRefreshTime, LocalTimeText().c_str());
        Discovery discovery{progress, context};
        uint16_t count = 0;
        // The first call, without a buffer, asks only for the count; the second fills the list.
        m_client.GetNetworkInfoList(nullptr, &count);
        std::vector<NetworkInfo> networks(count);
        m_client.GetNetworkInfoList(networks.data(), &count);
        // The count may differ after the second call. The smaller number is kept, so no entry
        // beyond the buffer is counted and no unfilled one is used.
        networks.resize(std::min<size_t>(count, networks.size()));
        for (const NetworkInfo& info : networks) {
            if (info.enabled == 0)
                continue;
            XMLElement* network = m_doc.NewElement(kNetwork);
            network->SetAttribute(kId, static_cast<unsigned>(info.network));
            int handles = 0;
            // The list is not limited to this network, so it is fetched again for each one and
            // filtered by address further down.
            m_client.GetBacDeviceList(nullptr, &handles);
            std::vector<PELORIX_HDEVICE> list(handles < 0 ? 0 : handles);
            m_client.GetBacDeviceList(list.data(), &handles);
            // A negative count is taken as an empty list; cast to size_t it would become a huge
            // size.
            list.resize(std::min<size_t>(handles < 0 ? 0 : handles, list.size()));
            discovery.handles = static_cast<int>(list.size());
            for (discovery.handle = 0; discovery.handle < discovery.handles; ++discovery.handle) {
                const PELORIX_HDEVICE handle = list[discovery.handle];
                uint32_t instance = 0;
                if (!m_client.GetBacDeviceInstNum(handle, &instance)) {
                    Log("CXmlCach::Refresh: GetBacDeviceInstNum failure");
                    continue;
                }
                PELORIX_ADDRESS address{};
                if (m_client.GetBacDeviceAddressByHandle(handle, &address) != PELORIX_STATUS_OK) {
                    Log("CXmlCach::Refresh: GetBacDeviceAddressByHandle failure");
                    continue;
                }
                // Each device goes under the network of its address only.
                if (address.NetworkNumber != info.network)
                    continue;
                XMLElement* device = AddDevice(handle, instance, address, discovery);
                // Null means that the object list could not be read; the device is then left out
                // of the tree.
                if (device != nullptr)
                    network->InsertEndChild(device);
            }
            // Inserted even when no device was found, so each enabled network appears in the file.
            root->InsertEndChild(network);
        }
        // The declaration goes in before the root because XML requires it at the start of the
        // document.
        m_doc.InsertEndChild(m_doc.NewDeclaration(kDeclaration));
        m_doc.InsertEndChild(root);
        IndexDevices();
        return true;
    } catch (const std::bad_alloc&) {
        // Drops whatever was built so far and indexes the empty document, so that the index agrees
        // with it. The earlier tree is gone by then too.
        m_doc.Clear();
        IndexDevices();
        return false;
    }
}

bool CXmlCach::ReadObjects(PELORIX_HDEVICE handle, uint32_t instance,
                           std::vector<PELORIX_OBJECT_ID>& objects) {
    PELORIX_ERROR error{};
    WORD count = 0;
    if (m_client.ReadObjectList(handle, nullptr, 0, &count, &error) == PELORIX_STATUS_OK) {
        objects.resize(count);
        WORD read = count;
        if (m_client.ReadObjectList(handle, objects.data(), count, &read, &error) ==
            PELORIX_STATUS_OK) {
            // The list can change between the two reads. If 10 were announced and 8 read, the last
            // two entries are cut; a larger number is held to the 10 there is room for.
            objects.resize(std::min(read, count));
            return true;
        }
    }
    Log("CXmlCach::Refresh: ReadObjectList failure for device %d", static_cast<int>(instance));
    return false;
}

// A description is optional: an object without one is counted, and the
// device's count is logged once as information. Any other failure of the
// read is no answer about the object and is logged as such.
bool CXmlCach::CountUndescribed(Discovery& discovery) {
    // Relies on the last error, so it must follow the failed GetObjectDesc with no other client
    // call between them.
    if (!m_client.LastFailureIsUnknownProperty())
        return false;
    ++discovery.undescribed;
    return true;
}

// Returns null only when the object list fails, and before any element is made. Later failures
// cost an attribute or its content, and the device is still returned.
XMLElement* CXmlCach::AddDevice(PELORIX_HDEVICE handle, uint32_t instance,
                                const PELORIX_ADDRESS& address, Discovery& discovery) {
    std::vector<PELORIX_OBJECT_ID> objects;
    if (!ReadObjects(handle, instance, objects))
        return nullptr;
    XMLElement* device = m_doc.NewElement(kDevice);
    device->SetAttribute(kInstance, instance);
    const PELORIX_OBJECT_ID self{PLX_OBJ_DEVICE, instance};
    const int id = static_cast<int>(instance);
    if (m_client.GetObjectName(handle, self, discovery.text.data(), kTextRoom))
        SetText(*device, kName, discovery.text.data());
    else
        Log("CXmlCach::Refresh: GetObjectName failure for device %d", id);
    // A device object without a description is counted with the objects of
    // its list, where it appears again.
    if (m_client.GetObjectDesc(handle, self, discovery.text.data(), kTextRoom))
        SetText(*device, kDesc, discovery.text.data());
    else if (!m_client.LastFailureIsUnknownProperty())
        Log("CXmlCach::Refresh: GetObjectDesc failure for device %d", id);
    PELORIX_BIT_STRING services{};
    const PELORIX_STATUS status = m_client.GetSupportedServices(handle, services);
    if (status != PELORIX_STATUS_OK)
        Log("CXmlCach::Refresh: GetSupportedServices failure for device %d, status = %d", id,
            static_cast<int>(status));
    // The string from FormatServices lives until the end of this statement, long enough for
    // SetAttribute to copy it.
    device->SetAttribute(kServices,
                         status == PELORIX_STATUS_OK ? FormatServices(services).c_str() : "");
    device->SetAttribute(kAddress, FormatAddress(address).c_str());
    device->SetAttribute(kAddressInfo, FormatAddressInfo(address).c_str());
    // Reset here because the same Discovery serves all devices and the line logged below is about
    // this one.
    discovery.undescribed = 0;
    AddGroups(*device, handle, instance, objects, discovery);
    if (discovery.undescribed > 0) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "CXmlCach::Refresh: %d objects of device %d have no description",
                      discovery.undescribed, id);
        m_client.LogInf(line);
    }
    return device;
}

void CXmlCach::AddGroups(XMLElement& device, PELORIX_HDEVICE handle, uint32_t instance,
                         const std::vector<PELORIX_OBJECT_ID>& objects, Discovery& discovery) {
    const int id = static_cast<int>(instance);
    // Going by type puts the groups in ascending order whatever the order of the list, and drops
    // types above 24. Objects of types 0, 3, 0 give "Analog Inputs" with two entries, then "Binary
    // Inputs" with one.
    for (uint32_t type = 0; type < kGroupTypes; ++type) {
        XMLElement* group = nullptr;
        for (const PELORIX_OBJECT_ID& object : objects) {
            if (object.Type != type)
                continue;
            // Made at the first object of the type, before its name is read, so a group can stay
            // empty when every name fails.
            if (group == nullptr)
                group = NewGroup(m_doc, type);
            const int number = static_cast<int>(object.InstNum);
            // An object without a name gets no element, whereas a missing description costs only
            // the attribute.
            if (!m_client.GetObjectName(handle, object, discovery.text.data(), kTextRoom)) {
                Log("CXmlCach::Refresh: GetObjectName failure for object %d.%d.%d", id,
                    static_cast<int>(type), number);
                continue;
            }
            XMLElement* element = m_doc.NewElement(kObject);
            SetText(*element, kName, discovery.text.data());
            // Has to come before the description is read, which overwrites the name in the shared
            // buffer.
            discovery.Report(instance, discovery.text.data());
            if (m_client.GetObjectDesc(handle, object, discovery.text.data(), kTextRoom))
                SetText(*element, kDesc, discovery.text.data());
            else if (!CountUndescribed(discovery))
                Log("CXmlCach::Refresh: GetObjectDesc failure for object %d.%d.%d", id,
                    static_cast<int>(type), number);
            element->SetAttribute(kInstance, object.InstNum);
            group->InsertEndChild(element);
        }
        if (group != nullptr)
            device.InsertEndChild(group);
    }
}
