// ReadProperty and ReadPropertyMultiple requests.
#include "apil_rv.h"
#include "request_encoders.h"

// [0] object, [1] property, [2] array index when one is named.
APIL_RV ApilEncodeReadProperty(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(request);
    if (!ApilPutContextObjectId(w, 0, r->ObjID) || !ApilPutContextUnsigned(w, 1, r->PropID) ||
        !ApilPutOptionalIndex(w, 2, r->Index))
        return APIL_RV_TOO_SMALL;
    return APIL_RV_OK;
}

// Per object: [0] object, [1] its property references ([0] property, [1]
// array index when one is named).
APIL_RV ApilEncodeRPMRequest(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_RPM_HOOK_INFO*>(request);
    for (DWORD i = 0; i < r->Count; ++i) {
        const PELORIX_RPM_HOOK_LIST& entry = r->List[i];
        if (!ApilPutContextObjectId(w, 0, entry.ObjectID) ||
            !ApilPutPropertyReferences(w, 1, entry.Items, entry.ItemCount))
            return APIL_RV_TOO_SMALL;
    }
    return APIL_RV_OK;
}
