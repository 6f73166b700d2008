// The object tree of CBacGeneral, each load and query under its lock.
#include "BacGeneral.h"
#include "ObjTree.h"

namespace {
// A bare file name with no directory in it, so LoadDir adds no location of its own to what it
// hands to the tree.
constexpr char kObjectTreeFile[] = "objtree.xml";
}

void CBacGeneral::LoadDir() {
    // Declared outside the locked block so that the text outlives the lock and can be logged after
    // it.
    std::string refusal;
    {
        // Held for the whole load, so that a query of this file waits for it instead of seeing the
        // tree half filled.
        std::lock_guard<std::mutex> hold(objTreeLock_);
        objTree_->Load(kObjectTreeFile, &refusal);
    }
    if (!refusal.empty())
        LogErr(("CBacGeneral::LoadDir: " + refusal).c_str());
}

BYTE CBacGeneral::GetDeviceInstNumberByName(const char* name, uint32_t* instance) {
    // Both pointers are tested before the lock is taken, since *instance is bound to a reference
    // below.
    if (name == nullptr || instance == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> hold(objTreeLock_);
    return objTree_->GetDevInstByName(name, *instance) ? TRUE : FALSE;
}

BYTE CBacGeneral::GetObjectIdByName(uint32_t device, const char* name, PELORIX_OBJECT_ID* object) {
    if (name == nullptr || object == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> hold(objTreeLock_);
    return objTree_->GetObjIdByName(device, name, *object) ? TRUE : FALSE;
}

// An object counts as known when GetObjName finds a name for it. No lock is taken here: GetObjName
// takes objTreeLock_ itself, and a std::mutex locked twice by one thread would not come free.
bool CBacGeneral::CheckObjectId(uint32_t device, const PELORIX_OBJECT_ID& object) {
    std::string name;
    return GetObjName(device, object, name);
}

void CBacGeneral::GetDevLst(std::vector<uint32_t>& out) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    objTree_->GetDevList(out);
}

void CBacGeneral::GetDevLst(std::vector<std::string>& out) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    objTree_->GetDevNames(out);
}

void CBacGeneral::GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out, int type) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    objTree_->GetObjList(device, out, type);
}

void CBacGeneral::GetObjLst(uint32_t device, std::vector<std::string>& out, int type) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    objTree_->GetObjNames(device, out, type);
}

bool CBacGeneral::GetDevName(uint32_t device, std::string& out) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    return objTree_->GetDevName(device, out);
}

bool CBacGeneral::GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& out) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    return objTree_->GetObjName(device, object, out);
}

bool CBacGeneral::FindDev(uint32_t device) {
    std::lock_guard<std::mutex> hold(objTreeLock_);
    return objTree_->FindDev(device);
}
