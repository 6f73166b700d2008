// The datatype table: one row of codec operations per data-type code,
// searched linearly in this order.
#include "codec_sequence.h"
#include "codec_types.h"

namespace apil {

// A primitive of whatever application tag it carries, through the row of
// that tag; tag numbers 13 and above are not primitives.
APIL_RV decode_any_primitive(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,
                             ApilCursor* dest) {
    // The length is tested before any octet is read, so an empty or null input ends here as
    // malformed.
    if (avail == 0 || in == nullptr)
        return APIL_RV_MALFORMED;
    // The row codes of the primitives are the tag octet with its low four bits cleared. A first
    // octet of 0xC4, for example, looks up code 0xC0, while 0xD0 and above look up -1 instead of a
    // tag code.
    const ApilDatatypeOps* row = ApilFindDatatype(in[0] >= 0xD0 ? -1 : (in[0] & 0xF0));
    // This test comes before the one of bit 3, so an octet without a row gives
    // APIL_RV_NOT_SUPPORTED even when that bit is set as well.
    if (row == nullptr)
        return APIL_RV_NOT_SUPPORTED;
    // Bit 3 marks a context, opening or closing tag. An octet of 0x29 finds the row of 0x20 but is
    // still refused here, because its tag number does not name a data type.
    if (in[0] & 0x08)
        return APIL_RV_MALFORMED;
    // The row receives the whole element, tag octet included, and reports the consumed octets and
    // the actual type itself.
    return row->decode(in, avail, consumed, type, dest);
}

// Encoding through this row is refused whatever the source holds; nothing is written and *written
// stays as the caller left it.
APIL_RV encode_any_primitive(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                             uint8_t tag) {
    return APIL_RV_NOT_SUPPORTED;
}

// A size of 0 means that the element cannot be sized. The conditions are those the decoder
// refuses, folded into one test because there is no error code to choose.
uint32_t size_any_primitive(const uint8_t* in, uint32_t avail) {
    if (avail == 0 || in == nullptr || in[0] >= 0xD0 || (in[0] & 0x08))
        return 0;
    // The row is used without a null test, so the table must keep a row for each code from 0x00 to
    // 0xC0 in steps of 0x10.
    return ApilFindDatatype(in[0] & 0xF0)->size(in, avail);
}

} // namespace apil

using namespace apil;

// The name is pasted onto three prefixes, so APIL_ROW(PELORIX_DT_NULL, null) needs decode_null,
// encode_null and size_null to exist. The order must match the members of ApilDatatypeOps: code,
// decode, encode, size.
#define APIL_ROW(code, name)                                                                       \
    { code, decode_##name, encode_##name, size_##name }
// The character string codes share one decoder and one size function; the code decides only which
// encoder runs.
#define APIL_STRING_ROW(code, encoder)                                                             \
    { code, decode_string, encoder, size_string }
#define APIL_RAW_ROW(code)                                                                         \
    { code, decode_unsupported, encode_raw, size_none }

// The bound is fixed by APIL_DATATYPE_ROWS, so a new row needs the constant raised too. A surplus
// row fails to compile, but a shortfall compiles and leaves rows at the end that no initialiser
// here fills.
const ApilDatatypeOps ApilDatatypeTable[APIL_DATATYPE_ROWS] = {
    APIL_ROW(PELORIX_DT_NULL, null),
    APIL_ROW(PELORIX_DT_BOOLEAN, boolean),
    APIL_ROW(PELORIX_DT_UNSIGNED, unsigned),
    APIL_ROW(PELORIX_DT_SIGNED, signed),
    APIL_ROW(PELORIX_DT_REAL, real),
    APIL_ROW(PELORIX_DT_DOUBLE, double),
    APIL_ROW(PELORIX_DT_OCTET_STRING, octet_string),
    APIL_STRING_ROW(PELORIX_DT_STRING, encode_string),
    APIL_STRING_ROW(PELORIX_DT_STRING_DBCS, encode_string_dbcs),
    APIL_STRING_ROW(PELORIX_DT_STRING_JISC6226, encode_string_jis),
    APIL_STRING_ROW(PELORIX_DT_STRING_UCS4, encode_string_ucs4),
    APIL_STRING_ROW(PELORIX_DT_STRING_UCS2, encode_string_ucs2),
    APIL_STRING_ROW(PELORIX_DT_STRING_88591, encode_string_8859),
    APIL_ROW(PELORIX_DT_BIT_STRING, bit_string),
    APIL_ROW(PELORIX_DT_ENUMERATED, enumerated),
    APIL_ROW(PELORIX_DT_DATE, date),
    APIL_ROW(PELORIX_DT_TIME, time),
    APIL_ROW(PELORIX_DT_OBJECT_ID, object_id),
    APIL_ROW(PELORIX_DT_PRI_ARRAY, priority_item),
    APIL_ROW(PELORIX_DT_DATE_TIME, date_time),
    APIL_ROW(PELORIX_DT_ADDRESS_BINDING, address_binding),
    APIL_ROW(PELORIX_DT_DATE_RANGE, date_range),
    APIL_ROW(PELORIX_DT_WEEK_N_DAY, week_n_day),
    APIL_ROW(PELORIX_DT_CALENDAR_ENTRY, calendar_entry),
    APIL_ROW(PELORIX_DT_OBJ_PROP_REFERENCE, obj_prop_reference),
    APIL_ROW(PELORIX_DT_SETPOINT_REF, setpoint_ref),
    APIL_ROW(PELORIX_DT_RECIPIENT, recipient),
    APIL_ROW(PELORIX_DT_DESTINATION, destination),
    APIL_ROW(PELORIX_DT_TIME_STAMP, time_stamp),
    APIL_ROW(PELORIX_DT_TIME_VALUE, time_value),
    APIL_ROW(PELORIX_DT_DAILY_SCHEDULE, daily_schedule),
    APIL_ROW(PELORIX_DT_SPECIAL_EVENT, special_event),
    APIL_ROW(PELORIX_DT_ANY_PRIMITIVE, any_primitive),
    APIL_ROW(PELORIX_DT_PROP_STATES, prop_states),
    APIL_ROW(PELORIX_DT_EVENT_PARAMETER2, event_parameters),
    APIL_ROW(PELORIX_DT_EVENT_PARAMETER, old_event_parameters),
    APIL_ROW(PELORIX_DT_CLIENT_COV, client_cov),
    APIL_ROW(PELORIX_DT_DEV_OBJ_PROP_REFERENCE, dev_obj_prop_reference),
    APIL_ROW(PELORIX_DT_LOG_RECORD, log_record),
    APIL_ROW(PELORIX_DT_ACTION_LIST, action_list),
    APIL_ROW(PELORIX_DT_READ_ACCESS_SPEC, read_access_spec),
    APIL_ROW(PELORIX_DT_READ_ACCESS_RESULT, read_access_result),
    APIL_ROW(PELORIX_DT_COV_SUBSCRIPTION, cov_subscription),
    APIL_ROW(PELORIX_DT_DEV_OBJ_REFERENCE, dev_obj_reference),
    APIL_ROW(PELORIX_DT_ACCUMULATOR_RECORD, accumulator_record),
    APIL_ROW(PELORIX_DT_PRESCALE, prescale),
    APIL_ROW(PELORIX_DT_SCALE, scale),
    APIL_RAW_ROW(PELORIX_DT_RAW_FORM_200),
    APIL_RAW_ROW(PELORIX_DT_RAW_ASN1),
    APIL_RAW_ROW(PELORIX_DT_RAW_FORM_202),
};

namespace {

// Types coded only inside service parameters.
const ApilDatatypeOps kServiceTypes[] = {
    APIL_ROW(kNetworkAddress, address),
    APIL_ROW(PELORIX_DT_PROP_REFERENCE, prop_reference),
    APIL_ROW(kRecipientProcess, recipient_process),
    APIL_ROW(kErrorPair, error_pair),
    APIL_ROW(kUnsigned8, unsigned8),
    APIL_ROW(kEventPeriod, event_period),
    APIL_ROW(kLogDatum, log_datum),
    APIL_ROW(kCovCriteria, cov_criteria),
};

// The first row with the code wins, so a duplicate further down would never be reached.
const ApilDatatypeOps* find_in(std::span<const ApilDatatypeOps> rows, int32_t code) {
    // Iterating by reference matters, since the address returned must be that of the table's row
    // and not of a loop copy. It stays valid for as long as the library is loaded.
    for (const ApilDatatypeOps& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace

// Codes found only in kServiceTypes give null here; find_codec is the lookup that covers them.
const ApilDatatypeOps* ApilFindDatatype(int32_t code) {
    return find_in(ApilDatatypeTable, code);
}

// The main table is asked first, so its row would win for a code present in both. Null comes back
// only when neither table has the code.
const ApilDatatypeOps* apil::find_codec(int32_t code) {
    const ApilDatatypeOps* row = ApilFindDatatype(code);
    return row != nullptr ? row : find_in(kServiceTypes, code);
}
