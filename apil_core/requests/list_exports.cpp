// Requests that write lists and objects, and the conditional read:
// AddListElement, RemoveListElement, CreateObject, WritePropertyMultiple and
// ReadPropertyConditional. The first three services' Errors name what failed
// first.
#include "answer_reader.h"
#include "apil_rv.h"
#include "core_state.h"
#include "device_table.h"
#include "error_forms.h"
#include "service_acks.h"

namespace {

constexpr uint32_t kListElementAnswer = 10;
constexpr uint32_t kLargeAnswer = 20;

// Properties a list operation never changes.
bool list_property_ok(uint32_t property) {
    // PelorixWriteProperty refuses the same four properties for a local device only; here they are
    // refused for every destination, because the check sees the request and not the address.
    return property != PLX_PROP_OBJECT_IDENTIFIER && property != PLX_PROP_OBJECT_TYPE &&
           property != PLX_PROP_PRIORITY_ARRAY && property != PLX_PROP_STATUS_FLAGS;
}

// Values of these datatypes are one element each.
bool single_element_ok(const PELORIX_PROPERTY_CONTENTS& v) {
    // For the two named datatypes an ElementsNum of 0 or 2 is refused; other datatypes pass with
    // any number.
    return (v.Type != PELORIX_DT_DAILY_SCHEDULE && v.Type != PELORIX_DT_ACTION_LIST) ||
           v.ElementsNum == 1;
}

bool list_request_ok(const PELORIX_ARLE_HOOK_INFO* r) {
    // The order matters: the null tests on the request and on Elements stand before the reads
    // through them. An Index of -1 means that no index is given, so it is the lowest value
    // allowed.
    return r != nullptr && r->Index >= -1 && list_property_ok(r->PropID) &&
           r->Elements != nullptr && single_element_ok(*r->Elements);
}

bool priority_ok(int32_t priority) {
    // -1 stands for no priority and is left out of the encoded request. 0 passes here too and is
    // sent as a priority, as are 1 to 16.
    return priority >= -1 && priority <= 16;
}

// [1] the number of the first failed element behind the error pair of
// AddListElement, RemoveListElement and CreateObject, kept in the call.
APIL_RV first_failed_tail(IO_READER& r, ApilAsyncRequest& call) {
    // The calls built in this file start with capacity 0, and no buffer size is kept there for
    // these services, which leaves the field free to carry the number on to the error and notify
    // functions. Octets left behind the number make the Error malformed.
    if (!ApilReadContextUnsigned(r, 1, &call.capacity) || r.avail != 0)
        return APIL_RV_MALFORMED;
    return APIL_RV_OK;
}

// --- AddListElement, RemoveListElement.

PELORIX_STATUS list_error(APIL_RV rv, const uint8_t* data, uint32_t length,
                          ApilAsyncRequest& call) {
    // This has to run before capacity is read, since first_failed_tail, handed over here, is what
    // fills it in.
    const PELORIX_STATUS status =
        ApilServiceErrorOutcome(rv, data, length, call, first_failed_tail);
    // The caller's variable is a WORD for the list services but a DWORD for CreateObject, which is
    // why create_error is a separate function. The pointer is optional.
    if (call.extra != nullptr)
        *static_cast<WORD*>(call.extra) = static_cast<WORD>(call.capacity);
    return status;
}

void notify_list(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                 const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    // The callback travels as a general PelorixConfirmProc and is turned back into its real
    // signature here, so the application must have passed a function of exactly this type. The
    // element number goes by value from the call, and so reaches the callback even when the caller
    // gave no first_failed variable.
    reinterpret_cast<PelorixConfirmListElement>(call.callback)(
        handle, responder, own, status, call.error, static_cast<WORD>(call.capacity));
}

// Neither list service has a decoder, as their positive answer brings no data to store. The two
// tables differ in the service choice alone, so a change to one normally belongs in the other too.
const ApilServiceOps kAddListElementOps = {
    PLX_CONF_ADD_LIST_ELEMENT, kListElementAnswer, false, nullptr, list_error, notify_list};
const ApilServiceOps kRemoveListElementOps = {
    PLX_CONF_REMOVE_LIST_ELEMENT, kListElementAnswer, false, nullptr, list_error, notify_list};

PELORIX_STATUS issue_list(const ApilServiceOps& ops, const PELORIX_ADDRESS* source,
                          const PELORIX_ADDRESS* destination, const PELORIX_ARLE_HOOK_INFO* request,
                          PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu, DWORD* handle,
                          PELORIX_ERROR* error, WORD* first_failed) {
    // The null is the result, which these services do not have. first_failed goes into extra,
    // where list_error casts it back to a WORD pointer.
    const ApilAsyncRequest call{callback, &ops, error, request, nullptr, first_failed, 0};
    // The request is judged here but refused inside ApilCheckAndIssue, which gets the verdict as a
    // flag. A null request is no problem for the judging, as list_request_ok tests for it first.
    return ApilCheckAndIssue(source, destination, list_request_ok(request), request, apdu, handle,
                             call);
}

// --- CreateObject: the created identifier.

APIL_RV decode_created(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // One tag octet and four octets of identifier make 5. The length is compared first, so data[0]
    // is not read from an empty answer.
    if (length != 5 || data[0] != kApilObjectIdTag)
        return APIL_RV_MALFORMED;
    // A caller who does not want the identifier passes null; the answer is still checked and then
    // dropped.
    if (call.result != nullptr)
        ApilUnpackObjectId(data + 1, static_cast<PELORIX_OBJECT_ID*>(call.result));
    return APIL_RV_OK;
}

PELORIX_STATUS create_error(APIL_RV rv, const uint8_t* data, uint32_t length,
                            ApilAsyncRequest& call) {
    // As in list_error, the outcome comes first because it may set capacity through
    // first_failed_tail.
    const PELORIX_STATUS status =
        ApilServiceErrorOutcome(rv, data, length, call, first_failed_tail);
    if (call.extra != nullptr)
        *static_cast<DWORD*>(call.extra) = call.capacity;
    return status;
}

void notify_create(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                   const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    // Unlike the list callback, this one receives pointers to the created identifier and to the
    // element number. They are the caller's own variables, so either is null if the caller passed
    // null, and both must live until the callback has run.
    reinterpret_cast<PelorixConfirmCreateObject>(call.callback)(
        handle, responder, own, status, static_cast<PELORIX_OBJECT_ID*>(call.result), call.error,
        static_cast<DWORD*>(call.extra));
}

const ApilServiceOps kCreateObjectOps = {PLX_CONF_CREATE_OBJECT, kLargeAnswer, false,
                                         decode_created,         create_error, notify_create};

bool create_request_ok(const PELORIX_CREATE_OBJ_INFO* r) {
    if (r == nullptr || r->Spec.Type > 1)
        return false;
    // Values and ValueCount are deliberately not judged when the flag is 0, even if they
    // contradict each other; ApilEncodeCreateObject skips them under the same condition.
    if (r->ValuesPresent == 0)
        return true;
    // Pointer and count must agree both ways: null with 0 passes, null with 2 fails, and so does
    // an array with a count of 0. After this the loop can index Values freely.
    if ((r->Values == nullptr) != (r->ValueCount == 0))
        return false;
    for (DWORD i = 0; i < r->ValueCount; ++i)
        if (r->Values[i].Index < -1 || !priority_ok(r->Values[i].Priority))
            return false;
    return true;
}

// --- WritePropertyMultiple: [1] the first failed write.

APIL_RV wpm_error_tail(IO_READER& r, ApilAsyncRequest& call) {
    // The reference is gathered in local variables and copied out only when the whole tail has
    // been read to its last octet, so a malformed Error leaves the caller's record as it was. The
    // index starts at -1, the mark for no index.
    PELORIX_OBJ_PROP_REFERENCE failed{};
    uint32_t property = 0;
    int32_t index = -1;
    if (!ApilReadOpening(r, 1) || !ApilReadContextObjectId(r, 0, &failed.ObjID) ||
        !ApilReadContextUnsigned(r, 1, &property) || !ApilReadOptionalIndex(r, 2, &index) ||
        !ApilReadClosing(r, 1) || r.avail != 0)
        return APIL_RV_MALFORMED;
    failed.PropID = property;
    failed.Index = index;
    if (call.extra != nullptr)
        *static_cast<PELORIX_OBJ_PROP_REFERENCE*>(call.extra) = failed;
    return APIL_RV_OK;
}

PELORIX_STATUS wpm_error(APIL_RV rv, const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // Nothing is copied out afterwards, in contrast to list_error and create_error, because
    // wpm_error_tail stores the failed reference itself.
    return ApilServiceErrorOutcome(rv, data, length, call, wpm_error_tail);
}

void notify_wpm(const ApilAsyncRequest& call, DWORD handle, const PELORIX_ADDRESS* responder,
                const PELORIX_ADDRESS* own, PELORIX_STATUS status) {
    // extra may be null here when the caller did not ask for the failed write, and the callback
    // then gets that null.
    reinterpret_cast<PelorixConfirmWPM>(call.callback)(
        handle, responder, own, status, call.error,
        static_cast<PELORIX_OBJ_PROP_REFERENCE*>(call.extra));
}

const ApilServiceOps kWPMOps = {
    PLX_CONF_WRITE_PROPERTY_MULTIPLE, kLargeAnswer, false, nullptr, wpm_error, notify_wpm};

bool wpm_request_ok(const PELORIX_WPM_HOOK_INFO* r) {
    // At least one entry is required, since ApilEncodeWPMRequest would turn an empty list into a
    // request without any parameters.
    if (r == nullptr || r->Count == 0 || r->List == nullptr)
        return false;
    for (DWORD i = 0; i < r->Count; ++i) {
        const PELORIX_WPM_HOOK_LIST& entry = r->List[i];
        // A null Items is accepted with a count of 0; such an entry goes out as an object with an
        // empty list.
        if (entry.ItemCount > 0 && entry.Items == nullptr)
            return false;
        for (DWORD k = 0; k < entry.ItemCount; ++k)
            if (entry.Items[k].Index < -1 || !priority_ok(entry.Items[k].Priority))
                return false;
    }
    return true;
}

// --- ReadPropertyConditional.

APIL_RV decode_rpc(const uint8_t* data, uint32_t length, ApilAsyncRequest& call) {
    // The capacities inside the result record limit what is stored, so they must be set before the
    // request is issued.
    return ApilDecodeReadPropCondAck(data, length, static_cast<PELORIX_RPC_RESULT*>(call.result));
}

const ApilServiceOps kRPCOps = {
    PLX_CONF_READ_PROPERTY_CONDITIONAL, 0, true, decode_rpc, nullptr, ApilNotifyResult};

bool rpc_request_ok(const PELORIX_RPC_INFO* r) {
    // SelectionLogic runs from 0 to 2 and Relation, below, from 0 to 5. Both arrays may be absent,
    // but each only together with a count of 0, which also keeps the loops off a null pointer.
    if (r == nullptr || r->SelectionLogic > 2 ||
        (r->Criteria == nullptr) != (r->CriteriaCount == 0) ||
        (r->Items == nullptr) != (r->ItemCount == 0))
        return false;
    for (DWORD i = 0; i < r->CriteriaCount; ++i)
        if (r->Criteria[i].Index < -1 || r->Criteria[i].Relation > 5)
            return false;
    for (DWORD i = 0; i < r->ItemCount; ++i)
        if (r->Items[i].Index < -1)
            return false;
    return true;
}

bool rpc_result_ok(const PELORIX_RPC_RESULT* r) {
    // The decoder writes to Items[n] for every n below Capacity, so the two have to fit together
    // before anything is sent.
    return r != nullptr && ApilBufferConsistent(r->Items, r->Capacity);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixAddListElementEx(const PELORIX_ADDRESS* source,
                                                  const PELORIX_ADDRESS* destination,
                                                  const PELORIX_ARLE_HOOK_INFO* request,
                                                  PelorixConfirmProc callback,
                                                  const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                  PELORIX_ERROR* error, WORD* first_failed) {
    // The only difference from PelorixRemoveListElementEx is the ops table; checks and error
    // handling are shared through issue_list.
    return issue_list(kAddListElementOps, source, destination, request, callback, apdu, handle,
                      error, first_failed);
}

PLX_EXPORT PELORIX_STATUS PelorixRemoveListElementEx(const PELORIX_ADDRESS* source,
                                                     const PELORIX_ADDRESS* destination,
                                                     const PELORIX_ARLE_HOOK_INFO* request,
                                                     PelorixConfirmProc callback,
                                                     const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                     PELORIX_ERROR* error, WORD* first_failed) {
    return issue_list(kRemoveListElementOps, source, destination, request, callback, apdu, handle,
                      error, first_failed);
}

PLX_EXPORT PELORIX_STATUS PelorixCreateObjectEx(const PELORIX_ADDRESS* source,
                                                const PELORIX_ADDRESS* destination,
                                                const PELORIX_CREATE_OBJ_INFO* request,
                                                PelorixConfirmProc callback,
                                                const PELORIX_APDU_PROP* apdu, DWORD* handle,
                                                PELORIX_OBJECT_ID* created, PELORIX_ERROR* error,
                                                DWORD* first_failed) {
    // The order of the fields decides how the pointers are used later: created becomes result,
    // which decode_created casts to an object identifier, and first_failed becomes extra, which
    // create_error casts to a DWORD. The compiler cannot catch a swap once they are void pointers.
    const ApilAsyncRequest call{callback, &kCreateObjectOps, error, request,
                                created,  first_failed,      0};
    return ApilCheckAndIssue(source, destination, create_request_ok(request), request, apdu, handle,
                             call);
}

PLX_EXPORT PELORIX_STATUS PelorixWritePropertyMultipleEx(const PELORIX_ADDRESS* source,
                                                         const PELORIX_ADDRESS* destination,
                                                         const PELORIX_WPM_HOOK_INFO* request,
                                                         PelorixConfirmProc callback,
                                                         const PELORIX_APDU_PROP* apdu,
                                                         DWORD* handle, PELORIX_ERROR* error,
                                                         PELORIX_OBJ_PROP_REFERENCE* first_failed) {
    // extra holds a property reference in this service, not a number, matching the cast in
    // wpm_error_tail.
    const ApilAsyncRequest call{callback, &kWPMOps, error, request, nullptr, first_failed, 0};
    return ApilCheckAndIssue(source, destination, wpm_request_ok(request), request, apdu, handle,
                             call);
}

PLX_EXPORT PELORIX_STATUS PelorixReadPropertyConditionalEx(
    const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* destination,
    const PELORIX_RPC_INFO* request, PelorixConfirmProc callback, const PELORIX_APDU_PROP* apdu,
    DWORD* handle, PELORIX_RPC_RESULT* result, PELORIX_ERROR* error) {
    // The call holds pointers and not copies, and decode_rpc writes through result when the answer
    // is decoded, so the record and its item arrays must still exist at that time.
    const ApilAsyncRequest call{callback, &kRPCOps, error, request, result, nullptr, 0};
    // The result record is checked along with the request, because a missing one would otherwise
    // show only once the answer is there.
    const bool ok = rpc_request_ok(request) && rpc_result_ok(result);
    return ApilCheckAndIssue(source, destination, ok, request, apdu, handle, call);
}

} // extern "C"
