// What the read and write operations share: the tag kinds and the property
// tag's entry and device.
#pragma once

#include <cstdint>
#include <optional>

#include "BacGeneral.h"
#include "TagList.h"
#include "brx_host.h"

namespace xdi {

// The results of the host's read and write of one tag.
constexpr int kOk = 0;
constexpr int kFailed = 1;

enum TagKind : uint32_t { kPropertyTag = 1, kInformationTag = 2, kOnlineTag = 3 };

struct PropertyTag {
    CTagEntry entry;
    PELORIX_OBJECT_ID object{};
    PELORIX_HDEVICE device = nullptr;
    const BacElementSelector* Selector() const {
        return entry.subProperty ? &*entry.subProperty : nullptr;
    }
};

// The entry the parsed reference names and its enabled device; false when
// there is none (a reference beyond the list is logged, naming the
// operation, "Read" or "Write") or the device is not enabled.
bool FindPropertyTag(CBacGeneral& client, const CTagList& tags, const XDI_TAG_IO& io,
                     const char* operation, PropertyTag* out);

} // namespace xdi
