// Names of objects in their encoded form, and object lists.
#include "object_names.h"

#include <cstring>

#include "apil_codec.h"
#include "core_state.h"
#include "osa.h"
#include "property_storage.h"
#include "request_writer.h"

namespace {

// Octets of the tag and length octets before a content of `content` octets.
uint32_t header_size(uint32_t content) {
    // The tag octet itself can hold a length up to 4. Beyond that it is followed by one length
    // octet up to 253, by a marker and two octets up to 65535, or by a marker and four octets. A
    // content of 254 therefore needs a header of 4, not 2.
    if (content <= 4)
        return 1;
    if (content <= 253)
        return 2;
    if (content <= 0xFFFF)
        return 4;
    return 6;
}

bool same_name(ApilObjectRecord& object, const uint8_t* name, uint32_t length, uint8_t* scratch) {
    // The name is expected in the second property slot, so a record with fewer slots or another
    // property there never matches.
    if (!ApilIsObjectValid(&object) || object.property_count < 2 ||
        object.properties[1].property != PLX_PROP_OBJECT_NAME)
        return false;
    uint32_t stored = 0;
    // The scratch buffer holds only as many octets as the name sought. The length comparison is
    // still needed, since a shorter stored name would fit the buffer and could match as a prefix.
    return ApilRetrievePropertyValue(&object, PLX_PROP_OBJECT_NAME, -1, scratch, length, &stored,
                                     nullptr) == APIL_RV_OK &&
           stored == length && std::memcmp(scratch, name, length) == 0;
}

// The octets of the text as given (ApilTextArea) and the content octets it
// encodes to: the character-set octet (and code page for DBCS) and the text
// without its terminator. False for NULL or a DBCS record without text.
bool text_extent(uint32_t set, const void* string, uint32_t* octets, uint32_t* content) {
    *octets = ApilTextArea(set, string);
    if (*octets == 0)
        return false;
    // For DBCS the argument is a record that points to the text. It is copied out with memcpy, so
    // the caller's pointer needs no alignment. The 3 added to the text length are the
    // character-set octet and two code page octets.
    if (set == PELORIX_CHARSET_DBCS) {
        PELORIX_DBCS_STRING dbcs;
        std::memcpy(&dbcs, string, sizeof dbcs);
        if (dbcs.String == nullptr)
            return false;
        *content = static_cast<uint32_t>(std::strlen(dbcs.String)) + 3;
        return true;
    }
    // The area includes the terminator, one unit of the set's width, which is not sent. Two UCS-2
    // characters occupy 6 octets with their terminator and give 6 - 2 + 1 = 5 octets of content.
    const uint32_t width = set == PELORIX_CHARSET_UCS4 ? 4 : set == PELORIX_CHARSET_UCS2 ? 2 : 1;
    *content = *octets - width + 1;
    return true;
}

} // namespace

int32_t ApilEncodedStringSize(uint32_t set, const void* string) {
    uint32_t octets = 0, content = 0;
    if (!text_extent(set, string, &octets, &content))
        return -1;
    return static_cast<int32_t>(header_size(content) + content);
}

ApilEncodedName::~ApilEncodedName() {
    if (octets != nullptr)
        OSAFree(octets);
}

bool ApilEncodedName::encode(uint32_t set, const void* string) {
    const int32_t size = ApilEncodedStringSize(set, string);
    uint32_t text = 0, content = 0;
    if (size < 0 || !text_extent(set, string, &text, &content))
        return false;
    // The size computed above is passed on as the encoder's capacity, so both must agree on the
    // header and content lengths. If encoding fails the block stays in octets and the destructor
    // frees it.
    octets = static_cast<uint8_t*>(OSAAlloc(static_cast<uint32_t>(size)));
    if (octets == nullptr)
        return false;
    ApilSource src{static_cast<const uint8_t*>(string), text};
    return ApilEncodeStringOfSet(set, &src, octets, static_cast<uint32_t>(size), &length,
                                 APIL_APPLICATION_TAG) == APIL_RV_OK;
}

ApilObjectRecord* ApilFindObjectByName(ApilDeviceRecord* device, const uint8_t* name,
                                       uint32_t length) {
    // One buffer serves the comparison with every record. A zero length still asks for one octet,
    // and running out of memory gives the same NULL as finding no match.
    auto* scratch = static_cast<uint8_t*>(OSAAlloc(length != 0 ? length : 1));
    if (scratch == nullptr)
        return nullptr;
    ApilObjectRecord* found = nullptr;
    for (uint32_t i = 0; found == nullptr && i < device->object_capacity; ++i)
        if (same_name(device->objects[i], name, length, scratch))
            found = &device->objects[i];
    OSAFree(scratch);
    return found;
}

uint32_t ApilListObjects(void** handles, uint32_t capacity, const uint8_t* id,
                         const ApilEncodedName* name) {
    const ApilCoreState& core = ApilCore();
    uint32_t count = 0;
    const auto store = [&](ApilObjectRecord* o) {
        if (o == nullptr)
            return;
        // Counting goes on after the array is full, so a caller can pass capacity 0 to learn the
        // size needed; handles is not touched then.
        if (count < capacity)
            handles[count] = o;
        ++count;
    };
    for (uint32_t d = 0; d < core.device_count; ++d) {
        ApilDeviceRecord* device = &core.devices[d];
        if (!ApilIsDeviceValid(device))
            continue;
        // When both an identifier and a name are given, the name decides and the identifier is
        // ignored.
        if (id != nullptr && name == nullptr) {
            store(ApilFindObjectById(device, id));
        } else if (name != nullptr) {
            store(ApilFindObjectByName(device, name->octets, name->length));
        } else {
            for (uint32_t i = 0; i < device->object_capacity; ++i)
                store(ApilIsObjectValid(&device->objects[i]) ? &device->objects[i] : nullptr);
        }
    }
    return count;
}
