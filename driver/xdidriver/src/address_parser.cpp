// The host's address parser operation: information, online and property
// tags. "Parse ..." lines go to the driver log, "BAC ERROR: ..." lines to the
// host's error log.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "BacGeneral.h"
#include "TagList.h"
#include "address_syntax.h"
#include "driver_log.h"
#include "driver_state.h"
#include "operations.h"
#include "required_tag_type.h"
#include "subproperty_forms.h"
#include "tag_operation.h"

namespace xdi {

namespace {

// The two results of the parser. The code itself carries no reason for a rejection; where one is
// given, it is in the log line written before the return.
constexpr int kAccepted = 0;
constexpr int kRejected = 1;
constexpr uint32_t kAddrConstant = 32;

// Formats into a fixed buffer of kMessageChars characters plus the terminator, so an overlong
// address shortens the logged line instead of overrunning it. The attribute lets the compiler
// check the arguments against the format.
void LogParse(CBacGeneral& client, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogParse(CBacGeneral& client, const char* format, ...) {
    char line[CBrxBAC_ErrLog::kMessageChars + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    client.LogErr(line);
}

// Looks up the text after the two-character prefix, so "I.Foo" asks for the parameter "Foo". The
// reference and kind are written only once the lookup has succeeded.
int InformationTag(CBacGeneral& client, const char* address, XDI_TAG_ADDR* parsed) {
    int id = 0;
    if (!CBacGeneral::GetConfigParamId(address + 2, &id)) {
        LogParse(client, "Parse %s failed - bad parameter name", address);
        return kRejected;
    }
    parsed->reference = static_cast<uint32_t>(id);
    parsed->kind = kInformationTag;
    return kAccepted;
}

// Accepts decimal digits alone after the prefix, for a device that FindDev finds, and only as a
// digital tag. The device is checked before the type, so an address wrong in both ways reports the
// instance number.
int OnlineTag(CBacGeneral& client, const char* address, uint32_t tagType, XDI_TAG_ADDR* parsed) {
    const char* digits = address + 2;
    bool decimal = *digits != '\0';
    uint64_t device = 0;
    // The range is tested after each digit, so the 64-bit value cannot overflow however long the
    // text is: 4294967295 passes, 4294967296 ends the loop. A non-digit ends it too, and the
    // number computed from it is then never used.
    for (const char* c = digits; *c != '\0' && decimal; ++c) {
        decimal = *c >= '0' && *c <= '9';
        device = device * 10 + static_cast<uint64_t>(*c - '0');
        decimal = decimal && device <= UINT32_MAX;
    }
    if (!decimal || !client.FindDev(static_cast<uint32_t>(device))) {
        LogParse(client, "Parse %s failed - bad device instance number", address);
        return kRejected;
    }
    if (tagType != BRX_TYPE_DIGITAL) {
        LogParse(client, "Parse %s failed - invalid tag type for online tag: digital only",
                 address);
        return kRejected;
    }
    parsed->reference = static_cast<uint32_t>(device);
    parsed->kind = kOnlineTag;
    return kAccepted;
}

// Null means that there is no text to log: nothing failed, or the address was empty. CheckSyntax
// must therefore test kEmpty itself before it takes null for success.
const char* SyntaxFaultText(SyntaxFault fault) {
    switch (fault) {
    case SyntaxFault::kDevice:
        return "error decoding device instance or name";
    case SyntaxFault::kObjectType:
        return "error decoding object type";
    case SyntaxFault::kObjectInstance:
        return "error decoding object instance or name";
    case SyntaxFault::kProperty:
        return "error decoding property";
    default:
        return nullptr;
    }
}

// Steps 1 to 10: the address's fields, its object in the tree, its
// sub-property. False after the message.
bool CheckSyntax(CBacGeneral& client, const char* address, PropertyAddress* a, SubProperty* sub) {
    const SyntaxFault fault = ParsePropertyAddress(address, client, a);
    if (fault == SyntaxFault::kEmpty)
        return false;
    if (const char* text = SyntaxFaultText(fault)) {
        LogParse(client, "Parse %s failed - %s", address, text);
        return false;
    }
    // A device or object missing from the tree is only logged; the checks go on and the tag can
    // still be registered.
    if (!client.CheckObjectId(a->device, a->object))
        LogParse(client,
                 "Parse %s - Device %" PRIu32 " or object (%" PRIu32 ",%" PRIu32
                 ") not found but accepted for offline creation",
                 address, a->device, static_cast<uint32_t>(a->object.Type),
                 static_cast<uint32_t>(a->object.InstNum));
    // Without a sub-property, sub keeps the values it was constructed with.
    if (a->subProperty.empty())
        return true;
    switch (ParseSubProperty(a->object.Type, a->property, a->subProperty, sub)) {
    case SubPropertyFault::kNone:
        return true;
    case SubPropertyFault::kWrongCalendar:
        BrxErr(kErrCode, "BAC ERROR: Parse %s failed - wrong subProperty specified in GAS",
               address);
        return false;
    case SubPropertyFault::kWrong:
        BrxErr(kErrCode, "BAC ERROR: Parse %s failed - wrong subproperty specified in GAS",
               address);
        return false;
    }
    return false;
}

// Lists the subscription whether or not the device is enabled, and sends it at once only if the
// device is enabled and has a handle.
void SubscribeCov(CBacGeneral& client, const PropertyAddress& a) {
    const auto property = static_cast<PELORIX_PROPERTY_ID>(a.property);
    client.AddToCOVsubscriptionList(a.device, a.object, property, a.cov);
    if (!client.isDeviceEnable(a.device))
        return;
    const PELORIX_HDEVICE handle = client.GetDeviceHandle(a.device);
    if (handle != nullptr)
        client.COVsubscribe(handle, a.object, property, a.cov);
}

// Checks syntax and tag type before it touches the tag list, so an address that fails either check
// takes no slot. On success the slot number becomes the reference.
int RegisterPropertyTag(CBacGeneral& client, CTagList& tags, const XDI_TAG_DEF& def,
                        XDI_TAG_ADDR* parsed) {
    PropertyAddress a;
    SubProperty sub;
    if (!CheckSyntax(client, def.address, &a, &sub))
        return kRejected;
    if (!TagTypeFits(RequiredTagType(a.object.Type, a.property, a.subProperty), def.tagType)) {
        LogParse(client, "Parse %s failed - wrong tag type specified", def.address);
        return kRejected;
    }
    parsed->device = a.device;
    parsed->property = a.property;
    parsed->kind = kPropertyTag;
    // The selector is optional: AddTag gets null when the sub-property gave none.
    const int32_t slot =
        tags.AddTag(def.address, a.device, a.object, a.property,
                    sub.selector ? &*sub.selector : nullptr, 0, def.tagId, sub.anyIndex);
    if (slot < 0) {
        LogParse(client, "Parse %s failed - the tag list is full", def.address);
        return kRejected;
    }
    parsed->reference = static_cast<uint32_t>(slot);
    // Runs after the slot check, so an address the full list refused starts no subscription.
    if (a.cov != COV_NONE)
        SubscribeCov(client, a);
    return kAccepted;
}

} // namespace

// Resets the result before the remaining checks, so a rejected call leaves nothing of an earlier
// parse in it.
int SingleAddressParser(XDI_CALL* call) {
    auto* def = static_cast<XDI_TAG_DEF*>(call->data);
    if (def == nullptr)
        return kRejected;
    def->parsed = XDI_TAG_ADDR{};
    def->parsed.constant32 = kAddrConstant;
    if (!Started(call->context) || def->address == nullptr)
        return kRejected;
    auto& client = *static_cast<CBacGeneral*>(call->context->client);
    auto& tags = *static_cast<CTagList*>(call->context->tags);
    const char* address = def->address;
    // These prefixes match in upper case only. Other text, "i." included, is read as a property
    // address.
    if (std::strncmp(address, "I.", 2) == 0)
        return InformationTag(client, address, &def->parsed);
    if (std::strncmp(address, "O.", 2) == 0)
        return OnlineTag(client, address, def->tagType, &def->parsed);
    return RegisterPropertyTag(client, tags, *def, &def->parsed);
}

} // namespace xdi
