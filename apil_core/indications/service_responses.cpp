// The service-specific answers to kept requests: each export's record
// checked and encoded in its service's acknowledgement or error form.
#include "apil_rv.h"
#include "core_state.h"
#include "plxserver_responses.h"
#include "request_fields.h"
#include "service_answers.h"

namespace {

// Turns an application's answer to a request its hook kept into the octets of that service's
// acknowledgement or error form. Each export checks what it must before dereferencing, names the
// service choices it may answer, and hands its record through acknowledge or error_form to answer,
// which passes it with a writer function to ApilSendAnswer. The writers report a lack of room as
// APIL_RV_TOO_SMALL and a contradictory record as APIL_RV_INVALID_ARGUMENT, and stop at the first
// failure. Fields must be written in the order of their tags, since the octets go out as they are
// appended.
constexpr uint32_t kErrorFormBuffer = 50;
constexpr DWORD kStreamAccess = 0;
constexpr DWORD kRecordAccess = 1;

// Status for a null argument: the uninitialised library is reported first, so a caller learns of
// that before its parameter is blamed.
PELORIX_STATUS missing() {
    return ApilIsInitialised() ? PELORIX_STATUS_INVALID_PARAMETER : PELORIX_STATUS_NOT_INITIALIZED;
}

// The record's answer octets: ComplexACK of the services, or their Error.
template <typename Record, APIL_RV (*Write)(ApilWriter&, const Record&)>
PELORIX_STATUS answer(DWORD handle, uint32_t choices, const Record* record, uint32_t code,
                      uint32_t capacity = 0) {
    // A null record is caught here because the writer below dereferences it unconditionally.
    if (record == nullptr)
        return missing();
    // The lambda captures nothing, so it converts to the plain function pointer ApilAnswerWriter;
    // Write comes in as a template argument and the record through args. Many exports pass a local
    // as the record, so the pointer is good only until this call returns.
    return ApilSendAnswer(
        handle, choices, capacity, code,
        [](ApilWriter& w, const void* args) { return Write(w, *static_cast<const Record*>(args)); },
        record);
}

template <typename Record, APIL_RV (*Write)(ApilWriter&, const Record&)>
PELORIX_STATUS acknowledge(DWORD handle, uint32_t choices, const Record* record) {
    return answer<Record, Write>(handle, choices, record, HIGH_REQ_CONF_SERV_RESPONSE);
}

bool put_signed(ApilWriter& w, int32_t value) {
    // Writes in the current application or context form chosen by the tag argument, here the
    // signed application tag; a FALSE from the library becomes false, which callers turn into
    // APIL_RV_TOO_SMALL.
    return IoPutAnyInteger(&w.io, sizeof value, &value, IO_TAG_SIGNED, TRUE) != FALSE;
}

bool put_boolean(ApilWriter& w, bool value) {
    // An application-tagged boolean has no content octets: the value sits in the low bits of the
    // tag octet itself, so one octet is the whole encoding.
    const uint8_t octet = static_cast<uint8_t>(IO_TAG_BOOLEAN | (value ? 1 : 0));
    return ApilPutOctets(w, &octet, 1);
}

APIL_RV put_context_bits(ApilWriter& w, uint32_t number, const PELORIX_BIT_STRING& bits) {
    // The tag number goes in the upper four bits, so number 3 gives 0x30 combined with the context
    // flag. A number above 14 would need an extended tag and cannot be passed here.
    return ApilPutCoded(w, PELORIX_DT_BIT_STRING, &bits, sizeof bits,
                        static_cast<uint8_t>(number << 4 | IO_TAG_CONTEXT));
}

// [0] object, [1] property, [2] index when one is named.
bool put_reference(ApilWriter& w, const PELORIX_OBJECT_ID& id, DWORD property, int32_t index) {
    // The && chain stops at the first part that does not fit, so a later part is not written after
    // a gap.
    return ApilPutContextObjectId(w, 0, id) && ApilPutContextUnsigned(w, 1, property) &&
           ApilPutOptionalIndex(w, 2, index);
}

// ReadProperty-ACK.
struct ReadAnswer {
    // Both pointers are borrowed from the caller and must be non-null; PelorixReadPropResponse
    // checks them before it builds this record.
    const PELORIX_READ_INFO* request;
    const PELORIX_PROPERTY_CONTENTS* value;
};

APIL_RV write_read(ApilWriter& w, const ReadAnswer& a) {
    if (!put_reference(w, a.request->ObjectID, a.request->PropID, a.request->Index))
        return APIL_RV_TOO_SMALL;
    // The value goes between the opening and closing tag [3], and the result of ApilPutContents is
    // handed on, so a value that cannot be encoded is told apart from one that does not fit.
    return ApilPutEnclosed(w, 3, [&] { return ApilPutContents(w, *a.value); });
}

// ReadPropertyMultiple-ACK and ReadPropertyConditional-ACK: one read-access
// result per list entry, with the results the entry holds.
struct ResultLists {
    const PELORIX_RPM_RESULT_LIST* lists;
    DWORD count;
};

APIL_RV write_results(ApilWriter& w, const ResultLists& r) {
    // A count of 0 is accepted with or without a list and writes nothing; a count without a list
    // is refused.
    if (r.count != 0 && r.lists == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    for (DWORD i = 0; i < r.count; ++i) {
        const PELORIX_RPM_RESULT_LIST& l = r.lists[i];
        // ActualCount is the number of results filled in and Count the room in Items. With Count 5
        // and ActualCount 3, three results are encoded; ActualCount 6 is refused, as it would read
        // past the array.
        if (l.Object == nullptr || (l.ActualCount != 0 && l.Items == nullptr) ||
            l.ActualCount > l.Count)
            return APIL_RV_INVALID_ARGUMENT;
        // The encoder takes the object by value with the filled count, so the entry is rearranged
        // into that record; the Items array itself is not copied.
        const PELORIX_RPM_HOOK_RESULT_LIST result{*l.Object, l.ActualCount, l.Items};
        const APIL_RV rv = ApilPutCoded(w, PELORIX_DT_READ_ACCESS_RESULT, &result, sizeof result,
                                        APIL_APPLICATION_TAG);
        if (rv != APIL_RV_OK)
            return rv;
    }
    return APIL_RV_OK;
}

// ReadRange-ACK; the first sequence number goes with libraries of 4.1 on.
bool names_sequence(const PELORIX_READ_RANGE_RAW_RESULT& r) {
    const ApilCoreState& core = ApilCore();
    // Version 4.0 gives false, 4.1 and 5.0 give true. The minor number counts only when the major
    // is exactly 4, else 5.0 would fail the test.
    const bool since_4_1 =
        core.version_major > 4 || (core.version_major == 4 && core.version_minor >= 1);
    // A sequence number of 0 means there is none to name, and the field is left out.
    return since_4_1 && r.SeqNum != 0;
}

APIL_RV write_range(ApilWriter& w, const PELORIX_READ_RANGE_RAW_RESULT& r) {
    if (!put_reference(w, r.ObjectID, r.PropID, r.Index))
        return APIL_RV_TOO_SMALL;
    APIL_RV rv = put_context_bits(w, 3, r.Flags);
    // The item count in [4] and the items in [5] come from the same contents record, so they are
    // taken from one source. Each step runs only while rv is still OK, which keeps the first
    // failure as the result.
    if (rv == APIL_RV_OK)
        rv = ApilFits(ApilPutContextUnsigned(w, 4, r.Items.ElementsNum));
    if (rv == APIL_RV_OK)
        rv = ApilPutEnclosed(w, 5, [&] { return ApilPutContents(w, r.Items); });
    if (rv == APIL_RV_OK && names_sequence(r))
        rv = ApilFits(ApilPutContextUnsigned(w, 6, r.SeqNum));
    return rv;
}

APIL_RV put_octet_string(ApilWriter& w, const PELORIX_OCTET_STRING& s) {
    return ApilPutCoded(w, PELORIX_DT_OCTET_STRING, &s, sizeof s, APIL_APPLICATION_TAG);
}

// AtomicReadFile-ACK: end of file, then the stream's data or the records.
APIL_RV write_records(ApilWriter& w, const PELORIX_RF_RECORDS& r) {
    if (r.RecordCount != 0 && r.Records == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // The record count precedes the records, so a reader knows how many octet strings follow.
    if (!ApilPutUnsigned(w, r.RecordCount))
        return APIL_RV_TOO_SMALL;
    for (DWORD i = 0; i < r.RecordCount; ++i)
        if (APIL_RV rv = put_octet_string(w, r.Records[i]); rv != APIL_RV_OK)
            return rv;
    return APIL_RV_OK;
}

APIL_RV write_read_file(ApilWriter& w, const PELORIX_READ_FILE_RESULT& r) {
    // Checked before anything is written: the code below treats whatever is not stream access as
    // record access, so another value would otherwise be encoded as records.
    if (r.AccessType != kStreamAccess && r.AccessType != kRecordAccess)
        return APIL_RV_INVALID_ARGUMENT;
    if (!put_boolean(w, r.EndOfFile != 0))
        return APIL_RV_TOO_SMALL;
    // The end-of-file flag stands outside the choice; [0] encloses a stream position with one
    // octet string, [1] a first record number with the counted records.
    if (r.AccessType == kStreamAccess)
        return ApilPutEnclosed(w, 0, [&] {
            return put_signed(w, r.StartPos) ? put_octet_string(w, r.StreamData)
                                             : APIL_RV_TOO_SMALL;
        });
    return ApilPutEnclosed(w, 1, [&] {
        return put_signed(w, r.StartRecord) ? write_records(w, r.RecordData) : APIL_RV_TOO_SMALL;
    });
}

// AtomicWriteFile-ACK: where the data went.
APIL_RV write_write_file(ApilWriter& w, const PELORIX_WRITE_FILE_RESULT& r) {
    if (r.AccessType != kStreamAccess && r.AccessType != kRecordAccess)
        return APIL_RV_INVALID_ARGUMENT;
    // The access type also serves as the context tag number, which is why it must be 0 or 1. A
    // stream write at position 512 gives 512 in [0]; a record write at record 7 gives 7 in [1].
    const int32_t start = r.AccessType == kStreamAccess ? r.StartPos : r.StartRecord;
    return ApilFits(
        IoPutAnyInteger(&w.io, sizeof start, &start, IO_CONTEXT_TAG(r.AccessType), TRUE) != FALSE);
}

// A list of summaries, NULL exactly when it is empty.
template <typename Entry> struct Summaries {
    const Entry* list;
    DWORD count;
};

template <typename Entry, APIL_RV (*Put)(ApilWriter&, const Entry&)>
APIL_RV write_summaries(ApilWriter& w, const Summaries<Entry>& s) {
    // List and count must agree both ways: a null list with count 2 is refused, and so is a
    // non-null list with count 0. An empty list writes nothing and succeeds.
    if ((s.list == nullptr) != (s.count == 0))
        return APIL_RV_INVALID_ARGUMENT;
    for (DWORD i = 0; i < s.count; ++i)
        if (APIL_RV rv = Put(w, s.list[i]); rv != APIL_RV_OK)
            return rv;
    return APIL_RV_OK;
}

APIL_RV put_alarm(ApilWriter& w, const PELORIX_ALARM_SUMMARY& a) {
    // Running out of room in the first two fields is reported here; the bit string's encoder
    // returns its own code, which may also say that the value is invalid.
    if (!ApilPutApplicationObjectId(w, a.ObjectID) || !ApilPutEnumerated(w, a.State))
        return APIL_RV_TOO_SMALL;
    return ApilPutCoded(w, PELORIX_DT_BIT_STRING, &a.Acked, sizeof a.Acked, APIL_APPLICATION_TAG);
}

APIL_RV put_enrollment(ApilWriter& w, const PELORIX_ENRL_SUMMARY& e) {
    // The notification class is optional and governed by its own flag rather than by its value, so
    // class 0 can still be sent. A field that does not fit ends the chain.
    const bool fitted = ApilPutApplicationObjectId(w, e.ObjectID) &&
                        ApilPutEnumerated(w, e.EventType) && ApilPutEnumerated(w, e.EventState) &&
                        ApilPutUnsigned(w, e.Priority) &&
                        (e.ContainsNotClass == 0 || ApilPutUnsigned(w, e.NotClass));
    return ApilFits(fitted);
}

// GetEventInformation-ACK.
APIL_RV put_event_summary(ApilWriter& w, const PELORIX_EVENT_SUMM& e) {
    if (!ApilPutContextObjectId(w, 0, e.ObjectID) || !ApilPutContextEnumerated(w, 1, e.State))
        return APIL_RV_TOO_SMALL;
    APIL_RV rv = put_context_bits(w, 2, e.AckedTrans);
    if (rv == APIL_RV_OK)
        rv = ApilPutEnclosed(w, 3, [&] {
            APIL_RV r = APIL_RV_OK;
            // One time stamp for each transition, in array order; the loop condition ends it at
            // the first stamp that fails, and that code is returned.
            for (uint32_t t = 0; t < PELORIX_TRANSITIONS && r == APIL_RV_OK; ++t)
                r = ApilPutCoded(w, PELORIX_DT_TIME_STAMP, &e.Stamp[t], sizeof e.Stamp[t],
                                 APIL_APPLICATION_TAG);
            return r;
        });
    if (rv == APIL_RV_OK)
        rv = ApilFits(ApilPutContextEnumerated(w, 4, e.NotifyType));
    if (rv == APIL_RV_OK)
        rv = put_context_bits(w, 5, e.Enable);
    if (rv == APIL_RV_OK)
        rv = ApilPutEnclosed(w, 6, [&] {
            bool fitted = true;
            // Once fitted is false the && skips the remaining writes, so the loop runs on without
            // adding octets.
            for (uint32_t t = 0; t < PELORIX_TRANSITIONS; ++t)
                fitted = fitted && ApilPutUnsigned(w, e.Priority[t]);
            return ApilFits(fitted);
        });
    return rv;
}

APIL_RV write_event_information(ApilWriter& w, const PELORIX_EVENT_INFO_ACK& a) {
    // The whole list must be filled: Count 3 with ActualCount 2 is refused. The second test
    // repeats the rule of write_summaries so that a bad record fails before the opening tag is
    // written.
    if (a.Count != a.ActualCount || (a.Summary == nullptr) != (a.Count == 0))
        return APIL_RV_INVALID_ARGUMENT;
    const Summaries<PELORIX_EVENT_SUMM> list{a.Summary, a.Count};
    // An empty list still gets its opening and closing tag [0], and the more-events flag follows
    // in [1] either way.
    const APIL_RV rv = ApilPutEnclosed(
        w, 0, [&] { return write_summaries<PELORIX_EVENT_SUMM, put_event_summary>(w, list); });
    if (rv != APIL_RV_OK)
        return rv;
    return ApilFits(ApilPutContextBoolean(w, 1, a.MoreFlag != 0));
}

APIL_RV write_object_id(ApilWriter& w, const PELORIX_OBJECT_ID& id) {
    return ApilFits(ApilPutApplicationObjectId(w, id));
}

// The parameter block of a private transfer as the caller encoded it.
APIL_RV put_parameters(ApilWriter& w, uint32_t number, const PELORIX_PT_INFO& t) {
    // Absent parameters leave out the tags too, while present ones of length 0 give an empty pair
    // of tags.
    if (t.ParametersPresent == 0)
        return APIL_RV_OK;
    // The length must lie within the caller's buffer size, and a nonzero length needs a buffer to
    // read from.
    if (t.ParametersLength > t.ParametersSize ||
        (t.ParametersLength != 0 && t.Parameters == nullptr))
        return APIL_RV_INVALID_ARGUMENT;
    return ApilPutEnclosed(
        w, number, [&] { return ApilFits(ApilPutOctets(w, t.Parameters, t.ParametersLength)); });
}

APIL_RV write_transfer(ApilWriter& w, const PELORIX_PT_INFO& t) {
    if (!ApilPutContextUnsigned(w, 0, t.VendorID) || !ApilPutContextUnsigned(w, 1, t.ServiceNumber))
        return APIL_RV_TOO_SMALL;
    // The parameters are [2] here but [3] in write_transfer_error, where the error pair takes [0]
    // and moves every other field up by one.
    return put_parameters(w, 2, t);
}

// The services' own error forms: the error in [0], then what they add.
struct ErrorForm {
    // The fields shared by the error writers. first_failed is read only by write_element_error,
    // and detail only by the other two, each of which casts it to its own type; the compiler
    // cannot check that an export pairs the right detail with the right writer.
    DWORD cls;
    DWORD code;
    DWORD first_failed;
    const void* detail;
};

APIL_RV write_element_error(ApilWriter& w, const ErrorForm& e) {
    const APIL_RV rv = ApilPutErrorPair(w, e.cls, e.code, true);
    if (rv != APIL_RV_OK)
        return rv;
    // The number of the element that failed follows the error pair as [1], passed on exactly as
    // the caller gave it.
    return ApilFits(ApilPutContextUnsigned(w, 1, e.first_failed));
}

APIL_RV write_transfer_error(ApilWriter& w, const ErrorForm& e) {
    // The cast and the reads below need a non-null PELORIX_PT_INFO, which
    // PelorixPrivateTransferError ensures.
    const auto& t = *static_cast<const PELORIX_PT_INFO*>(e.detail);
    const APIL_RV rv = ApilPutErrorPair(w, e.cls, e.code, true);
    if (rv != APIL_RV_OK)
        return rv;
    if (!ApilPutContextUnsigned(w, 1, t.VendorID) || !ApilPutContextUnsigned(w, 2, t.ServiceNumber))
        return APIL_RV_TOO_SMALL;
    return put_parameters(w, 3, t);
}

APIL_RV write_write_error(ApilWriter& w, const ErrorForm& e) {
    const auto& f = *static_cast<const PELORIX_OBJ_PROP_REFERENCE*>(e.detail);
    const APIL_RV rv = ApilPutErrorPair(w, e.cls, e.code, true);
    if (rv != APIL_RV_OK)
        return rv;
    // The reference is enclosed in [1], and the tags inside start again at [0], so they do not
    // clash with the error pair's.
    return ApilPutEnclosed(w, 1,
                           [&] { return ApilFits(put_reference(w, f.ObjID, f.PropID, f.Index)); });
}

template <APIL_RV (*Write)(ApilWriter&, const ErrorForm&)>
PELORIX_STATUS error_form(DWORD handle, uint32_t choices, const ErrorForm& e, uint32_t capacity) {
    return answer<ErrorForm, Write>(handle, choices, &e, HIGH_REQ_ERROR, capacity);
}

} // namespace

extern "C" {

PLX_EXPORT PELORIX_STATUS PelorixReadPropResponse(DWORD handle, const PELORIX_READ_INFO* request,
                                                  const PELORIX_PROPERTY_CONTENTS* value) {
    // The local record's address is never null, so the check in answer cannot catch missing parts;
    // they are tested here. An index of -1 passes, and anything below it is refused.
    if (request == nullptr || value == nullptr || request->Index < -1)
        return missing();
    const ReadAnswer a{request, value};
    return acknowledge<ReadAnswer, write_read>(handle, ApilChoiceBit(PLX_CONF_READ_PROPERTY), &a);
}

PLX_EXPORT PELORIX_STATUS PelorixReadPropConResponse(DWORD handle,
                                                     const PELORIX_RPM_RESULT_LIST* list,
                                                     DWORD count) {
    // The list pointer is not checked here: write_results sees a null list with a nonzero count
    // and fails the encoding.
    const ResultLists r{list, count};
    return acknowledge<ResultLists, write_results>(
        handle, ApilChoiceBit(PLX_CONF_READ_PROPERTY_CONDITIONAL), &r);
}

PLX_EXPORT PELORIX_STATUS PelorixReadPropMultipleResponse(DWORD handle,
                                                          const PELORIX_RPM_RESULT_LIST* list,
                                                          DWORD count) {
    const ResultLists r{list, count};
    return acknowledge<ResultLists, write_results>(
        handle, ApilChoiceBit(PLX_CONF_READ_PROPERTY_MULTIPLE), &r);
}

PLX_EXPORT PELORIX_STATUS PelorixReadRangeResponse(DWORD handle,
                                                   const PELORIX_READ_RANGE_RAW_RESULT* result) {
    return acknowledge<PELORIX_READ_RANGE_RAW_RESULT, write_range>(
        handle, ApilChoiceBit(PLX_CONF_READ_RANGE) | ApilChoiceBit(PLX_CONF_READ_PROPERTY_MULTIPLE),
        result);
}

PLX_EXPORT PELORIX_STATUS PelorixReadFileResponse(DWORD handle,
                                                  const PELORIX_READ_FILE_RESULT* result) {
    return acknowledge<PELORIX_READ_FILE_RESULT, write_read_file>(
        handle, ApilChoiceBit(PLX_CONF_ATOMIC_READ_FILE), result);
}

PLX_EXPORT PELORIX_STATUS PelorixWriteFileResponse(DWORD handle,
                                                   const PELORIX_WRITE_FILE_RESULT* result) {
    return acknowledge<PELORIX_WRITE_FILE_RESULT, write_write_file>(
        handle, ApilChoiceBit(PLX_CONF_ATOMIC_WRITE_FILE), result);
}

PLX_EXPORT PELORIX_STATUS PelorixAlarmSummResponse(DWORD handle, const PELORIX_ALARM_SUMMARY* list,
                                                   DWORD count) {
    // As a local, s passes the null check in answer; whether list and count agree is decided in
    // write_summaries.
    const Summaries<PELORIX_ALARM_SUMMARY> s{list, count};
    return acknowledge<Summaries<PELORIX_ALARM_SUMMARY>,
                       write_summaries<PELORIX_ALARM_SUMMARY, put_alarm>>(
        handle, ApilChoiceBit(PLX_CONF_GET_ALARM_SUMMARY), &s);
}

PLX_EXPORT PELORIX_STATUS PelorixEnrollmentSummResponse(DWORD handle,
                                                        const PELORIX_ENRL_SUMMARY* list,
                                                        DWORD count) {
    const Summaries<PELORIX_ENRL_SUMMARY> s{list, count};
    return acknowledge<Summaries<PELORIX_ENRL_SUMMARY>,
                       write_summaries<PELORIX_ENRL_SUMMARY, put_enrollment>>(
        handle, ApilChoiceBit(PLX_CONF_GET_ENROLLMENT_SUMMARY), &s);
}

PLX_EXPORT PELORIX_STATUS PelorixEventInfoResponse(DWORD handle,
                                                   const PELORIX_EVENT_INFO_ACK* result) {
    return acknowledge<PELORIX_EVENT_INFO_ACK, write_event_information>(
        handle, ApilChoiceBit(PLX_CONF_GET_EVENT_INFORMATION), result);
}

PLX_EXPORT PELORIX_STATUS PelorixCreateObjectResponse(DWORD handle, const PELORIX_OBJECT_ID* id) {
    return acknowledge<PELORIX_OBJECT_ID, write_object_id>(
        handle, ApilChoiceBit(PLX_CONF_CREATE_OBJECT), id);
}

PLX_EXPORT PELORIX_STATUS PelorixPrivateTransferResponse(DWORD handle,
                                                         const PELORIX_PT_INFO* result) {
    return acknowledge<PELORIX_PT_INFO, write_transfer>(
        handle, ApilChoiceBit(PLX_CONF_PRIVATE_TRANSFER), result);
}

PLX_EXPORT PELORIX_STATUS PelorixCreateObjectError(DWORD handle, DWORD error_class,
                                                   DWORD error_code, DWORD first_failed) {
    const ErrorForm e{error_class, error_code, first_failed, nullptr};
    // Capacity 0 lets the request's own largest response length bound the answer.
    return error_form<write_element_error>(handle, ApilChoiceBit(PLX_CONF_CREATE_OBJECT), e, 0);
}

PLX_EXPORT PELORIX_STATUS PelorixChangeListError(DWORD handle, DWORD error_class, DWORD error_code,
                                                 DWORD first_failed) {
    const ErrorForm e{error_class, error_code, first_failed, nullptr};
    // Adding and removing list elements share this error form, so a held request of either service
    // is accepted.
    return error_form<write_element_error>(handle,
                                           ApilChoiceBit(PLX_CONF_ADD_LIST_ELEMENT) |
                                               ApilChoiceBit(PLX_CONF_REMOVE_LIST_ELEMENT),
                                           e, kErrorFormBuffer);
}

PLX_EXPORT PELORIX_STATUS PelorixPrivateTransferError(DWORD handle, DWORD error_class,
                                                      DWORD error_code,
                                                      const PELORIX_PT_INFO* transfer) {
    // Tested here because the transfer travels as an untyped detail inside a local record, where
    // answer would not notice a null.
    if (transfer == nullptr)
        return missing();
    const ErrorForm e{error_class, error_code, 0, transfer};
    // The parameter block has no fixed length, so the fixed small buffer of the other error forms
    // is not used.
    return error_form<write_transfer_error>(handle, ApilChoiceBit(PLX_CONF_PRIVATE_TRANSFER), e, 0);
}

PLX_EXPORT PELORIX_STATUS PelorixWritePropMultipleError(DWORD handle, DWORD error_class,
                                                        DWORD error_code,
                                                        const PELORIX_OBJ_PROP_REFERENCE* failed) {
    if (failed == nullptr)
        return missing();
    // In standard tag encoding this form takes at most 25 octets: 8 for the enclosed error pair
    // with two-octet values, and 17 for the enclosed reference with a five-octet object, property
    // and index. That fits kErrorFormBuffer.
    const ErrorForm e{error_class, error_code, 0, failed};
    return error_form<write_write_error>(handle,
                                         ApilChoiceBit(PLX_CONF_WRITE_PROPERTY_MULTIPLE) |
                                             ApilChoiceBit(PLX_CONF_READ_PROPERTY_MULTIPLE),
                                         e, kErrorFormBuffer);
}

} // extern "C"
