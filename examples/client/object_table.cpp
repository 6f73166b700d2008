// The object table, in the layout of the peer's listing so that the two
// can be compared line by line.
#include "object_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device_access.h"
#include "value_text.h"

namespace browse {

namespace {

// Caps both ways of reading the list. A longer list loses its rows beyond this number, while the
// printed count can still be the full length.
constexpr WORD kMostObjects = 4096;

// Longer text is kept whole and pushes its row's later columns to the right. The width counts
// bytes, so a name with multi-byte characters gets fewer visible blanks.
std::string padded(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string property_text(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& id, DWORD property) {
    // Types the library cannot hold are settled without a request: type 30 gives "(type 30: not
    // readable)" in the name column and "-" for the present value.
    if (!IsTypeWithinLibrary(id.Type))
        return property == PLX_PROP_OBJECT_NAME ? "(type " + std::to_string(id.Type) + ": not readable)"
                                       : "-";
    const PELORIX_HOBJECT object = ObjectImage(device, id, property);
    if (object == nullptr)
        return "-";
    // A failed read turns into "-" here, so one object without the property does not end the
    // table.
    const Outcome read = ReadValue(object, property, -1);
    return read.kind == Outcome::Kind::Done ? read.text : "-";
}

// The object-list element by element: its length at index 0, then each
// identifier, the first kMostObjects of them.
Outcome read_by_index(PELORIX_HDEVICE device, DWORD instance, std::vector<PELORIX_OBJECT_ID>& ids,
                      DWORD* count) {
    const PELORIX_HOBJECT list = ObjectImage(device, {PLX_OBJ_DEVICE, instance}, PLX_PROP_OBJECT_LIST);
    if (list == nullptr)
        return {Outcome::Kind::Failed, "failed no image of the device object"};
    // The library writes the length straight into the caller's count, which therefore keeps the
    // device's figure even when the list is cut below.
    PELORIX_PROPERTY_CONTENTS length{PELORIX_DT_UNSIGNED, count, sizeof *count, 1};
    if (Outcome read = ReadContents(list, PLX_PROP_OBJECT_LIST, 0, &length);
        read.kind != Outcome::Kind::Done)
        return read;
    // The full size is set before the loop, so the element addresses handed to the library stay
    // valid.
    ids.resize(std::min<DWORD>(*count, kMostObjects));
    for (size_t i = 0; i < ids.size(); ++i) {
        PELORIX_PROPERTY_CONTENTS id{PELORIX_DT_OBJECT_ID, &ids[i], sizeof ids[i], 1};
        // Array elements count from 1 while the vector counts from 0: ids[0] takes index 1. Any
        // element that fails ends the whole reading, and no partial table is printed.
        if (Outcome read = ReadContents(list, PLX_PROP_OBJECT_LIST, static_cast<int32_t>(i + 1), &id);
            read.kind != Outcome::Kind::Done)
            return read;
    }
    return {Outcome::Kind::Done, ""};
}

// The whole object-list in one answer, else element by element where the
// device cannot send it whole.
Outcome read_object_list(PELORIX_HDEVICE device, DWORD instance,
                         std::vector<PELORIX_OBJECT_ID>& ids, DWORD* count) {
    // The library fills the vector's memory directly, so it needs its full size before the call
    // and is cut to the elements received afterwards.
    ids.resize(kMostObjects);
    WORD whole = 0;
    PELORIX_ERROR error{};
    const PELORIX_STATUS s =
        PelorixReadObjectList(device, ids.data(), kMostObjects, &whole, &error);
    if (s == PELORIX_STATUS_OK) {
        *count = whole;
        ids.resize(std::min(whole, kMostObjects));
        return {Outcome::Kind::Done, ""};
    }
    // Only a refusal for length is worth the slower way, which costs one request per object plus
    // one for the length; other failures are reported as they are.
    if (IsTooLongForDevice(s, error))
        return read_by_index(device, instance, ids, count);
    return FailureOf(s, error);
}

} // namespace

Outcome PrintObjectTable(PELORIX_HDEVICE device, DWORD instance, std::FILE* out) {
    std::vector<PELORIX_OBJECT_ID> ids;
    DWORD count = 0;
    // Nothing is printed until the list is there, so on failure the caller's message is the sole
    // output.
    if (Outcome read = read_object_list(device, instance, ids, &count);
        read.kind != Outcome::Kind::Done)
        return read;
    std::fprintf(out, "objects %u\n", static_cast<unsigned>(count));
    std::fprintf(out, "%s | %s | present-value\n", padded("object", 26).c_str(),
                 padded("name", 32).c_str());
    for (const PELORIX_OBJECT_ID& id : ids) {
        const std::string object = ObjectTypeName(id.Type) + " " + std::to_string(id.InstNum);
        // Each row costs up to two requests, one per property. Their failures show in the row only
        // and leave the outcome at Done.
        std::fprintf(out, "%s | %s | %s\n", padded(object, 26).c_str(),
                     padded(property_text(device, id, PLX_PROP_OBJECT_NAME), 32).c_str(),
                     property_text(device, id, PLX_PROP_PRESENT_VALUE).c_str());
    }
    return {Outcome::Kind::Done, ""};
}

} // namespace browse
