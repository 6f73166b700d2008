// BACnetEventParameter of clause 21 of ANSI/ASHRAE 135, in its current form
// (device-object-property references, eleven algorithms) and its older form
// (object-property references). Each algorithm is a sequence, or a sequence
// of lists, whose record lies behind the u32 algorithm tag; the lists and
// octet strings of the extended algorithm go to the end of the destination.
#include "codec_sequence.h"
#include "codec_types.h"

#include <cstring>

namespace apil {

namespace {

#define AT(record, field) offsetof(record, field)

// The record of an algorithm lies behind the tag.
constexpr uint32_t kBehindTag = sizeof(DWORD);

// What decoding a record that lies behind a selector took: the octets and
// the body the inner codec puts at the end of the destination.
struct Shifted {
    // Excludes the tags around the record; the caller adds those.
    uint32_t used = 0;
    uint32_t body = 0;
};

// Decodes with an empty cursor, which only measures, then takes the body as what the size function
// reports beyond the fixed record. With a record of 24 octets and a reported size of 40, body is
// 16. A size not above the record gives 0 instead of wrapping around.
APIL_RV measure_shifted(const ApilDatatypeOps& ops, uint32_t inner, const uint8_t* in,
                        uint32_t avail, Shifted* s) {
    ApilCursor measure{nullptr, 0};
    const APIL_RV rv = ops.decode(in, avail, &s->used, nullptr, &measure);
    const uint32_t size = ops.size(in, avail);
    s->body = size > inner ? size - inner : 0;
    return rv;
}

// Zeroes the record, writes the selector and decodes the inner record
// behind it; its body goes to the end of the destination.
APIL_RV place_shifted(const ApilDatatypeOps& ops, uint32_t selector, uint32_t size,
                      const uint8_t* in, uint32_t avail, const Shifted& s, ApilCursor* dest) {
    // The size is compared first so that the subtraction after it can't wrap.
    if (dest->avail < size || dest->avail - size < s.body)
        return APIL_RV_TOO_SMALL;
    // Clearing the whole record also zeroes the octets that a shorter algorithm record doesn't
    // reach.
    std::memset(dest->next, 0, size);
    std::memcpy(dest->next, &selector, sizeof selector);
    // Start and length both move by the tag, so the end of the destination stays where it was.
    // With 100 octets available the inner cursor covers 4 to 99, and a body of 12 lands at 88 to
    // 99. The cursor is local: dest itself isn't advanced here, and finish_decode is given the
    // sizes afterwards.
    ApilCursor inner{dest->next + kBehindTag, dest->avail - kBehindTag};
    uint32_t used = 0;
    return ops.decode(in, avail, &used, nullptr, &inner);
}

// An algorithm: its tag, the codec of its record and that record's size.
struct Algorithm {
    // Serves both as the context tag number around the record in the encoding and as the selector
    // stored in front of it in memory.
    uint32_t tag;
    ApilDatatypeOps ops;
    // Size without the selector. measure_shifted subtracts it from the result of ops.size, so it
    // has to be the record size that ops itself counts with.
    uint32_t inner;
};

// Describes one form of the parameters, so that the current and the older form share the functions
// below. size is the whole record with its selector and is the same whichever algorithm is chosen;
// code is the datatype handed to finish_decode.
struct EventParameters {
    int32_t code;
    uint32_t size;
    std::span<const Algorithm> algorithms;
};

// Returns a pointer into the static table, or null for a tag the form doesn't list. Decoding turns
// null into APIL_RV_NOT_SUPPORTED, encoding into APIL_RV_INVALID_ARGUMENT.
const Algorithm* find_algorithm(const EventParameters& e, uint32_t tag) {
    for (const Algorithm& a : e.algorithms)
        if (a.tag == tag)
            return &a;
    return nullptr;
}

// The opening tag of the algorithm at `in`.
APIL_RV read_algorithm(const EventParameters& e, const uint8_t* in, uint32_t avail,
                       const Algorithm** a, uint32_t* header) {
    Tag t;
    if (read_tag(in, avail, &t) != APIL_RV_OK || !is_context(t) || !is_opening(t))
        return APIL_RV_MALFORMED;
    *a = find_algorithm(e, tag_number(t));
    *header = t.size;
    // A well-formed tag without an algorithm is told apart from malformed input, so a caller can
    // see that the encoding itself was readable up to here.
    return *a == nullptr ? APIL_RV_NOT_SUPPORTED : APIL_RV_OK;
}

// Measures the record first, then checks the closing tag, and only then writes, so malformed input
// leaves the destination untouched. The octets consumed are the sum of the three parts: an opening
// tag of 1, a record of 9 and a closing tag of 1 give 11. When dest only measures, placing is
// skipped but finish_decode still runs with the same sizes.
APIL_RV decode_event_parameters(const EventParameters& e, const uint8_t* in, uint32_t avail,
                                uint32_t* consumed, int32_t* type, ApilCursor* dest) {
    const Algorithm* a = nullptr;
    uint32_t header = 0, closing = 0;
    Shifted s;
    APIL_RV rv = read_algorithm(e, in, avail, &a, &header);
    if (rv == APIL_RV_OK)
        rv = measure_shifted(a->ops, a->inner, in + header, avail - header, &s);
    // The closing tag must directly follow the octets the record took and carry the algorithm's
    // own number; surplus fields inside the record therefore fail here.
    if (rv == APIL_RV_OK)
        rv = read_closing(in + header + s.used, avail - header - s.used, a->tag, &closing);
    if (rv == APIL_RV_OK && !measuring(dest))
        rv = place_shifted(a->ops, a->tag, e.size, in + header, avail - header, s, dest);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_decode(dest, e.size, s.body, header + s.used + closing, e.code, consumed, type);
}

// The source must hold the full e.size even when the chosen algorithm uses less of it, because the
// record has one size for every algorithm. The selector picks the codec and becomes the tag number
// on both sides of its output.
APIL_RV encode_event_parameters(const EventParameters& e, ApilSource* src, uint8_t* out,
                                uint32_t capacity, uint32_t* written) {
    if (src->next == nullptr || src->avail < e.size)
        return APIL_RV_SOURCE_SHORT;
    uint32_t tag;
    std::memcpy(&tag, src->next, sizeof tag);
    const Algorithm* a = find_algorithm(e, tag);
    if (a == nullptr)
        return APIL_RV_INVALID_ARGUMENT;
    // A separate cursor behind the selector keeps src unchanged through the early returns; src is
    // passed on only to finish_encode, with the size of the whole record.
    ApilSource inner{src->next + kBehindTag, e.size - kBehindTag};
    Output o(out, capacity);
    if (!o.opening(tag))
        return APIL_RV_TOO_SMALL;
    const APIL_RV rv = o.run(a->ops.encode, &inner, APIL_APPLICATION_TAG);
    if (rv != APIL_RV_OK)
        return rv;
    if (!o.closing(tag))
        return APIL_RV_TOO_SMALL;
    return finish_encode(src, e.size, o, written);
}

// Gives the fixed record plus the body at its end, or 0 when the algorithm is unknown or its
// record can't be decoded. The closing tag isn't looked at; decode_event_parameters checks it.
uint32_t event_parameters_size(const EventParameters& e, const uint8_t* in, uint32_t avail) {
    const Algorithm* a = nullptr;
    uint32_t header = 0;
    Shifted s;
    if (read_algorithm(e, in, avail, &a, &header) != APIL_RV_OK ||
        measure_shifted(a->ops, a->inner, in + header, avail - header, &s) != APIL_RV_OK)
        return 0;
    return e.size + s.body;
}

// The parameters of the extended algorithm: primitives by their application
// tag, a reference under context tag 0.
constexpr Alternative kExtParamChoices[] = {
    {PELORIX_DT_NULL, application(PELORIX_DT_NULL, kBehindTag)},
    {PELORIX_DT_BOOLEAN, application(PELORIX_DT_BOOLEAN, kBehindTag)},
    {PELORIX_DT_UNSIGNED, application(PELORIX_DT_UNSIGNED, kBehindTag)},
    {PELORIX_DT_REAL, application(PELORIX_DT_REAL, kBehindTag)},
    {PELORIX_DT_DOUBLE, application(PELORIX_DT_DOUBLE, kBehindTag)},
    {PELORIX_DT_OCTET_STRING, application(PELORIX_DT_OCTET_STRING, kBehindTag)},
    {PELORIX_DT_BIT_STRING, application(PELORIX_DT_BIT_STRING, kBehindTag)},
    {PELORIX_DT_ENUMERATED, application(PELORIX_DT_ENUMERATED, kBehindTag)},
    {PELORIX_DT_DEV_OBJ_PROP_REFERENCE, enclosed(0, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, kBehindTag)},
};
// The alternatives store their value at the same offset, directly behind the selector, so the
// selector is what tells encoding how to read it.
constexpr Choice kExtParam{0,
                           sizeof(PELORIX_EP2_EXT_PARAM),
                           kExtParamChoices,
                           APIL_RV_INVALID_ARGUMENT,
                           APIL_RV_INVALID_ARGUMENT,
                           nullptr,
                           false};

// Bundles the octet string codec so that measure_shifted and place_shifted can treat it like an
// algorithm record.
constexpr ApilDatatypeOps kOctetString{PELORIX_DT_OCTET_STRING, decode_octet_string,
                                       encode_octet_string, size_octet_string};

// The mask keeps the tag number and the class bit and drops the three length bits, so octet
// strings of every length match: 0x63 and 0x65 both become 0x60. A context tag 6 keeps its class
// bit, becomes 0x68 and doesn't match. The length is tested before the first octet is read.
bool is_octet_string(const uint8_t* in, uint32_t avail) {
    return avail > 0 && in != nullptr && (in[0] & 0xF8) == IO_TAG_OCTET_STRING;
}

// An octet string keeps its octets at the end of the destination; every
// other parameter has a fixed size.
APIL_RV decode_ext_param(uint32_t, const uint8_t* in, uint32_t avail, uint32_t* consumed,
                         ApilCursor* dest) {
    if (!is_octet_string(in, avail))
        return decode_choice(kExtParam, in, avail, consumed, nullptr, dest);
    Shifted s;
    APIL_RV rv = measure_shifted(kOctetString, sizeof(PELORIX_OCTET_STRING), in, avail, &s);
    // The selector stored is the one kExtParamChoices lists for octet strings, which lets
    // encode_ext_param find the alternative again.
    if (rv == APIL_RV_OK && !measuring(dest))
        rv = place_shifted(kOctetString, PELORIX_DT_OCTET_STRING, kExtParam.size, in, avail, s,
                           dest);
    if (rv != APIL_RV_OK)
        return rv;
    return finish_decode(dest, kExtParam.size, s.body, s.used, 0, consumed, nullptr);
}

uint32_t size_ext_param(uint32_t, const uint8_t* in, uint32_t avail) {
    if (!is_octet_string(in, avail))
        return choice_size(kExtParam, in, avail);
    // size_octet_string counts the PELORIX_OCTET_STRING, which already lies inside the parameter
    // record, so it's taken off once. With, say, a record of 24, a descriptor of 16 and 5 octets
    // of data this is 24 + 21 - 16 = 29.
    return kExtParam.size + size_octet_string(in, avail) - sizeof(PELORIX_OCTET_STRING);
}

// Encoding needs no branch for octet strings: the choice table has an entry for them at the same
// offset where place_shifted put the descriptor.
APIL_RV encode_ext_param(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,
                         uint8_t) {
    return encode_choice(kExtParam, src, out, capacity, written);
}

// Uses the functions above instead of a plain row element, because an element can need octets
// beyond its fixed record.
constexpr ListElement kExtParams{decode_ext_param, size_ext_param, encode_ext_param,
                                 sizeof(PELORIX_EP2_EXT_PARAM)};
constexpr ListElement kBitStrings = row_element<PELORIX_DT_BIT_STRING, PELORIX_BIT_STRING>();
constexpr ListElement kPropStatesList = row_element<PELORIX_DT_PROP_STATES, PELORIX_PROP_STATES>();
constexpr ListElement kLifeSafetyStates = row_element<PELORIX_DT_ENUMERATED, DWORD>();

// Offsets in the field tables count from behind the selector, so 0 means the first member of an
// algorithm record. A record that uses this must begin with its time delay.
constexpr Field time_delay() {
    return context(0, PELORIX_DT_UNSIGNED, 0);
}

// Change of bitstring.
constexpr Field kBitstringHead[] = {
    time_delay(),
    context(1, PELORIX_DT_BIT_STRING, AT(PELORIX_EP2_CO_BITSTRING, Params.BitMask)),
};
// The head fields take context tags 0 and 1 and the list follows under tag 2. The record holds a
// pointer to the elements and a separate count, whose width is passed along because it is a WORD.
constexpr ListPart kBitstringLists[] = {
    {kBitstringHead, 2, &kBitStrings, AT(PELORIX_EP2_CO_BITSTRING, Params.BitStrings),
     AT(PELORIX_EP2_CO_BITSTRING, Params.Count), sizeof(WORD)},
};
constexpr ListSequence kChangeOfBitstring{
    0, sizeof(PELORIX_EP2_CO_BITSTRING), kBitstringLists, -1, {}};

// Change of state.
constexpr Field kStateHead[] = {time_delay()};
constexpr ListPart kStateLists[] = {
    {kStateHead, 1, &kPropStatesList, AT(PELORIX_EP2_CO_STATE, Params.PropStates),
     AT(PELORIX_EP2_CO_STATE, Params.Count), sizeof(WORD)},
};
constexpr ListSequence kChangeOfState{0, sizeof(PELORIX_EP2_CO_STATE), kStateLists, -1, {}};

// Change of value: a bitmask or an increment.
constexpr Alternative kCovCriteriaChoices[] = {
    {PELORIX_COV_BITMASK, context(0, PELORIX_DT_BIT_STRING, AT(PELORIX_EP_COV, BitMask))},
    {PELORIX_COV_INCREMENT, context(1, PELORIX_DT_REAL, AT(PELORIX_EP_COV, PropIncrement))},
};
// A choice nested in an algorithm, with its own selector in PELORIX_EP_COV. The change of value
// record thus carries two selectors: the algorithm tag in front and the criterion inside.
constexpr Choice kCovCriteriaType{kCovCriteria,
                                  sizeof(PELORIX_EP_COV),
                                  kCovCriteriaChoices,
                                  APIL_RV_INVALID_ARGUMENT,
                                  APIL_RV_INVALID_ARGUMENT,
                                  nullptr,
                                  false};
// The criteria are enclosed in tag 1 and have context tags of their own inside it. An increment is
// therefore a context tag 1 within an opening and closing tag 1, and a bitmask a context tag 0
// there.
constexpr Field kChangeOfValueFields[] = {
    time_delay(),
    enclosed(1, kCovCriteria, AT(PELORIX_EP2_COV, Params)),
};

// Command failure and floating limit with device-object-property
// references, and in the older form with object-property references.
constexpr Field kCommandFailureFields[] = {
    time_delay(),
    enclosed(1, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, AT(PELORIX_EP2_CMD_FAILURE, FeedbackProp)),
};
// The setpoint reference is constructed and needs an opening and closing tag; the three limits are
// primitives tagged directly.
constexpr Field kFloatingLimitFields[] = {
    time_delay(),
    enclosed(1, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, AT(PELORIX_EP2_FLOATING_LIMIT, Setpoint)),
    context(2, PELORIX_DT_REAL, AT(PELORIX_EP2_FLOATING_LIMIT, LowDiffLimit)),
    context(3, PELORIX_DT_REAL, AT(PELORIX_EP2_FLOATING_LIMIT, HighDiffLimit)),
    context(4, PELORIX_DT_REAL, AT(PELORIX_EP2_FLOATING_LIMIT, Deadband)),
};
// Offsets in the older record, counted from its time delay.
#define OLD_AT(field) (AT(PELORIX_EVENT_PARAMETER, field) - AT(PELORIX_EVENT_PARAMETER, TimeDelay))
// Everything behind the selector of the older record. Both older algorithms use it as their size,
// since their fields are members of that one record and not separate structures.
constexpr uint32_t kOldInner = sizeof(PELORIX_EVENT_PARAMETER) - kBehindTag;
// OLD_AT counts from TimeDelay while the inner codec starts at kBehindTag, so the offsets hold
// only as long as TimeDelay directly follows the selector.
constexpr Field kOldCommandFailureFields[] = {
    time_delay(),
    enclosed(1, PELORIX_DT_OBJ_PROP_REFERENCE, OLD_AT(CmdFailure.FeedbackProp)),
};
constexpr Field kOldFloatingLimitFields[] = {
    time_delay(),
    enclosed(1, PELORIX_DT_OBJ_PROP_REFERENCE, OLD_AT(FloatingLimit.Setpoint)),
    context(2, PELORIX_DT_REAL, OLD_AT(FloatingLimit.LowDiffLimit)),
    context(3, PELORIX_DT_REAL, OLD_AT(FloatingLimit.HighDiffLimit)),
    context(4, PELORIX_DT_REAL, OLD_AT(FloatingLimit.Deadband)),
};

constexpr Field kOutOfRangeFields[] = {
    time_delay(),
    context(1, PELORIX_DT_REAL, AT(PELORIX_EP2_OUT_OF_RANGE, Params.LowLimit)),
    context(2, PELORIX_DT_REAL, AT(PELORIX_EP2_OUT_OF_RANGE, Params.HighLimit)),
    context(3, PELORIX_DT_REAL, AT(PELORIX_EP2_OUT_OF_RANGE, Params.Deadband)),
};
// This algorithm has no time delay, so context tag 0 holds the notification threshold and
// time_delay() must not be used.
constexpr Field kBufferReadyFields[] = {
    context(0, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_BUFFER_READY, NotifyThreshold)),
    context(1, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_BUFFER_READY, PrevNotifyCount)),
};
constexpr Field kUnsignedRangeFields[] = {
    time_delay(),
    context(1, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_UNSIGNED_RANGE, UrangeLowLimit)),
    context(2, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_UNSIGNED_RANGE, UrangeHighLimit)),
};

// Change of life safety: two lists of states, then the mode's reference.
constexpr Field kLifeSafetyHead[] = {time_delay()};
// The lists lie under tags 1 and 2, each with its own pointer and count. The second has an empty
// head because no field stands between them, and the reference under tag 3 follows as the tail.
constexpr ListPart kLifeSafetyLists[] = {
    {kLifeSafetyHead, 1, &kLifeSafetyStates, AT(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarm),
     AT(PELORIX_EP2_CO_LIFE_SAFETY, SafetyAlarmCount), sizeof(WORD)},
    {{},
     2,
     &kLifeSafetyStates,
     AT(PELORIX_EP2_CO_LIFE_SAFETY, Alarm),
     AT(PELORIX_EP2_CO_LIFE_SAFETY, AlarmCount),
     sizeof(WORD)},
};
constexpr Field kLifeSafetyTail[] = {
    enclosed(3, PELORIX_DT_DEV_OBJ_PROP_REFERENCE, AT(PELORIX_EP2_CO_LIFE_SAFETY, ModePropRef)),
};
constexpr ListSequence kChangeOfLifeSafety{0, sizeof(PELORIX_EP2_CO_LIFE_SAFETY), kLifeSafetyLists,
                                           -1, kLifeSafetyTail};

// Extended: vendor, event type and the list of parameters.
constexpr Field kExtendedHead[] = {
    context(0, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_EXTENDED, ExtVendorID)),
    context(1, PELORIX_DT_UNSIGNED, AT(PELORIX_EP2_EXTENDED, ExtEventType)),
};
// Both the elements and the data of their octet strings need room beyond the fixed record.
// measure_shifted finds that room as the size above sizeof(PELORIX_EP2_EXTENDED).
constexpr ListPart kExtendedLists[] = {
    {kExtendedHead, 2, &kExtParams, AT(PELORIX_EP2_EXTENDED, ExtParameters),
     AT(PELORIX_EP2_EXTENDED, ExtParamCount), sizeof(WORD)},
};
constexpr ListSequence kExtended{0, sizeof(PELORIX_EP2_EXTENDED), kExtendedLists, -1, {}};

// The size given here leaves out the selector and must be the same as the one in the algorithm's
// kAlgorithms entry; otherwise measure_shifted would work out a wrong body.
#define ALGORITHM(name, record, fields)                                                            \
    constexpr Sequence name {                                                                      \
        0, sizeof(record), fields                                                                  \
    }
ALGORITHM(kChangeOfValue, PELORIX_EP2_COV, kChangeOfValueFields);
ALGORITHM(kCommandFailure, PELORIX_EP2_CMD_FAILURE, kCommandFailureFields);
ALGORITHM(kFloatingLimit, PELORIX_EP2_FLOATING_LIMIT, kFloatingLimitFields);
ALGORITHM(kOutOfRange, PELORIX_EP2_OUT_OF_RANGE, kOutOfRangeFields);
ALGORITHM(kBufferReady, PELORIX_EP2_BUFFER_READY, kBufferReadyFields);
ALGORITHM(kUnsignedRange, PELORIX_EP2_UNSIGNED_RANGE, kUnsignedRangeFields);
// These take kOldInner, matching their entries in kOldAlgorithms, so fields and sizes both refer
// to the older record.
constexpr Sequence kOldCommandFailure{0, kOldInner, kOldCommandFailureFields};
constexpr Sequence kOldFloatingLimit{0, kOldInner, kOldFloatingLimitFields};

} // namespace

// The rows supply the functions whose names OPS puts together below. The criteria have a row but
// no algorithm entry: they are reached through the kCovCriteria code in kChangeOfValueFields.
APIL_CHOICE_ROW(cov_criteria, kCovCriteriaType)
APIL_LIST_ROW(change_of_bitstring, kChangeOfBitstring)
APIL_LIST_ROW(change_of_state, kChangeOfState)
APIL_SEQUENCE_ROW(change_of_value, kChangeOfValue)
APIL_SEQUENCE_ROW(command_failure, kCommandFailure)
APIL_SEQUENCE_ROW(floating_limit, kFloatingLimit)
APIL_SEQUENCE_ROW(out_of_range, kOutOfRange)
APIL_SEQUENCE_ROW(buffer_ready, kBufferReady)
APIL_LIST_ROW(change_of_life_safety, kChangeOfLifeSafety)
APIL_LIST_ROW(extended, kExtended)
APIL_SEQUENCE_ROW(unsigned_range, kUnsignedRange)
APIL_SEQUENCE_ROW(old_command_failure, kOldCommandFailure)
APIL_SEQUENCE_ROW(old_floating_limit, kOldFloatingLimit)

namespace {

// The datatype code is 0 because these records are reached through their algorithm entry and not
// by a code.
#define OPS(name)                                                                                  \
    { 0, decode_##name, encode_##name, size_##name }

// The order matters, because kOldAlgorithms copies entries by index: an insertion before index 7
// would change the older form as well. Buffer ready appears under two tags with the same codec;
// the stored selector keeps them apart, so encoding writes back the tag that was decoded.
constexpr Algorithm kAlgorithms[] = {
    {PELORIX_EVENT_CHANGE_OF_BITSTRING, OPS(change_of_bitstring), sizeof(PELORIX_EP2_CO_BITSTRING)},
    {PELORIX_EVENT_CHANGE_OF_STATE, OPS(change_of_state), sizeof(PELORIX_EP2_CO_STATE)},
    {PELORIX_EVENT_CHANGE_OF_VALUE, OPS(change_of_value), sizeof(PELORIX_EP2_COV)},
    {PELORIX_EVENT_COMMAND_FAILURE, OPS(command_failure), sizeof(PELORIX_EP2_CMD_FAILURE)},
    {PELORIX_EVENT_FLOATING_LIMIT, OPS(floating_limit), sizeof(PELORIX_EP2_FLOATING_LIMIT)},
    {PELORIX_EVENT_OUT_OF_RANGE, OPS(out_of_range), sizeof(PELORIX_EP2_OUT_OF_RANGE)},
    {PELORIX_EVENT_BUFFER_READY_OLD, OPS(buffer_ready), sizeof(PELORIX_EP2_BUFFER_READY)},
    {PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY, OPS(change_of_life_safety),
     sizeof(PELORIX_EP2_CO_LIFE_SAFETY)},
    {PELORIX_EVENT_EXTENDED, OPS(extended), sizeof(PELORIX_EP2_EXTENDED)},
    {PELORIX_EVENT_BUFFER_READY, OPS(buffer_ready), sizeof(PELORIX_EP2_BUFFER_READY)},
    {PELORIX_EVENT_UNSIGNED_RANGE, OPS(unsigned_range), sizeof(PELORIX_EP2_UNSIGNED_RANGE)},
};

// The older form: the same records for the algorithms whose layout did not
// change, object-property references for the two that refer to a property.
constexpr Algorithm kOldAlgorithms[] = {
    kAlgorithms[0],
    kAlgorithms[1],
    kAlgorithms[2],
    {PELORIX_EVENT_COMMAND_FAILURE, OPS(old_command_failure), kOldInner},
    {PELORIX_EVENT_FLOATING_LIMIT, OPS(old_floating_limit), kOldInner},
    kAlgorithms[5],
    kAlgorithms[6],
};

// The two descriptions differ in datatype code, record size and table, and that is all the shared
// functions need to tell the forms apart.
constexpr EventParameters kEventParameters{PELORIX_DT_EVENT_PARAMETER2,
                                           sizeof(PELORIX_EVENT_PARAMETER2), kAlgorithms};
constexpr EventParameters kOldEventParameters{PELORIX_DT_EVENT_PARAMETER,
                                              sizeof(PELORIX_EVENT_PARAMETER), kOldAlgorithms};

} // namespace

// Binds a description to functions with the signatures ApilDatatypeOps expects. The tag argument
// of encode is ignored, since the outer tag comes from the selector in the record.
#define EVENT_PARAMETERS_ROW(name, description)                                                    \
    APIL_RV decode_##name(const uint8_t* in, uint32_t avail, uint32_t* consumed, int32_t* type,    \
                          ApilCursor* dest) {                                                      \
        return decode_event_parameters(description, in, avail, consumed, type, dest);              \
    }                                                                                              \
    APIL_RV encode_##name(ApilSource* src, uint8_t* out, uint32_t capacity, uint32_t* written,     \
                          uint8_t) {                                                               \
        return encode_event_parameters(description, src, out, capacity, written);                  \
    }                                                                                              \
    uint32_t size_##name(const uint8_t* in, uint32_t avail) {                                      \
        return event_parameters_size(description, in, avail);                                      \
    }

EVENT_PARAMETERS_ROW(event_parameters, kEventParameters)
EVENT_PARAMETERS_ROW(old_event_parameters, kOldEventParameters)

} // namespace apil
