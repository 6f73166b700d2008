// The devices and objects listed in the object-tree cache file, indexed for
// name lookups and browse lists. Not locked: CBacGeneral guards its tree.
//
// Ownership: the instance index owns the devices, and each device's
// identifier index owns its objects; the name indexes only point at nodes.
// When a later entry repeats an instance or an identifier, the earlier node
// is freed and its name entry goes with it if that entry still points at it.
// A later entry that repeats only a name takes the name over and frees
// nothing, so the earlier node stays findable by its number.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plxclient.h"

class CObjTree {
public:
    // False when the file cannot be read, is refused or has no tree; a
    // refusal's reason goes to refusal when given (empty otherwise).
    bool Load(const char* file, std::string* refusal = nullptr);
    void Clear();

    bool FindDev(uint32_t device) const;
    void GetDevList(std::vector<uint32_t>& out) const;
    void GetDevNames(std::vector<std::string>& out) const;
    void GetObjTypes(uint32_t device, std::vector<int>& out) const;
    void GetObjList(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out, int type) const;
    void GetObjNames(uint32_t device, std::vector<std::string>& out, int type) const;
    bool GetDevName(uint32_t device, std::string& out) const;
    bool GetDevInstByName(const std::string& name, uint32_t& out) const;
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) const;
    bool GetObjIdByName(uint32_t device, const std::string& name, PELORIX_OBJECT_ID& out) const;

private:
    using Key = std::pair<uint32_t, uint32_t>; // type, instance

    struct ObjectNode {
        PELORIX_OBJECT_ID id{0xFFFFFFFF, 0xFFFFFFFF};
        std::string name;
        std::string desc;
    };

    struct DeviceNode : ObjectNode {
        std::map<Key, std::unique_ptr<ObjectNode>> byId;
        std::map<std::string, ObjectNode*> byName;
        std::set<int> types;

        void Add(std::unique_ptr<ObjectNode> object);
    };

    void AddDevice(std::unique_ptr<DeviceNode> device);
    const DeviceNode* Device(uint32_t instance) const;
    // The objects of a device in identifier order, of one type or of all (-1).
    template <typename Visit> void ForObjects(uint32_t device, int type, Visit visit) const;

    std::map<uint32_t, std::unique_ptr<DeviceNode>> byInstance_;
    std::map<std::string, DeviceNode*> byName_;
};
