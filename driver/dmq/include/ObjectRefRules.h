// The rules of the object reference dialog: a device, an object type and
// instance, a property and an array index, each of which the caller may
// hide. Works on the widest reference; the narrower ones are copied in and
// out by the caller.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InputRules.h"
#include "ValueDialogs.h"

namespace dmq::input {

struct ObjectRefFields {
    std::string device;
    std::string type;
    std::string instance;
    std::string property;
    std::string index;
};

enum ObjectRefField { kDeviceField = 1, kTypeField, kInstanceField, kPropertyField, kIndexField };

class CObjectRefRules {
public:
    static constexpr DWORD kNamedTypes = 25;
    static constexpr DWORD kTypeLimit = 1024;
    static constexpr DWORD kInstanceLimit = 4194304;

    CObjectRefRules(bool deviceShown, bool propertyShown)
        : m_deviceShown(deviceShown), m_propertyShown(propertyShown) {}

    bool DeviceShown() const { return m_deviceShown; }
    bool PropertyShown() const { return m_propertyShown; }

    // The names of the object types 0 to 24 in the type drop-down.
    static std::vector<std::string> TypeNames();
    // The properties of a type with their names, in the drop-down's order.
    static std::vector<std::pair<PELORIX_PROPERTY_ID, std::string>> Properties(DWORD type);

    ObjectRefFields Preset(const PELORIX_DEV_OBJ_PROP_REFERENCE& value) const;
    // A type's name or a typed number below 1024.
    static std::optional<DWORD> TypeOf(const std::string& text);
    // A name of the type's list or a typed number below 4194304.
    static std::optional<DWORD> PropertyOf(DWORD type, const std::string& text);
    // The property text after the type changed: its name in the new list,
    // else its number; the text stays when it is neither.
    static std::string PropertyAfterTypeChange(DWORD oldType, DWORD newType,
                                               const std::string& text);
    // Checks in the dialog's order and writes value only when all pass.
    std::optional<Rejection> Apply(const ObjectRefFields& fields,
                                   PELORIX_DEV_OBJ_PROP_REFERENCE& value) const;

private:
    bool m_deviceShown;
    bool m_propertyShown;
};

// The widest reference preset from the request's value (an object
// identifier, or the reference its shown fields say); nothing when the value
// is smaller than that record.
std::optional<PELORIX_DEV_OBJ_PROP_REFERENCE> WidenReference(const ValueDialogRequest& request);
// Writes the fields of reference that the request's value holds back into it.
void NarrowReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference,
                     const ValueDialogRequest& request);

extern const char* const kInvalidInstance;
extern const char* const kInvalidObjectType;
extern const char* const kInvalidProperty;
extern const char* const kInvalidArrayIndex;

} // namespace dmq::input
