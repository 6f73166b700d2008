// Requests that carry property values or lists of them: AddListElement,
// RemoveListElement, CreateObject, ReadPropertyConditional and
// WritePropertyMultiple.
#include "apil_codec.h"
#include "apil_rv.h"
#include "request_encoders.h"

namespace {

// The elements of the contents between opening and closing tag n.
APIL_RV put_enclosed_value(ApilWriter& w, uint32_t context, const PELORIX_PROPERTY_CONTENTS& v) {
    // Shared by list elements, criteria and property values, which differ only in the tag number.
    // A value failure comes back with its own code, while a tag that finds no space gives
    // APIL_RV_TOO_SMALL.
    if (!ApilPutOpening(w, context))
        return APIL_RV_TOO_SMALL;
    uint32_t written = 0;
    // The value is encoded straight into the free rest of the writer, and the writer's length
    // moves only after success. With length 12 and capacity 480 the encoder gets 468 octets from
    // offset 12; if it writes 5, length becomes 17 and the closing tag follows there.
    const APIL_RV rv = ApilEncodeValue(&v, w.data + w.length, w.capacity - w.length, &written);
    if (rv != APIL_RV_OK)
        return rv;
    w.length += written;
    return ApilFits(ApilPutClosing(w, context));
}

// A BACnetPropertyValue; every priority but -1 goes out, 0 included.
APIL_RV put_property_value(ApilWriter& w, uint32_t property, int32_t index,
                           const PELORIX_PROPERTY_CONTENTS& value, int32_t priority) {
    if (!ApilPutContextUnsigned(w, 0, property) || !ApilPutOptionalIndex(w, 1, index))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = put_enclosed_value(w, 2, value);
    if (rv != APIL_RV_OK)
        return rv;
    return ApilFits(priority == -1 ||
                    ApilPutContextUnsigned(w, 3, static_cast<uint32_t>(priority)));
}

APIL_RV put_criterion(ApilWriter& w, const PELORIX_SEL_CRITERION& c) {
    if (!ApilPutContextUnsigned(w, 0, c.PropID) || !ApilPutOptionalIndex(w, 1, c.Index) ||
        !ApilPutContextEnumerated(w, 2, c.Relation))
        return APIL_RV_TOO_SMALL;
    return put_enclosed_value(w, 3, c.Value);
}

APIL_RV put_selection_criteria(ApilWriter& w, const PELORIX_RPC_INFO& r) {
    // The logic has tag 0 inside an opening tag 0: numbering starts afresh within each enclosed
    // group, so the two do not clash.
    if (!ApilPutOpening(w, 0) || !ApilPutContextEnumerated(w, 0, r.SelectionLogic))
        return APIL_RV_TOO_SMALL;
    // Without criteria the whole [1] group is left out instead of being sent as an empty pair of
    // tags.
    if (r.CriteriaCount > 0) {
        if (!ApilPutOpening(w, 1))
            return APIL_RV_TOO_SMALL;
        for (DWORD i = 0; i < r.CriteriaCount; ++i)
            if (APIL_RV rv = put_criterion(w, r.Criteria[i]); rv != APIL_RV_OK)
                return rv;
        if (!ApilPutClosing(w, 1))
            return APIL_RV_TOO_SMALL;
    }
    return ApilFits(ApilPutClosing(w, 0));
}

APIL_RV put_write_entry(ApilWriter& w, const PELORIX_WPM_HOOK_LIST& entry) {
    if (!ApilPutContextObjectId(w, 0, entry.ObjectID) || !ApilPutOpening(w, 1))
        return APIL_RV_TOO_SMALL;
    // An entry with no items still gets its opening and closing tag, and Items is then not
    // touched.
    for (DWORD k = 0; k < entry.ItemCount; ++k) {
        const PELORIX_WPM_ITEM& item = entry.Items[k];
        const APIL_RV rv =
            put_property_value(w, item.PropID, item.Index, item.Value, item.Priority);
        if (rv != APIL_RV_OK)
            return rv;
    }
    return ApilFits(ApilPutClosing(w, 1));
}

} // namespace

// Dereferences Elements without a test, so the request has to pass list_request_ok first.
APIL_RV ApilEncodeListElements(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_ARLE_HOOK_INFO*>(request);
    if (!ApilPutContextObjectId(w, 0, r.ObjectID) || !ApilPutContextUnsigned(w, 1, r.PropID) ||
        !ApilPutOptionalIndex(w, 2, r.Index))
        return APIL_RV_TOO_SMALL;
    return put_enclosed_value(w, 3, *r.Elements);
}

APIL_RV ApilEncodeCreateObject(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_CREATE_OBJ_INFO*>(request);
    // Spec.Type is also the tag of the chosen form: 0 sends the object type under [0], 1 sends a
    // full object identifier under [1], both inside the outer [0].
    const bool by_type = r.Spec.Type == 0;
    if (r.Spec.Type > 1)
        return APIL_RV_INVALID_ARGUMENT;
    if (!ApilPutOpening(w, 0) ||
        !(by_type ? ApilPutContextEnumerated(w, 0, r.Spec.ObjType)
                  : ApilPutContextObjectId(w, 1, r.Spec.ObjID)) ||
        !ApilPutClosing(w, 0))
        return APIL_RV_TOO_SMALL;
    // The flag counts as well as the number: create_request_ok does not look at Values when
    // ValuesPresent is 0, so the array must not be read in that case.
    if (r.ValuesPresent == 0 || r.ValueCount == 0)
        return APIL_RV_OK;
    if (!ApilPutOpening(w, 1))
        return APIL_RV_TOO_SMALL;
    for (DWORD i = 0; i < r.ValueCount; ++i) {
        const PELORIX_PROPERTY_VALUE& v = r.Values[i];
        if (APIL_RV rv = put_property_value(w, v.PropID, v.Index, v.Value, v.Priority);
            rv != APIL_RV_OK)
            return rv;
    }
    return ApilFits(ApilPutClosing(w, 1));
}

APIL_RV ApilEncodeRPCRequest(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_RPC_INFO*>(request);
    const APIL_RV rv = put_selection_criteria(w, r);
    // One test covers two exits: a failure is passed on, and with no items rv is already
    // APIL_RV_OK, so the request ends after the criteria with no [1] list.
    if (rv != APIL_RV_OK || r.ItemCount == 0)
        return rv;
    return ApilFits(ApilPutPropertyReferences(w, 1, r.Items, r.ItemCount));
}

APIL_RV ApilEncodeWPMRequest(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_WPM_HOOK_INFO*>(request);
    // Entries follow one another with no tag around them, so the end of the request is the end of
    // the list. A failure leaves the earlier entries in the writer.
    for (DWORD i = 0; i < r.Count; ++i)
        if (APIL_RV rv = put_write_entry(w, r.List[i]); rv != APIL_RV_OK)
            return rv;
    return APIL_RV_OK;
}
