// The reference dialog edits the widest reference; the object identifier,
// obj-prop-reference and dev-obj-reference editors hand narrower records,
// told apart by the fields the request shows.
#include "ObjectRefRules.h"

#include "plxenums.h"

namespace dmq::input {

namespace {

// Hands out the value only when it is present and at least as large as Record. A larger buffer
// passes too, so size cannot tell the record kinds apart; the shown flags do that in the helpers
// below.
template <typename Record> Record* As(const ValueDialogRequest& request) {
    if (request.value == nullptr || request.size < sizeof(Record))
        return nullptr;
    return static_cast<Record*>(request.value);
}

PELORIX_DEV_OBJ_PROP_REFERENCE* Full(const ValueDialogRequest& request) {
    return request.deviceShown && request.propertyShown
               ? As<PELORIX_DEV_OBJ_PROP_REFERENCE>(request)
               : nullptr;
}

PELORIX_OBJ_PROP_REFERENCE* WithProperty(const ValueDialogRequest& request) {
    return !request.deviceShown && request.propertyShown ? As<PELORIX_OBJ_PROP_REFERENCE>(request)
                                                         : nullptr;
}

PELORIX_DEV_OBJ_REFERENCE* WithDevice(const ValueDialogRequest& request) {
    return request.deviceShown && !request.propertyShown ? As<PELORIX_DEV_OBJ_REFERENCE>(request)
                                                         : nullptr;
}

// Whether the request's value is as wide as the fields it shows.
bool WideEnough(const ValueDialogRequest& request) {
    if (As<PELORIX_OBJECT_ID>(request) == nullptr)
        return false;
    // With neither field shown the value is a bare object identifier, which the check above
    // already covers.
    if (!request.deviceShown && !request.propertyShown)
        return true;
    // The flags let at most one helper answer. For example, a request that shows the device but is
    // only as large as an object identifier gets null from WithDevice and is refused.
    return Full(request) != nullptr || WithProperty(request) != nullptr ||
           WithDevice(request) != nullptr;
}

} // namespace

std::optional<PELORIX_DEV_OBJ_PROP_REFERENCE> WidenReference(const ValueDialogRequest& request) {
    if (!WideEnough(request))
        return std::nullopt;
    PELORIX_DEV_OBJ_PROP_REFERENCE reference{};
    // These defaults survive where the narrower record has no such field: an object identifier
    // leaves with Index -1 and an otherwise zeroed device.
    reference.Index = -1;
    reference.Dev.Type = PLX_OBJ_DEVICE;
    if (const auto* full = Full(request))
        reference = *full;
    // Reads the identifier from the start of the value whatever the record, so each record type
    // must begin with it.
    reference.ObjID = *As<PELORIX_OBJECT_ID>(request);
    if (const auto* property = WithProperty(request)) {
        reference.PropID = property->PropID;
        reference.Index = property->Index;
    }
    if (const auto* device = WithDevice(request)) {
        reference.DevPresent = device->DevPresent;
        reference.Dev = device->Dev;
    }
    return reference;
}

// Expects a request that WidenReference accepted, because the identifier is written through As
// without a null check. Fields the request does not show are dropped.
void NarrowReference(const PELORIX_DEV_OBJ_PROP_REFERENCE& reference,
                     const ValueDialogRequest& request) {
    if (auto* full = Full(request)) {
        *full = reference;
        return;
    }
    *As<PELORIX_OBJECT_ID>(request) = reference.ObjID;
    if (auto* property = WithProperty(request)) {
        property->PropID = reference.PropID;
        property->Index = reference.Index;
    }
    if (auto* device = WithDevice(request)) {
        device->DevPresent = reference.DevPresent;
        device->Dev = reference.Dev;
    }
}

} // namespace dmq::input
