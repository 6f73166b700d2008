// The driver's cache of the internetwork, "objtree.xml" in the working
// directory: networks, their devices with addresses and services, and the
// objects of each device by group. Filled by discovery, edited by the object
// browser, written back on save; brxlink reloads it after every write.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <tinyxml2.h>

#include "ObjectTreeClient.h"

// Progress of a refresh: (context, text, percent 0..100); the result is
// not used.
using XmlCachProgress = bool (*)(void* context, const char* text, int percent);

class CXmlCach {
public:
    // With load, reads the file; a missing or unreadable one is rebuilt by
    // discovery and written. client null: the process's client layer.
    explicit CXmlCach(bool load, IObjectTreeClient* client = nullptr);
    virtual ~CXmlCach();
    CXmlCach(const CXmlCach&) = delete;
    CXmlCach& operator=(const CXmlCach&) = delete;

    bool Refresh(XmlCachProgress progress, void* context);
    void Save();
    void Reload();

    bool GetNetworks(std::vector<uint32_t>& networks) const;
    bool GetDevices(uint32_t network, std::vector<uint32_t>& instances,
                    std::vector<std::string>& names) const;
    bool GetObjects(uint32_t network, uint32_t device, uint32_t type,
                    std::vector<uint32_t>& instances, std::vector<std::string>& names) const;
    bool GetDeviceAttribute(uint32_t network, uint32_t device, const char* attribute,
                            std::string& text) const;
    bool GetDeviceAddress(uint32_t network, uint32_t device, PELORIX_ADDRESS& address) const;
    bool GetDeviceServices(uint32_t network, uint32_t device, PELORIX_BIT_STRING& services) const;
    bool GetRefreshTime(std::string& text) const;
    void GetDeviceInstances(std::vector<uint32_t>& instances) const;
    int GetDeviceCount() const;

    bool RemoveDevice(uint32_t network, uint32_t device);
    bool RemoveObject(uint32_t network, uint32_t device, const PELORIX_OBJECT_ID& object);
    void AddObject(uint32_t network, uint32_t device, const char* name,
                   const PELORIX_OBJECT_ID& object);
    int Merge(const CXmlCach& source, std::vector<std::string>& added,
              std::vector<std::string>& updated);

    // The group name of an object type 0 to 24, null for any other.
    static const char* GetObjectGroupName(uint32_t type);

    static constexpr const char* kFileName = "objtree.xml";

private:
    struct Discovery;

    // Reads the file into the document, which stays empty when the file
    // does not load; a refused file is logged in the name of caller.
    bool Load(const char* caller);
    // The devices by network and instance, rebuilt whenever devices come or
    // go, so that a lookup never walks a network's devices.
    void IndexDevices();
    // The declaration of the file's encoding leads the document.
    void Declare();
    tinyxml2::XMLElement* Root() const;
    tinyxml2::XMLElement* FindNetwork(uint32_t network) const;
    tinyxml2::XMLElement* FindDevice(uint32_t network, uint32_t device) const;
    tinyxml2::XMLElement* AddDevice(PELORIX_HDEVICE handle, uint32_t instance,
                                    const PELORIX_ADDRESS& address, Discovery& discovery);
    void AddGroups(tinyxml2::XMLElement& device, PELORIX_HDEVICE handle, uint32_t instance,
                   const std::vector<PELORIX_OBJECT_ID>& objects, Discovery& discovery);
    bool ReadObjects(PELORIX_HDEVICE handle, uint32_t instance,
                     std::vector<PELORIX_OBJECT_ID>& objects);
    bool CountUndescribed(Discovery& discovery);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    IObjectTreeClient& m_client;
    tinyxml2::XMLDocument m_doc;
    std::string m_fileName;
    // (network << 32 | instance) -> the first such device of the first such
    // network, as the file orders them.
    std::unordered_map<uint64_t, tinyxml2::XMLElement*> m_devices;
};
