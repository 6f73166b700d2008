/*
 * Loads and saves the browser's settings as XML and exports the tree of known devices. Loading is
 * forgiving: the window placement, pane sizes, bookmarks and APDU options are read one after the
 * other, and a part that is missing does not stop the others. Saving builds a new document from
 * the settings and leaves out optional parts that are not set. The APDU table and the pane
 * attribute names serve both directions, so what is written can be found again. Both writers end
 * in SaveReplacing, whose result they return.
 */
#include "BrowserSettings.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "xml_file.h"

namespace objscout {
namespace {

using tinyxml2::XMLElement;

// One APDU attribute: its presence bit and where its field lies in the
// packed record (read and written by copy: the fields lie misaligned).
struct ApduField {
    const char* name;
    WORD bit;
    size_t offset;
};

// One table drives both loading and saving, so a field added here is handled by both. The bits are
// those of the record's Mask: a Mask of 0x05 means that MaxLength (0x01) and MaxSegments (0x04)
// are present and the rest is not.
constexpr ApduField kApduFields[] = {
    {"MaxLength", 0x01, offsetof(PELORIX_APDU_PROP, MaxAPDULength)},
    {"MaxSegments", 0x04, offsetof(PELORIX_APDU_PROP, MaxSegmentsAccepted)},
    {"WindowSize", 0x08, offsetof(PELORIX_APDU_PROP, SegmentWindowSize)},
    {"SegmentTimeout", 0x10, offsetof(PELORIX_APDU_PROP, SegmentTimeout)},
    {"Timeout", 0x20, offsetof(PELORIX_APDU_PROP, APDUTimeout)},
    {"RetryCount", 0x40, offsetof(PELORIX_APDU_PROP, NumberOfRetries)},
    {"Segmentation", 0x02, offsetof(PELORIX_APDU_PROP, Segmentation)},
    {"MaxSegmentsToSend", 0x80, offsetof(PELORIX_APDU_PROP, MaxSegmentsToSend)},
};

// The attributes of the Splitters element, in the order of PaneSizes.
constexpr const char* kPaneAttributes[] = {"ListsHeight", "ValueHeight", "LeftWidth", "RightWidth"};

// Copies exactly the size of a DWORD from the field's offset, so a field in the table has to be
// that wide.
DWORD FieldValue(const PELORIX_APDU_PROP& apdu, const ApduField& field) {
    DWORD value = 0;
    std::memcpy(&value, reinterpret_cast<const std::byte*>(&apdu) + field.offset, sizeof value);
    return value;
}

// Writes the value alone and leaves Mask as it is. The caller has to set the field's bit, or the
// value counts as absent.
void SetField(PELORIX_APDU_PROP& apdu, const ApduField& field, DWORD value) {
    std::memcpy(reinterpret_cast<std::byte*>(&apdu) + field.offset, &value, sizeof value);
}

// The attribute as a signed decimal integer; nothing when absent or not one.
std::optional<int32_t> IntOf(const XMLElement* element, const char* name) {
    int value = 0;
    // A null element counts as a missing attribute, which lets callers pass on the result of
    // FirstChildElement untested.
    if (element == nullptr || element->QueryIntAttribute(name, &value) != tinyxml2::XML_SUCCESS)
        return std::nullopt;
    return value;
}

// All ten placement values, or nothing at the first one missing.
std::optional<WindowPlacement> LoadPlacement(const XMLElement* root) {
    const XMLElement* window = root->FirstChildElement("MainWindow");
    const XMLElement* position = window ? window->FirstChildElement("Position") : nullptr;
    if (position == nullptr)
        return std::nullopt;
    // These three may be null. IntOf then gives nothing for their attributes and the whole
    // placement is dropped.
    const XMLElement* min = position->FirstChildElement("ptMinPosition");
    const XMLElement* max = position->FirstChildElement("ptMaxPosition");
    const XMLElement* normal = position->FirstChildElement("rcNormalPosition");
    // The order must match the members of WindowPlacement, which is filled by position below.
    const std::optional<int32_t> values[] = {IntOf(position, "flags"), IntOf(position, "showCmd"),
                                             IntOf(min, "x"),          IntOf(min, "y"),
                                             IntOf(max, "x"),          IntOf(max, "y"),
                                             IntOf(normal, "left"),    IntOf(normal, "top"),
                                             IntOf(normal, "right"),   IntOf(normal, "bottom")};
    for (const auto& value : values)
        if (!value)
            return std::nullopt;
    return WindowPlacement{*values[0], *values[1], *values[2], *values[3], *values[4],
                           *values[5], *values[6], *values[7], *values[8], *values[9]};
}

// The four pane sizes beside the placement, or nothing when one is missing
// or out of bounds (a file edited by hand, or from another screen).
std::optional<PaneSizes> LoadPanes(const XMLElement* root) {
    const XMLElement* window = root->FirstChildElement("MainWindow");
    const XMLElement* splitters = window ? window->FirstChildElement("Splitters") : nullptr;
    if (splitters == nullptr)
        return std::nullopt;
    int32_t sizes[std::size(kPaneAttributes)];
    for (size_t i = 0; i < std::size(kPaneAttributes); ++i) {
        const std::optional<int32_t> value = IntOf(splitters, kPaneAttributes[i]);
        // One bad size discards all four: with a LeftWidth of 0 the other three are not used
        // either, so the panes are never set from a mixture of good and missing sizes.
        if (!value || *value < 1 || *value > kMaxPaneSize)
            return std::nullopt;
        sizes[i] = *value;
    }
    return PaneSizes{sizes[0], sizes[1], sizes[2], sizes[3]};
}

// A missing or unreadable attribute becomes kUnset. A negative number is taken back to the
// unsigned value that SetInt wrote.
uint32_t FieldOf(const XMLElement* bookmark, const char* name) {
    const std::optional<int32_t> value = IntOf(bookmark, name);
    return value ? static_cast<uint32_t>(*value) : kUnset;
}

void LoadSlots(const XMLElement* root, BrowserSettings& settings) {
    const XMLElement* bookmarks = root->FirstChildElement("Bookmarks");
    if (bookmarks == nullptr)
        return;
    const XMLElement* bookmark = bookmarks->FirstChildElement("Bookmark");
    // Slots and Bookmark elements are paired by their order. With fewer elements than slots the
    // remaining slots keep their values, and surplus elements are ignored.
    for (Position& slot : settings.positions) {
        if (bookmark == nullptr)
            break;
        slot = {FieldOf(bookmark, "DevInst"), FieldOf(bookmark, "ObjType"),
                FieldOf(bookmark, "ObjInst"), FieldOf(bookmark, "PropId")};
        bookmark = bookmark->NextSiblingElement("Bookmark");
    }
}

void LoadApdu(const XMLElement* root, PELORIX_APDU_PROP& apdu) {
    const XMLElement* options = root->FirstChildElement("Options");
    if (options == nullptr)
        return;
    // Once there is an Options element, the file alone decides which fields are present: a missing
    // APDU element leaves Mask at 0. Without Options the caller's record stays as it was.
    apdu.Mask = 0;
    const XMLElement* element = options->FirstChildElement("APDU");
    for (const ApduField& field : kApduFields)
        if (const std::optional<int32_t> value = IntOf(element, field.name)) {
            // The value and its bit are set together, so Mask names just the fields the file
            // supplied.
            SetField(apdu, field, static_cast<DWORD>(*value));
            apdu.Mask |= field.bit;
        }
}

// Numbers are stored as signed decimals, the form IntOf reads. 3000000000 is written as
// -1294967296 and FieldOf turns it back into 3000000000.
void SetInt(XMLElement* element, const char* name, uint32_t value) {
    element->SetAttribute(name, static_cast<int32_t>(value));
}

XMLElement* Child(XMLElement* parent, const char* name) {
    return parent->InsertNewChildElement(name);
}

} // namespace

// A file that cannot be read, or one with another root element, leaves settings untouched.
// Otherwise placement and panes are replaced even when the file has none, whereas bookmarks and
// APDU options keep the caller's values where their elements are missing.
void LoadSettings(const std::string& path, BrowserSettings& settings) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        return;
    const XMLElement* root = doc.FirstChildElement("objscout");
    if (root == nullptr)
        return;
    settings.placement = LoadPlacement(root);
    settings.panes = LoadPanes(root);
    LoadSlots(root, settings);
    LoadApdu(root, settings.apdu);
}

bool SaveSettings(const std::string& path, const BrowserSettings& settings) {
    tinyxml2::XMLDocument doc;
    AddDeclaration(doc);
    XMLElement* root = doc.NewElement("objscout");
    doc.InsertEndChild(root);
    // Without a placement a default one is written, so the ten attributes LoadPlacement insists on
    // are there in either case.
    const WindowPlacement placement = settings.placement.value_or(WindowPlacement{});
    XMLElement* window = Child(root, "MainWindow");
    XMLElement* position = Child(window, "Position");
    position->SetAttribute("flags", placement.flags);
    position->SetAttribute("showCmd", placement.showCmd);
    XMLElement* min = Child(position, "ptMinPosition");
    min->SetAttribute("x", placement.minX);
    min->SetAttribute("y", placement.minY);
    XMLElement* max = Child(position, "ptMaxPosition");
    max->SetAttribute("x", placement.maxX);
    max->SetAttribute("y", placement.maxY);
    XMLElement* normal = Child(position, "rcNormalPosition");
    normal->SetAttribute("left", placement.left);
    normal->SetAttribute("top", placement.top);
    normal->SetAttribute("right", placement.right);
    normal->SetAttribute("bottom", placement.bottom);
    // Without pane sizes the element is left out, and LoadPanes then reports nothing.
    if (settings.panes) {
        XMLElement* splitters = Child(window, "Splitters");
        const PaneSizes& p = *settings.panes;
        // Same order as kPaneAttributes, since name and size are paired by index.
        const int32_t sizes[] = {p.listsHeight, p.valueHeight, p.leftWidth, p.rightWidth};
        for (size_t i = 0; i < std::size(sizes); ++i)
            splitters->SetAttribute(kPaneAttributes[i], sizes[i]);
    }

    XMLElement* bookmarks = Child(root, "Bookmarks");
    // Unset slots are written too. Skipping one would move the later bookmarks up a slot at the
    // next load.
    for (const Position& slot : settings.positions) {
        XMLElement* bookmark = Child(bookmarks, "Bookmark");
        SetInt(bookmark, "DevInst", slot.device);
        SetInt(bookmark, "ObjType", slot.objectType);
        SetInt(bookmark, "ObjInst", slot.objectInstance);
        SetInt(bookmark, "PropId", slot.property);
    }
    // Only the fields the record holds: a field written as 0 would make the
    // next start's record one the library refuses whole.
    XMLElement* apdu = Child(Child(root, "Options"), "APDU");
    for (const ApduField& field : kApduFields)
        if ((settings.apdu.Mask & field.bit) != 0)
            SetInt(apdu, field.name, FieldValue(settings.apdu, field));
    return SaveReplacing(doc, path);
}

// Writes devices, their objects and the objects' property ids as nested elements. A group element
// such as Devices or Properties appears only when it has something to hold, so a client without
// devices gives an empty Tree.
bool ExportTree(const std::string& path, const CBrowserClient& client) {
    tinyxml2::XMLDocument doc;
    AddDeclaration(doc);
    XMLElement* tree = doc.NewElement("Tree");
    doc.InsertEndChild(tree);
    // Null when there are no devices, in which case the loop below does not run and never uses it.
    XMLElement* devices = client.DeviceCount() != 0 ? Child(tree, "Devices") : nullptr;
    for (size_t d = 0; d < client.DeviceCount(); ++d) {
        const CBrowserDevice& device = *client.DeviceAt(d);
        XMLElement* element = Child(devices, "Device");
        SetInt(element, "Instance", device.instance);
        // Names have to be converted because the declaration promises ISO-8859-1. An empty name
        // gets no attribute at all.
        if (!device.name.empty())
            element->SetAttribute("Name", Latin1Text(device.name).c_str());
        // Null for a device without objects, so ObjectCount() must be nonzero whenever
        // device.objects has entries.
        XMLElement* objects = device.ObjectCount() != 0 ? Child(element, "Objects") : nullptr;
        for (const auto& object : device.objects) {
            XMLElement* entry = Child(objects, "Object");
            SetInt(entry, "Type", object->type);
            SetInt(entry, "Instance", object->instance);
            if (!object->name.empty())
                entry->SetAttribute("Name", Latin1Text(object->name).c_str());
            if (object->properties.empty())
                continue;
            XMLElement* properties = Child(entry, "Properties");
            for (uint32_t id : object->properties)
                SetInt(Child(properties, "Property"), "Id", id);
        }
    }
    return SaveReplacing(doc, path);
}

} // namespace objscout
