// Requests of SubscribeCOV, SubscribeCOVProperty, WriteProperty,
// DeleteObject, DeviceCommunicationControl and ReinitializeDevice.
#include "apil_codec.h"
#include "apil_rv.h"
#include "request_encoders.h"

namespace {

// Turns the records of six confirmed requests into tagged parameters in the caller's writer. Each
// encoder gets its record as a plain pointer and casts it to the type its service uses, so the
// service choice and the record must match. The puts are chained with &&, so the first one that
// does not fit stops those after it, and ApilFits makes the status from the outcome. The exports
// check most field ranges beforehand.
bool put_password(ApilWriter& w, uint32_t context, uint32_t set, const uint8_t* area,
                  uint32_t size) {
    return set == kApilNoPassword || ApilPutContextString(w, context, set, area, size);
}

} // namespace

// [0] process, [1] object; a subscription adds [2] issue-confirmed and [3]
// lifetime, their absence cancels.
APIL_RV ApilEncodeSubscribeCOV(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_COV_CONTEXT*>(request);
    bool ok =
        ApilPutContextUnsigned(w, 0, r->ProcessID) && ApilPutContextObjectId(w, 1, r->ObjectID);
    // A lifetime of 0 is still written as [3]; only Subscription 0 leaves both tags out.
    if (ok && r->Subscription != 0)
        ok = ApilPutContextBoolean(w, 2, r->NotifType != 0) &&
             ApilPutContextUnsigned(w, 3, r->Lifetime);
    return ApilFits(ok);
}

// The mask selects [2] issue-confirmed (bit 0), [3] lifetime (bit 1) and [5]
// the COV increment (bit 2).
APIL_RV ApilEncodeSubscribeCOVProperty(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_COVP_INFO*>(request);
    bool ok =
        ApilPutContextUnsigned(w, 0, r->ProcessID) && ApilPutContextObjectId(w, 1, r->ObjectID);
    // Mask 5, bits 0 and 2, writes [2], [4] and [5] without [3].
    if (ok && (r->Mask & 1))
        ok = ApilPutContextBoolean(w, 2, r->ConfFlag != 0);
    if (ok && (r->Mask & 2))
        ok = ApilPutContextUnsigned(w, 3, r->Lifetime);
    // The property reference does not depend on the mask. Its tags 0 and 1 count anew inside tag
    // 4, apart from the process and object above.
    ok = ok && ApilPutOpening(w, 4) && ApilPutContextUnsigned(w, 0, r->MonitoredProp.PropID) &&
         ApilPutOptionalIndex(w, 1, r->MonitoredProp.Index) && ApilPutClosing(w, 4);
    if (ok && (r->Mask & 4)) {
        uint8_t octets[4];
        // A trial run whose octets are dropped: an increment that cannot be packed gives its own
        // status here instead of passing for a lack of room.
        if (!ApilPackReal(r->Increment, octets))
            return APIL_RV_OUT_OF_RANGE;
        ok = ApilPutContextReal(w, 5, r->Increment);
    }
    return ApilFits(ok);
}

// [0] object, [1] property, [2] index, [3] the value encoded beforehand, [4]
// a priority above 0.
APIL_RV ApilEncodeWriteProperty(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const ApilWriteRequest*>(request);
    // The value carries its own tags already, so its octets go in unchanged.
    bool ok = ApilPutContextObjectId(w, 0, r->object) &&
              ApilPutContextUnsigned(w, 1, r->property) && ApilPutOptionalIndex(w, 2, r->index) &&
              ApilPutOpening(w, 3) && ApilPutOctets(w, r->value, r->length) && ApilPutClosing(w, 3);
    // Priorities -1 and 0 both leave [4] out, and the cast sees positive numbers only.
    if (ok && r->priority > 0)
        ok = ApilPutContextUnsigned(w, 4, static_cast<uint32_t>(r->priority));
    return ApilFits(ok);
}

APIL_RV ApilEncodeDeleteObject(ApilWriter& w, const void* request) {
    return ApilFits(ApilPutApplicationObjectId(w, *static_cast<const PELORIX_OBJECT_ID*>(request)));
}

// [0] a duration only when there is one, [1] enable-disable, [2] password.
APIL_RV ApilEncodeDCC(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_DCC_INFO*>(request);
    bool ok = (r->Duration == 0 || ApilPutContextUnsigned(w, 0, r->Duration)) &&
              ApilPutContextEnumerated(w, 1, r->Value) &&
              put_password(w, 2, r->PasswordType, r->Password, sizeof r->Password);
    return ApilFits(ok);
}

APIL_RV ApilEncodeReinitializeDevice(ApilWriter& w, const void* request) {
    const auto* r = static_cast<const PELORIX_REINIT_DEV_INFO*>(request);
    // The password is [1] here but [2] in ApilEncodeDCC.
    bool ok = ApilPutContextEnumerated(w, 0, r->Type) &&
              put_password(w, 1, r->PasswordType, r->Password, sizeof r->Password);
    return ApilFits(ok);
}
