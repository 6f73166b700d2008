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

constexpr WORD kMostObjects = 4096;

std::string padded(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string property_text(PELORIX_HDEVICE device, const PELORIX_OBJECT_ID& id, DWORD property) {
    const PELORIX_HOBJECT object = ObjectImage(device, id, property);
    if (object == nullptr)
        return "-";
    const Outcome read = ReadValue(object, property, -1);
    return read.kind == Outcome::Kind::Done ? read.text : "-";
}

} // namespace

bool PrintObjectTable(PELORIX_HDEVICE device, std::FILE* out) {
    std::vector<PELORIX_OBJECT_ID> ids(kMostObjects);
    WORD count = 0;
    PELORIX_ERROR error{};
    if (PelorixReadObjectList(device, ids.data(), kMostObjects, &count, &error) !=
        PELORIX_STATUS_OK)
        return false;
    ids.resize(std::min(count, kMostObjects));
    std::fprintf(out, "objects %u\n", static_cast<unsigned>(count));
    std::fprintf(out, "%s | %s | present-value\n", padded("object", 26).c_str(),
                 padded("name", 32).c_str());
    for (const PELORIX_OBJECT_ID& id : ids) {
        const std::string object = ObjectTypeName(id.Type) + " " + std::to_string(id.InstNum);
        std::fprintf(out, "%s | %s | %s\n", padded(object, 26).c_str(),
                     padded(property_text(device, id, PLX_PROP_OBJECT_NAME), 32).c_str(),
                     property_text(device, id, PLX_PROP_PRESENT_VALUE).c_str());
    }
    return true;
}

} // namespace browse
