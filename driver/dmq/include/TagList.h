// The table of host tags that address BACnet properties, so that a
// change-of-value notification or a history record leads back to the tags it
// concerns; and the short names of object types and properties used in tag
// addresses. Built into libdmq.so and into the driver plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "BacClientTypes.h"
#include "pelorix_records_constructed.h"
#include "plxtypes.h"

struct PLX_EXPORT CTagEntry {
    std::string address; // a first '!' marks a change-of-value tag
    uint32_t hostTagId = 0;
    uint32_t objectType = 0;
    uint32_t objectInstance = 0;
    uint32_t property = 0;
    uint32_t deviceInstance = 0;
    // The entry's own copy of the registering caller's sub-property data, or
    // none for a tag of the whole property. Its first integer is the array
    // index that change-of-value matching compares.
    std::optional<BacElementSelector> subProperty;
    // Set for tags that match a change-of-value notification for any array
    // index although they carry sub-property data.
    bool anyIndex = false;
    uint32_t subPropertyCode = 0;

    bool IsCov() const { return !address.empty() && address[0] == '!'; }
};

// Registration may run on the host's parsing calls while other threads look
// tags up: a reader/writer lock guards the slots.
class PLX_EXPORT CTagList {
public:
    static constexpr int32_t kSlots = 65535;

    CTagList();
    ~CTagList();
    CTagList(const CTagList&) = delete;
    CTagList& operator=(const CTagList&) = delete;

    // Registers a tag, or updates in place the entry with the same host tag
    // id. Returns its slot, or -1 when all slots are in use. subProperty is
    // copied; anyIndex makes the entry match every array index.
    int32_t AddTag(const char* address, uint32_t deviceInstance, const PELORIX_OBJECT_ID& object,
                   uint32_t property, const BacElementSelector* subProperty,
                   uint32_t subPropertyCode, uint32_t hostTagId, bool anyIndex = false);
    // The host tag ids of the change-of-value tags of one property. With ids,
    // at most count are stored; count becomes the number of matches.
    bool GetCOVTagIds(uint32_t deviceInstance, const PELORIX_OBJECT_ID& object, uint32_t property,
                      uint32_t arrayIndex, uint32_t* ids, uint32_t* count) const;
    // The same for every change-of-value tag of a device.
    bool GetDeviceCOVTagIds(uint32_t deviceInstance, uint32_t* ids, uint32_t* count) const;
    // The first tag of the whole property (no sub-property data) that the
    // reference addresses.
    bool FindTagId(const PELORIX_DEV_OBJ_PROP_REFERENCE& ref, uint32_t& hostTagId) const;
    int32_t Count() const;
    // A copy of the entry in a slot, taken under the lock; none outside the
    // slots in use.
    std::optional<CTagEntry> GetEntry(int32_t slot) const;

private:
    template <typename Match> uint32_t Collect(Match match, uint32_t* ids, uint32_t capacity) const;

    mutable std::shared_mutex lock_;
    std::unique_ptr<std::unique_ptr<CTagEntry>[]> slots_;
    int32_t count_ = 0;
};

// Short names of object types 0 to 24 and of property identifiers below 193;
// nullptr where there is none.
PLX_EXPORT const char* GetObjTypeAbbrev(int32_t objectType);
PLX_EXPORT const char* GetPropAbbrev(uint32_t property);
// Copy the short name with its terminator into buffer, which holds at least
// size bytes; false (buffer untouched) when there is none or it does not fit.
PLX_EXPORT bool ObjTypeToAbbrev(int32_t objectType, char* buffer, size_t size);
PLX_EXPORT bool PropIdToAbbrev(int32_t property, char* buffer, size_t size);
