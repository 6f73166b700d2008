/*
 * Keeps the driver's tags in a fixed array of slots and answers which host tag ids match a device,
 * object and property. AddTag fills slots from 0 upward, so indexes below count_ hold an entry and
 * the scans need no null check. Adding takes lock_ exclusively and the lookups share it. Both COV
 * queries run through Collect, differing only in the match they pass.
 */
#include "TagList.h"

#include <mutex>

CTagList::CTagList() : slots_(std::make_unique<std::unique_ptr<CTagEntry>[]>(kSlots)) {}

CTagList::~CTagList() = default;

int32_t CTagList::AddTag(const char* address, uint32_t deviceInstance,
                         const PELORIX_OBJECT_ID& object, uint32_t property,
                         const BacElementSelector* subProperty, uint32_t subPropertyCode,
                         uint32_t hostTagId, bool anyIndex) {
    std::unique_lock guard(lock_);
    int32_t slot = 0;
    // The host tag id is the key: adding a known id overwrites its entry and returns the same
    // slot, which works even when the list is full.
    while (slot < count_ && slots_[slot]->hostTagId != hostTagId) {
        ++slot;
    }
    if (slot == count_) {
        if (count_ == kSlots) {
            return -1;
        }
        // The right side of the assignment is evaluated first, so if the allocation throws, count_
        // has not moved and no empty slot is counted.
        slots_[count_++] = std::make_unique<CTagEntry>();
    }
    CTagEntry& entry = *slots_[slot];
    entry.address = address != nullptr ? address : "";
    entry.hostTagId = hostTagId;
    entry.objectType = object.Type;
    entry.objectInstance = object.InstNum;
    entry.property = property;
    entry.deviceInstance = deviceInstance;
    entry.subProperty = subProperty != nullptr ? std::optional(*subProperty) : std::nullopt;
    entry.anyIndex = anyIndex;
    entry.subPropertyCode = subPropertyCode;
    return slot;
}

// With ids null this only counts and ignores capacity; otherwise it stops once capacity ids are
// written, so a result equal to capacity may leave matches out.
template <typename Match>
uint32_t CTagList::Collect(Match match, uint32_t* ids, uint32_t capacity) const {
    std::shared_lock guard(lock_);
    uint32_t found = 0;
    for (int32_t slot = 0; slot < count_ && (ids == nullptr || found < capacity); ++slot) {
        const CTagEntry& entry = *slots_[slot];
        if (!entry.IsCov() || !match(entry)) {
            continue;
        }
        if (ids != nullptr) {
            ids[found] = entry.hostTagId;
        }
        ++found;
    }
    return found;
}

bool CTagList::GetCOVTagIds(uint32_t deviceInstance, const PELORIX_OBJECT_ID& object,
                            uint32_t property, uint32_t arrayIndex, uint32_t* ids,
                            uint32_t* count) const {
    if (count == nullptr) {
        return false;
    }
    auto match = [&](const CTagEntry& entry) {
        // Must be true without a subProperty, because the last test below dereferences it. An
        // entry with first 3 and anyIndex false matches only arrayIndex 3.
        bool anyIndex = !entry.subProperty || entry.anyIndex;
        return entry.deviceInstance == deviceInstance && entry.objectType == object.Type &&
               entry.objectInstance == object.InstNum && entry.property == property &&
               (anyIndex || static_cast<uint32_t>(entry.subProperty->first) == arrayIndex);
    };
    *count = Collect(match, ids, *count);
    return true;
}

bool CTagList::GetDeviceCOVTagIds(uint32_t deviceInstance, uint32_t* ids, uint32_t* count) const {
    if (count == nullptr) {
        return false;
    }
    auto match = [&](const CTagEntry& entry) { return entry.deviceInstance == deviceInstance; };
    *count = Collect(match, ids, *count);
    return true;
}

// Considers only entries without a subProperty, COV or not; the lowest matching slot wins, and
// hostTagId stays untouched on failure.
bool CTagList::FindTagId(const PELORIX_DEV_OBJ_PROP_REFERENCE& ref, uint32_t& hostTagId) const {
    std::shared_lock guard(lock_);
    for (int32_t slot = 0; slot < count_; ++slot) {
        const CTagEntry& entry = *slots_[slot];
        if (!entry.subProperty && entry.deviceInstance == ref.Dev.InstNum &&
            entry.objectType == ref.ObjID.Type && entry.objectInstance == ref.ObjID.InstNum &&
            entry.property == ref.PropID) {
            hostTagId = entry.hostTagId;
            return true;
        }
    }
    return false;
}

int32_t CTagList::Count() const {
    std::shared_lock guard(lock_);
    return count_;
}

// Returns a copy, so the caller can use it after the lock is released while AddTag rewrites the
// slot.
std::optional<CTagEntry> CTagList::GetEntry(int32_t slot) const {
    std::shared_lock guard(lock_);
    if (slot < 0 || slot >= count_) {
        return std::nullopt;
    }
    return *slots_[slot];
}
