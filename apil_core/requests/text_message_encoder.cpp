// The ConfirmedTextMessage request: [0] source device, [1] the optional
// message class (numeric [0] or text [1]), [2] priority, [3] the message.
#include "apil_rv.h"
#include "request_encoders.h"

namespace {

// Writes a text message request in tag order, with the message class in a tag pair of its own that
// is left out when no class is present. Inside the pair the choice is numeric or, for every other
// type, text, so ApilEncodeTextMessage has to refuse unknown types before it calls put_class.
bool put_class(ApilWriter& w, const PELORIX_MSG_INFO& r) {
    if (r.ClassPresent == 0)
        return true;
    const bool numeric = r.ClassType == PELORIX_MSG_CLASS_NUMERIC;
    return ApilPutOpening(w, 1) &&
           (numeric ? ApilPutContextUnsigned(w, 0, r.NumericClassValue)
                    : ApilPutContextString(w, 1, r.ClassCharacterSet, r.ClassString,
                                           ApilTextArea(r.ClassCharacterSet, r.ClassString))) &&
           ApilPutClosing(w, 1);
}

} // namespace

APIL_RV ApilEncodeTextMessage(ApilWriter& w, const void* request) {
    const auto& r = *static_cast<const PELORIX_MSG_INFO*>(request);
    // Tested before the first octet is written, and only when a class is present; otherwise
    // ClassType is ignored.
    if (r.ClassPresent != 0 && r.ClassType > PELORIX_MSG_CLASS_TEXT)
        return APIL_RV_INVALID_ARGUMENT;
    const bool ok = ApilPutContextObjectId(w, 0, r.Device) && put_class(w, r) &&
                    ApilPutContextEnumerated(w, 2, r.Priority) &&
                    ApilPutContextString(w, 3, r.CharacterSet, r.Message,
                                         ApilTextArea(r.CharacterSet, r.Message));
    return ok ? APIL_RV_OK : APIL_RV_TOO_SMALL;
}
