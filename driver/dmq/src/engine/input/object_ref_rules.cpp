/*
 * Translates a reference to an object's property between its record and the texts of a dialog.
 * Types and properties are shown by name where a list has one and by number otherwise, and either
 * form is accepted back. Preset fills the fields, PropertyAfterTypeChange keeps the property text
 * usable when another type is picked, and Apply checks the fields and writes the record. Property
 * names are looked up per object type, so the type has to be known before the property.
 */
#include "ObjectRefRules.h"

#include "BacGeneral.h"
#include "BacTexts.h"

namespace dmq::input {

const char* const kInvalidInstance = "Invalid instance number";
const char* const kInvalidObjectType = "Invalid object type";
const char* const kInvalidProperty = "Invalid property";
const char* const kInvalidArrayIndex = "Invalid array index";

namespace {

constexpr DWORD kDeviceType = PLX_OBJ_DEVICE;
constexpr DWORD kNoIndex = 0xFFFFFFFF;

// The limit itself is refused: with a limit of 10, "9" passes and "10" does not.
std::optional<DWORD> Below(const std::string& text, DWORD limit) {
    const std::optional<uint32_t> number = ParseUnsigned(text);
    if (!number || *number >= limit)
        return std::nullopt;
    return *number;
}

} // namespace

std::vector<std::string> CObjectRefRules::TypeNames() {
    std::vector<std::string> names;
    // The position in the list is the type number; Preset and TypeOf both rely on that.
    for (DWORD type = 0; type < kNamedTypes; ++type)
        names.emplace_back(CBacGeneral::GetObjTypeString(static_cast<PELORIX_OBJECT_TYPE>(type)));
    return names;
}

std::vector<std::pair<PELORIX_PROPERTY_ID, std::string>> CObjectRefRules::Properties(DWORD type) {
    std::vector<std::pair<PELORIX_PROPERTY_ID, std::string>> properties;
    const auto objectType = static_cast<PELORIX_OBJECT_TYPE>(type);
    const PELORIX_PROPERTY_ID* list = TxtObjectPropList(objectType);
    // A type without a property list yields no entries, so its properties can only be given by
    // number.
    const uint32_t count = list != nullptr ? TxtObjectPropsNumber(objectType) : 0;
    for (uint32_t at = 0; at < count; ++at)
        properties.emplace_back(list[at], CBacGeneral::GetPropIDString(list[at]));
    return properties;
}

ObjectRefFields CObjectRefRules::Preset(const PELORIX_DEV_OBJ_PROP_REFERENCE& value) const {
    ObjectRefFields fields;
    if (value.DevPresent != 0 && value.Dev.InstNum < kInstanceLimit)
        fields.device = std::to_string(value.Dev.InstNum);
    if (value.ObjID.Type < kNamedTypes)
        fields.type = TypeNames()[value.ObjID.Type];
    else if (value.ObjID.Type < kTypeLimit)
        fields.type = std::to_string(value.ObjID.Type);
    if (value.ObjID.InstNum < kInstanceLimit)
        fields.instance = std::to_string(value.ObjID.InstNum);
    // Passing the same type twice turns the number into the name that type lists for it, or leaves
    // it a number.
    fields.property =
        PropertyAfterTypeChange(value.ObjID.Type, value.ObjID.Type, std::to_string(value.PropID));
    if (value.PropID >= kInstanceLimit)
        fields.property.clear();
    // All bits set means no array index, and the field then stays as constructed.
    if (static_cast<DWORD>(value.Index) != kNoIndex)
        fields.index = std::to_string(static_cast<DWORD>(value.Index));
    return fields;
}

// Names are matched exactly, including case; other text must be a number below kTypeLimit.
std::optional<DWORD> CObjectRefRules::TypeOf(const std::string& text) {
    const std::vector<std::string> names = TypeNames();
    for (DWORD type = 0; type < names.size(); ++type)
        if (names[type] == text)
            return type;
    return Below(text, kTypeLimit);
}

std::optional<DWORD> CObjectRefRules::PropertyOf(DWORD type, const std::string& text) {
    for (const auto& [property, name] : Properties(type))
        if (name == text)
            return static_cast<DWORD>(property);
    return Below(text, kInstanceLimit);
}

// Reads the text under the old type and writes the same property for the new one. If the new type
// does not list it, the number is returned, because PropertyOf would not find the old name there.
// Text that cannot be read is returned unchanged.
std::string CObjectRefRules::PropertyAfterTypeChange(DWORD oldType, DWORD newType,
                                                     const std::string& text) {
    const std::optional<DWORD> property = PropertyOf(oldType, text);
    if (!property)
        return text;
    for (const auto& [id, name] : Properties(newType))
        if (static_cast<DWORD>(id) == *property)
            return name;
    return std::to_string(*property);
}

std::optional<Rejection> CObjectRefRules::Apply(const ObjectRefFields& fields,
                                                PELORIX_DEV_OBJ_PROP_REFERENCE& value) const {
    // All changes go to a copy that is assigned at the end, so a refusal leaves value untouched,
    // and parts that are not shown keep their old contents.
    PELORIX_DEV_OBJ_PROP_REFERENCE result = value;
    if (m_deviceShown) {
        result.DevPresent = 0;
        result.Dev = {kDeviceType, 0};
        // A blank device is allowed and leaves DevPresent at 0; only a filled one is checked.
        if (!fields.device.empty()) {
            const std::optional<DWORD> device = Below(fields.device, kInstanceLimit);
            if (!device)
                return Rejection{kInvalidInstance, kDeviceField};
            result.DevPresent = 1;
            result.Dev.InstNum = *device;
        }
    }
    const std::optional<DWORD> type = TypeOf(fields.type);
    if (!type)
        return Rejection{kInvalidObjectType, kTypeField};
    result.ObjID.Type = *type;
    // A blank instance counts as 0.
    result.ObjID.InstNum = 0;
    if (!fields.instance.empty()) {
        const std::optional<DWORD> instance = Below(fields.instance, kInstanceLimit);
        if (!instance)
            return Rejection{kInvalidInstance, kInstanceField};
        result.ObjID.InstNum = *instance;
    }
    if (m_propertyShown) {
        // Uses the type just read, as the same text may be a listed name for one type only. Unlike
        // the index, the property cannot be left blank.
        const std::optional<DWORD> property = PropertyOf(*type, fields.property);
        if (!property)
            return Rejection{kInvalidProperty, kPropertyField};
        result.PropID = *property;
        result.Index = static_cast<int32_t>(kNoIndex);
        if (!fields.index.empty()) {
            const std::optional<uint32_t> index = ParseUnsigned(fields.index);
            if (!index)
                return Rejection{kInvalidArrayIndex, kIndexField};
            result.Index = static_cast<int32_t>(*index);
        }
    }
    value = result;
    return std::nullopt;
}

} // namespace dmq::input
