// Event parameters of both forms: the event type as a choice and a body by
// event type. The earlier form knows the first six types; the second form
// adds buffer-ready, change-of-life-safety, extended and unsigned-range.
#include "BacTexts.h"
#include "plxenums.h"
#include "value_writers.h"

namespace brxlink {

namespace {

// Reads the fields both forms share through the form's access routines.
template <typename Record> struct FormReader;

// Access routines of the earlier form under the names that the shared templates call. The
// templates bind to these names at compile time, so a name they use must exist in both
// specializations with a matching signature.
template <> struct FormReader<PELORIX_EVENT_PARAMETER> {
    using Record = PELORIX_EVENT_PARAMETER;
    static DWORD Tag(const Record* r) { return PelorixGetEPTag(r); }
    static DWORD TimeDelay(const Record* r) { return PelorixGetEPTimeDelay(r); }
    // Takes a writable record, unlike the plain getters, which is why write_cov_criterion and
    // write_common_body pass a non-const pointer along.
    static PELORIX_BIT_STRING* BitMask(Record* r) { return PelorixGetEPBitMaskPtr(r); }
    static WORD Count(const Record* r) { return PelorixGetEPCount(r); }
    static PELORIX_BIT_STRING* BitString(const Record* r, WORD i) {
        return PelorixGetEPBitStrPtr(r, i);
    }
    static PELORIX_PROP_STATES* PropStates(const Record* r, WORD i) {
        return PelorixGetEPPropStatesPtr(r, i);
    }
    static DWORD COVTag(const Record* r) { return PelorixGetEPCOVTag(r); }
    static double Increment(const Record* r) { return PelorixGetEPPropIncrement(r); }
    static double LowDiffLimit(const Record* r) { return PelorixGetEPLowDiffLimit(r); }
    static double HighDiffLimit(const Record* r) { return PelorixGetEPHighDiffLimit(r); }
    static double LowLimit(const Record* r) { return PelorixGetEPLowLimit(r); }
    static double HighLimit(const Record* r) { return PelorixGetEPHighLimit(r); }
    static double Deadband(const Record* r) { return PelorixGetEPDeadband(r); }
    // Feedback and Setpoint print the reference themselves instead of returning a pointer. The two
    // forms use different reference writers, and this keeps that difference out of
    // write_common_body.
    static void Feedback(TextOut& out, Record* r, BYTE verbose) {
        WriteObjPropReference(out, PelorixGetEPFeedbackPropPtr(r), verbose);
    }
    static void Setpoint(TextOut& out, Record* r, BYTE verbose) {
        WriteObjPropReference(out, PelorixGetEPSetpointPtr(r), verbose);
    }
};

// The second form's routines under the same names. A field added to the shared bodies needs a
// getter here and in the earlier form's reader, or one of the two instantiations no longer
// compiles.
template <> struct FormReader<PELORIX_EVENT_PARAMETER2> {
    using Record = PELORIX_EVENT_PARAMETER2;
    static DWORD Tag(const Record* r) { return PelorixGetEP2Tag(r); }
    static DWORD TimeDelay(const Record* r) { return PelorixGetEP2TimeDelay(r); }
    static PELORIX_BIT_STRING* BitMask(Record* r) { return PelorixGetEP2BitMaskPtr(r); }
    static WORD Count(const Record* r) { return PelorixGetEP2Count(r); }
    static PELORIX_BIT_STRING* BitString(const Record* r, WORD i) {
        return PelorixGetEP2BitStrPtr(r, i);
    }
    static PELORIX_PROP_STATES* PropStates(const Record* r, WORD i) {
        return PelorixGetEP2PropStatesPtr(r, i);
    }
    static DWORD COVTag(const Record* r) { return PelorixGetEP2COVTag(r); }
    static double Increment(const Record* r) { return PelorixGetEP2PropIncrement(r); }
    static double LowDiffLimit(const Record* r) { return PelorixGetEP2LowDiffLimit(r); }
    static double HighDiffLimit(const Record* r) { return PelorixGetEP2HighDiffLimit(r); }
    static double LowLimit(const Record* r) { return PelorixGetEP2LowLimit(r); }
    static double HighLimit(const Record* r) { return PelorixGetEP2HighLimit(r); }
    static double Deadband(const Record* r) { return PelorixGetEP2Deadband(r); }
    // Here the reference goes to WriteDevObjPropReference, where the earlier form uses
    // WriteObjPropReference, so the same event type can print differently in the two forms.
    static void Feedback(TextOut& out, Record* r, BYTE verbose) {
        WriteDevObjPropReference(out, PelorixGetEP2FeedbackPropPtr(r), verbose);
    }
    static void Setpoint(TextOut& out, Record* r, BYTE verbose) {
        WriteDevObjPropReference(out, PelorixGetEP2SetpointPtr(r), verbose);
    }
};

// The choices of a property-states record and the property whose
// enumeration names each; the Boolean and unsigned choices are printed as
// such, and so is any choice above the last.
struct StateChoice {
    // Compared with the record's own tag. The property beside it goes to WriteEnumerated in place
    // of the property being printed.
    DWORD tag;
    PELORIX_PROPERTY_ID property;
};

// Searched from the top by WritePropertyStates, where the first match wins. A new enumerated
// choice needs only a row here; without one its value is printed as a plain number.
constexpr StateChoice kStateChoices[] = {
    {PELORIX_PROP_STATES_BINARY, PLX_PROP_PRESENT_VALUE},
    {PELORIX_PROP_STATES_EV_TYPE, PLX_PROP_EVENT_TYPE},
    {PELORIX_PROP_STATES_POLARITY, PLX_PROP_POLARITY},
    {PELORIX_PROP_STATES_PRG_REQ, PLX_PROP_PROGRAM_CHANGE},
    {PELORIX_PROP_STATES_PRG_STATE, PLX_PROP_PROGRAM_STATE},
    {PELORIX_PROP_STATES_HALT_REASON, PLX_PROP_REASON_FOR_HALT},
    {PELORIX_PROP_STATES_RELIABILITY, PLX_PROP_RELIABILITY},
    {PELORIX_PROP_STATES_EV_STATE, PLX_PROP_EVENT_STATE},
    {PELORIX_PROP_STATES_DEV_STATUS, PLX_PROP_SYSTEM_STATUS},
    {PELORIX_PROP_STATES_UNITS, PLX_PROP_UNITS},
    {PELORIX_PROP_STATES_SAFETY_MODE, PLX_PROP_MODE},
    {PELORIX_PROP_STATES_SAFETY_STATE, PLX_PROP_TRACKING_VALUE},
};

template <typename Reader>
void write_bit_strings(TextOut& out, const typename Reader::Record* r, PELORIX_PROPERTY_ID property,
                       BYTE verbose) {
    // The count is a WORD, so narrowing an index below it back to WORD loses nothing. The same
    // holds for the other lists in this file.
    WriteBraced(out, Reader::Count(r), [&](uint32_t i) {
        WriteBitString(out, Reader::BitString(r, static_cast<WORD>(i)), property, verbose);
    });
}

template <typename Reader>
void write_states(TextOut& out, const typename Reader::Record* r, BYTE verbose) {
    // Each element carries its own choice tag, so one list may mix kinds of state. No property is
    // passed on because WritePropertyStates takes it from the tag.
    WriteBraced(out, Reader::Count(r), [&](uint32_t i) {
        WritePropertyStates(out, Reader::PropStates(r, static_cast<WORD>(i)), verbose);
    });
}

template <typename Reader>
void write_cov_criterion(TextOut& out, typename Reader::Record* r, PELORIX_PROPERTY_ID property,
                         BYTE verbose) {
    // This tag is separate from the event type: it says whether the criterion is a bit mask or an
    // increment, and so which getter applies to the record. It is printed first, so an unknown
    // criterion still shows its number before the "?".
    const DWORD tag = Reader::COVTag(r);
    out.PutChoice(tag);
    out.Put(" ");
    if (tag == PELORIX_COV_BITMASK)
        WriteBitString(out, Reader::BitMask(r), property, verbose);
    else if (tag == PELORIX_COV_INCREMENT)
        WriteReal(out, Reader::Increment(r));
    else
        out.Put("?");
}

// The bodies of event types 0 to 5, alike in both forms; false for another.
template <typename Reader>
bool write_common_body(TextOut& out, DWORD tag, typename Reader::Record* r,
                       PELORIX_PROPERTY_ID property, BYTE verbose) {
    // The test relies on the six shared types being numbered 0 to 5 with out-of-range as the
    // highest. It must come before any output: WriteEventParameter2 tries the second form's bodies
    // after a false, and an opening brace already written would spoil that text.
    if (tag > PELORIX_EVENT_OUT_OF_RANGE)
        return false;
    out.Put("{");
    // The time delay leads all six shared bodies, so it is written once here, and each case starts
    // with its own first field.
    out.PutUnsigned(Reader::TimeDelay(r));
    out.Put(",");
    switch (tag) {
    // The mask comes first, then the braced list of bit strings. Both use the caller's property
    // for their bits.
    case PELORIX_EVENT_CHANGE_OF_BITSTRING:
        WriteBitString(out, Reader::BitMask(r), property, verbose);
        out.Put(",");
        write_bit_strings<Reader>(out, r, property, verbose);
        break;
    case PELORIX_EVENT_CHANGE_OF_STATE:
        write_states<Reader>(out, r, verbose);
        break;
    case PELORIX_EVENT_CHANGE_OF_VALUE:
        write_cov_criterion<Reader>(out, r, property, verbose);
        break;
    case PELORIX_EVENT_COMMAND_FAILURE:
        Reader::Feedback(out, r, verbose);
        break;
    // The field order is setpoint, low difference limit, high difference limit, deadband. The
    // setpoint is a reference to a property, not a number.
    case PELORIX_EVENT_FLOATING_LIMIT:
        Reader::Setpoint(out, r, verbose);
        out.Put(",");
        WriteReal(out, Reader::LowDiffLimit(r));
        out.Put(",");
        WriteReal(out, Reader::HighDiffLimit(r));
        out.Put(",");
        WriteReal(out, Reader::Deadband(r));
        break;
    // Only out-of-range gets here, since the test at the top turned away the higher tags and the
    // other five have their own cases. Raising that limit would send new types into this body
    // unless they get a case too.
    default:
        WriteReal(out, Reader::LowLimit(r));
        out.Put(",");
        WriteReal(out, Reader::HighLimit(r));
        out.Put(",");
        WriteReal(out, Reader::Deadband(r));
        break;
    }
    out.Put("}");
    return true;
}

// Prints a list of life-safety states. The getter is passed as a function pointer so that both
// alarm lists of the change-of-life-safety body can share this loop.
void write_enum_list(TextOut& out, WORD count,
                     DWORD* (*element)(const PELORIX_EVENT_PARAMETER2*, WORD),
                     const PELORIX_EVENT_PARAMETER2* r, BYTE verbose) {
    WriteBraced(out, count, [&](uint32_t i) {
        // The getter returns a pointer to the element, not its value. A null pointer is printed as
        // -1 so that the element keeps its place in the list. The property is fixed to
        // tracking-value because these are life-safety states whatever property holds the event
        // parameters.
        const DWORD* value = element(r, static_cast<WORD>(i));
        WriteEnumerated(out, value != nullptr ? static_cast<int32_t>(*value) : -1,
                        PLX_PROP_TRACKING_VALUE, verbose);
    });
}

void write_extended_parameter(TextOut& out, PELORIX_EP2_EXT_PARAM* p, PELORIX_PROPERTY_ID property,
                              BYTE verbose) {
    // Each extended parameter carries its own data type tag, and the getter must match it. The
    // caller's property matters only for bit strings and enumerated values; the other types print
    // the same under any property.
    switch (PelorixGetEP2ExtParamTag(p)) {
    case PELORIX_DT_NULL:
        out.Put("NULL");
        break;
    case PELORIX_DT_BOOLEAN:
        WriteBoolean(out, PelorixGetEP2ExtParamBoolean(p));
        break;
    case PELORIX_DT_UNSIGNED:
        out.PutUnsigned(PelorixGetEP2ExtParamUnsigned(p));
        break;
    case PELORIX_DT_REAL:
        WriteReal(out, PelorixGetEP2ExtParamReal(p));
        break;
    // Doubles and reals share WriteReal, so the text does not show which of the two types the
    // parameter had.
    case PELORIX_DT_DOUBLE:
        WriteReal(out, PelorixGetEP2ExtParamDouble(p));
        break;
    case PELORIX_DT_OCTET_STRING:
        WriteOctetString(out, PelorixGetEP2ExtParamOctetStringPtr(p));
        break;
    case PELORIX_DT_BIT_STRING:
        WriteBitString(out, PelorixGetEP2ExtParamBitStringPtr(p), property, verbose);
        break;
    case PELORIX_DT_ENUMERATED:
        WriteEnumerated(out, static_cast<int32_t>(PelorixGetEP2ExtParamEnumerated(p)), property,
                        verbose);
        break;
    case PELORIX_DT_DEV_OBJ_PROP_REFERENCE:
        WriteDevObjPropReference(out, PelorixGetEP2ExtParamReferencePtr(p), verbose);
        break;
    // An unknown type still fills its place with "?", so the parameters after it keep their
    // positions in the list.
    default:
        out.Put("?");
        break;
    }
}

// The bodies that only the second form has; false for another type.
bool write_second_form_body(TextOut& out, DWORD tag, PELORIX_EVENT_PARAMETER2* r,
                            PELORIX_PROPERTY_ID property, BYTE verbose) {
    // Reached only after write_common_body has refused the tag. Each case writes a complete braced
    // body, because unlike the shared types these do not all begin with a time delay.
    switch (tag) {
    // Both buffer-ready numbers have the same body: the notification threshold and the previous
    // notification count, with no time delay.
    case PELORIX_EVENT_BUFFER_READY_OLD:
    case PELORIX_EVENT_BUFFER_READY:
        out.Put("{");
        out.PutUnsigned(PelorixGetEP2NotifyThreshold(r));
        out.Put(",");
        out.PutUnsigned(PelorixGetEP2PrevNotifyCount(r));
        out.Put("}");
        return true;
    // The life-safety alarm list comes before the plain alarm list. Both have the same element
    // type, so swapping the two calls would compile and print wrong text without any sign of it.
    case PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY:
        out.Put("{");
        out.PutUnsigned(PelorixGetEP2TimeDelay(r));
        out.Put(",");
        write_enum_list(out, PelorixGetEP2SafetyAlarmCount(r), PelorixGetEP2SafetyAlarmPtr, r,
                        verbose);
        out.Put(",");
        write_enum_list(out, PelorixGetEP2AlarmCount(r), PelorixGetEP2AlarmPtr, r, verbose);
        out.Put(",");
        WriteDevObjPropReference(out, PelorixGetEP2ModePropRefPtr(r), verbose);
        out.Put("}");
        return true;
    // There is no time delay here. The vendor number and that vendor's event type come first, then
    // the parameters in braces of their own, which may be of mixed types.
    case PELORIX_EVENT_EXTENDED:
        out.Put("{");
        out.PutUnsigned(PelorixGetEP2ExtVendorID(r));
        out.Put(",");
        out.PutUnsigned(PelorixGetEP2ExtEventType(r));
        out.Put(",");
        WriteBraced(out, PelorixGetEP2ExtParamCount(r), [&](uint32_t i) {
            write_extended_parameter(out, PelorixGetEP2ExtParameters(r, static_cast<WORD>(i)),
                                     property, verbose);
        });
        out.Put("}");
        return true;
    // The limits are unsigned integers and are not passed through WriteReal as those of
    // out-of-range are. This body has no deadband.
    case PELORIX_EVENT_UNSIGNED_RANGE:
        out.Put("{");
        out.PutUnsigned(PelorixGetEP2TimeDelay(r));
        out.Put(",");
        out.PutUnsigned(PelorixGetEP2UrangeLowLimit(r));
        out.Put(",");
        out.PutUnsigned(PelorixGetEP2UrangeHighLimit(r));
        out.Put("}");
        return true;
    // Nothing has been written at this point, so the caller's "?" directly follows the choice and
    // the space.
    default:
        return false;
    }
}

} // namespace

void WritePropertyStates(TextOut& out, const PELORIX_PROP_STATES* states, BYTE verbose) {
    // The tag decides how the value word is read, and it is printed ahead of the value, so a
    // choice unknown to the table can still be told apart.
    const DWORD tag = PelorixGetPropStatesTag(states);
    out.PutChoice(tag);
    out.Put(" ");
    // Boolean is handled before the table because it has its own getter and is not an enumeration.
    if (tag == PELORIX_PROP_STATES_BOOLEAN) {
        WriteBoolean(out, PelorixGetPropStatesBoolean(states));
        return;
    }
    // Every choice keeps its value in the same word of the record.
    const auto value = static_cast<int32_t>(PelorixGetPropStatesUnsigned(states));
    // The table is short, so a linear search is enough. The return inside the loop keeps a named
    // value from also being printed as a number below.
    for (const StateChoice& choice : kStateChoices) {
        if (choice.tag == tag) {
            WriteEnumerated(out, value, choice.property, verbose);
            return;
        }
    }
    // The cast back undoes the signed conversion above: a stored 4294967295 becomes -1 as int32_t
    // and prints as 4294967295 again.
    out.PutUnsigned(static_cast<uint32_t>(value));
}

void WriteEventParameter(TextOut& out, const PELORIX_EVENT_PARAMETER* parameters,
                         PELORIX_PROPERTY_ID property, BYTE verbose) {
    // The pointer getters behind the reader take a writable record. The const is dropped for them
    // alone; the code here assigns nothing through the pointer.
    auto* r = const_cast<PELORIX_EVENT_PARAMETER*>(parameters);
    const DWORD tag = PelorixGetEPTag(r);
    out.PutChoice(tag);
    out.Put(" ");
    // A type the earlier form does not know, such as extended, prints its choice, a space and "?"
    // instead of a body.
    if (!write_common_body<FormReader<PELORIX_EVENT_PARAMETER>>(out, tag, r, property, verbose))
        out.Put("?");
}

void WriteEventParameter2(TextOut& out, const PELORIX_EVENT_PARAMETER2* parameters,
                          PELORIX_PROPERTY_ID property, BYTE verbose) {
    auto* r = const_cast<PELORIX_EVENT_PARAMETER2*>(parameters);
    const DWORD tag = PelorixGetEP2Tag(r);
    out.PutChoice(tag);
    out.Put(" ");
    // The order matters. The second call runs only when the first has returned false, so at most
    // one body is written, and "?" appears only when both refuse the tag.
    if (!write_common_body<FormReader<PELORIX_EVENT_PARAMETER2>>(out, tag, r, property, verbose) &&
        !write_second_form_body(out, tag, r, property, verbose))
        out.Put("?");
}

} // namespace brxlink
