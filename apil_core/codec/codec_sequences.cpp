// The constructed types of clause 21 of ANSI/ASHRAE 135 that are a sequence
// or a choice of fields, each described once.
#include "codec_sequence.h"
#include "codec_types.h"

namespace apil {

namespace {

// Describes the constructed datatypes as constant tables: each record gets a list of fields that
// pair a tag form and a datatype code with a byte offset, and each choice gets a list of
// alternatives keyed by selector. A Sequence or Choice then joins such a list to its datatype code
// and record size, and the rows at the end bind these descriptions to the codec names declared in
// codec_types.h. Types nest by datatype code and not by pointer, so a field may name a type that
// is described further down. Entries stand in wire order, and their tag numbers are part of the
// encoding.
#define FIELD_AT(record, field) offsetof(record, field)

constexpr Field kDateTime[] = {
    application(PELORIX_DT_DATE, FIELD_AT(PELORIX_DATE_TIME, Date)),
    application(PELORIX_DT_TIME, FIELD_AT(PELORIX_DATE_TIME, Time)),
};

// The property reference proper uses tags 0 and 1. The index at tag 2 goes through array_index and
// not context, and no presence field is named for it, unlike the optional device of
// kDevObjPropReference.
constexpr Field kObjPropReference[] = {
    context(0, PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_OBJ_PROP_REFERENCE, ObjID)),
    context(1, PELORIX_DT_ENUMERATED, FIELD_AT(PELORIX_OBJ_PROP_REFERENCE, PropID)),
    array_index(2, FIELD_AT(PELORIX_OBJ_PROP_REFERENCE, Index)),
};

// Both ends carry the same application tag, so position alone tells start from end; swapping the
// two lines would exchange the dates without any decoding error.
constexpr Field kDateRange[] = {
    application(PELORIX_DT_DATE, FIELD_AT(PELORIX_DATE_RANGE, StartDate)),
    application(PELORIX_DT_DATE, FIELD_AT(PELORIX_DATE_RANGE, EndDate)),
};

// The reference is optional and Present records whether it is there. The enclosure is needed
// because the reference is itself a sequence whose members start again at context tag 0.
constexpr Field kSetpointRef[] = {
    flagged(enclosed(0, PELORIX_DT_OBJ_PROP_REFERENCE, FIELD_AT(PELORIX_SETPOINT_REF, Property)),
            FIELD_AT(PELORIX_SETPOINT_REF, Present)),
};

// With application tags throughout, only the order separates FromTime from ToTime and Days from
// TransBits. Recipient is a choice that brings its own context tag 0 or 1, so it stands here
// without an enclosing pair.
constexpr Field kDestination[] = {
    application(PELORIX_DT_BIT_STRING, FIELD_AT(PELORIX_DESTINATION, Days)),
    application(PELORIX_DT_TIME, FIELD_AT(PELORIX_DESTINATION, FromTime)),
    application(PELORIX_DT_TIME, FIELD_AT(PELORIX_DESTINATION, ToTime)),
    application(PELORIX_DT_RECIPIENT, FIELD_AT(PELORIX_DESTINATION, Recipient)),
    application(PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_DESTINATION, ProcessID)),
    application(PELORIX_DT_BOOLEAN, FIELD_AT(PELORIX_DESTINATION, ConfFlag)),
    application(PELORIX_DT_BIT_STRING, FIELD_AT(PELORIX_DESTINATION, TransBits)),
};

constexpr Field kAddressBinding[] = {
    application(PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_ADDRESS_BINDING, ObjectID)),
    application(kNetworkAddress, FIELD_AT(PELORIX_ADDRESS_BINDING, Address)),
};

// The first three entries use the same tags as kObjPropReference. The device follows at tag 3 and
// is tied to DevPresent, because a reference to an object in the same device leaves it out.
constexpr Field kDevObjPropReference[] = {
    context(0, PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_DEV_OBJ_PROP_REFERENCE, ObjID)),
    context(1, PELORIX_DT_ENUMERATED, FIELD_AT(PELORIX_DEV_OBJ_PROP_REFERENCE, PropID)),
    array_index(2, FIELD_AT(PELORIX_DEV_OBJ_PROP_REFERENCE, Index)),
    flagged(context(3, PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_DEV_OBJ_PROP_REFERENCE, Dev)),
            FIELD_AT(PELORIX_DEV_OBJ_PROP_REFERENCE, DevPresent)),
};

constexpr Field kRecipientProcessFields[] = {
    enclosed(0, PELORIX_DT_RECIPIENT, FIELD_AT(PELORIX_RECIP_PROCESS, Recip)),
    context(1, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_RECIP_PROCESS, ID)),
};

// Two constructed members are enclosed, each keeping its own inner numbering from 0. Increment is
// optional, but its presence is one bit of Mask, PELORIX_COV_SUBS_INCREMENT, and not a flag field
// of its own.
constexpr Field kCovSubscription[] = {
    enclosed(0, kRecipientProcess, FIELD_AT(PELORIX_COV_SUBS, Recipient)),
    enclosed(1, PELORIX_DT_OBJ_PROP_REFERENCE, FIELD_AT(PELORIX_COV_SUBS, MonitoredProp)),
    context(2, PELORIX_DT_BOOLEAN, FIELD_AT(PELORIX_COV_SUBS, ConfFlag)),
    context(3, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_COV_SUBS, TimeRemaining)),
    masked(context(4, PELORIX_DT_REAL, FIELD_AT(PELORIX_COV_SUBS, Increment)),
           FIELD_AT(PELORIX_COV_SUBS, Mask), PELORIX_COV_SUBS_INCREMENT),
};

// Here the optional device comes first, so the tag number of the first element shows whether it is
// present. An object identifier takes four octets: a leading 0x0C is tag 0, the device, while a
// leading 0x1C is tag 1, the object with no device before it.
constexpr Field kDevObjReference[] = {
    flagged(context(0, PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_DEV_OBJ_REFERENCE, Dev)),
            FIELD_AT(PELORIX_DEV_OBJ_REFERENCE, DevPresent)),
    context(1, PELORIX_DT_OBJECT_ID, FIELD_AT(PELORIX_DEV_OBJ_REFERENCE, ObjID)),
};

// The timestamp is two application-tagged values, so it needs an opening and a closing tag 0, the
// octets 0x0E and 0x0F. The three plain values behind it carry their context tags directly.
constexpr Field kAccumulatorRecord[] = {
    enclosed(0, PELORIX_DT_DATE_TIME, FIELD_AT(PELORIX_ACCUMULATOR_RECORD, Timestamp)),
    context(1, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_ACCUMULATOR_RECORD, PresentValue)),
    context(2, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_ACCUMULATOR_RECORD, AccumulatedValue)),
    context(3, PELORIX_DT_ENUMERATED, FIELD_AT(PELORIX_ACCUMULATOR_RECORD, AccumulatorStatus)),
};

constexpr Field kPrescale[] = {
    context(0, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_PRESCALE, Multiplier)),
    context(1, PELORIX_DT_UNSIGNED, FIELD_AT(PELORIX_PRESCALE, ModuloDivide)),
};

// The index has tag 1 here, not 2 as in the references that start with an object identifier, so
// the field lists can't be shared between them.
constexpr Field kPropReference[] = {
    context(0, PELORIX_DT_ENUMERATED, FIELD_AT(PELORIX_PROP_REFERENCE, PropID)),
    array_index(1, FIELD_AT(PELORIX_PROP_REFERENCE, Index)),
};

// The value of every alternative lies behind the u32 selector.
constexpr size_t kChoiceValue = sizeof(DWORD);

// A sequence number is held to 0 through 65535: 65535 passes, 65536 gives APIL_RV_OUT_OF_RANGE.
// The date and time form is the only enclosed one, as it consists of two tagged values; the other
// two are single values under their context tag.
constexpr Alternative kTimeStamp[] = {
    {PELORIX_TIME_STAMP_TIME, context(0, PELORIX_DT_TIME, kChoiceValue)},
    {PELORIX_TIME_STAMP_SEQ_NUMBER,
     limited(context(1, PELORIX_DT_UNSIGNED, kChoiceValue), 0, 0xFFFF, APIL_RV_OUT_OF_RANGE)},
    {PELORIX_TIME_STAMP_DATE_TIME, enclosed(2, PELORIX_DT_DATE_TIME, kChoiceValue)},
};

// An object identifier is one primitive value and takes its context tag directly. A network
// address has several elements, so an opening and a closing tag 1 must bound it.
constexpr Alternative kRecipient[] = {
    {PELORIX_RECIPIENT_DEVICE, context(0, PELORIX_DT_OBJECT_ID, kChoiceValue)},
    {PELORIX_RECIPIENT_ADDRESS, enclosed(1, kNetworkAddress, kChoiceValue)},
};

// Only the date range is enclosed: its two dates keep their application tags between the octets
// 0x1E and 0x1F. A single date or a week-and-day pattern is one primitive value with its tag
// replaced.
constexpr Alternative kCalendarEntry[] = {
    {PELORIX_CAL_ENTRY_DATE, context(0, PELORIX_DT_DATE, kChoiceValue)},
    {PELORIX_CAL_ENTRY_DATE_RANGE, enclosed(1, PELORIX_DT_DATE_RANGE, kChoiceValue)},
    {PELORIX_CAL_ENTRY_WEEK_N_DAY, context(2, PELORIX_DT_WEEK_N_DAY, kChoiceValue)},
};

// Choice 0 is a boolean, 11 an unsigned; every other choice an enumeration.
constexpr Alternative kPropStatesChoices[] = {
    {PELORIX_PROP_STATES_BOOLEAN, context(0, PELORIX_DT_BOOLEAN, kChoiceValue)},
    {PELORIX_PROP_STATES_UNSIGNED, context(11, PELORIX_DT_UNSIGNED, kChoiceValue)},
};
// Gives the form of the choices that kPropStatesChoices doesn't list. Its tag number 0 is no
// choice of its own, since choice 0 is the boolean above; what counts here is the enumerated
// datatype and the offset.
constexpr Field kPropStatesOther = context(0, PELORIX_DT_ENUMERATED, kChoiceValue);

constexpr Alternative kScale[] = {
    {PELORIX_SCALE_FLOAT, context(0, PELORIX_DT_REAL, kChoiceValue)},
    {PELORIX_SCALE_INTEGER, context(1, PELORIX_DT_SIGNED, kChoiceValue)},
};

// No context tag marks the alternative, so the application tag of the value decides: 0x44 opens a
// four-octet real, and 0x00 is a null, which has no content and stands for the default increment.
constexpr Alternative kClientCov[] = {
    {PELORIX_CLIENT_COV_REAL, application(PELORIX_DT_REAL, kChoiceValue)},
    {PELORIX_CLIENT_COV_DEFAULT, application(PELORIX_DT_NULL, kChoiceValue)},
};

// The record named here must be the one whose offsets the field list was built from; otherwise the
// size and the offsets would describe two different structures.
#define SEQUENCE(code, record, fields)                                                             \
    Sequence {                                                                                     \
        code, sizeof(record), fields                                                               \
    }

constexpr Sequence kDateTimeType = SEQUENCE(PELORIX_DT_DATE_TIME, PELORIX_DATE_TIME, kDateTime);
constexpr Sequence kObjPropReferenceType =
    SEQUENCE(PELORIX_DT_OBJ_PROP_REFERENCE, PELORIX_OBJ_PROP_REFERENCE, kObjPropReference);
constexpr Sequence kDateRangeType = SEQUENCE(PELORIX_DT_DATE_RANGE, PELORIX_DATE_RANGE, kDateRange);
constexpr Sequence kSetpointRefType =
    SEQUENCE(PELORIX_DT_SETPOINT_REF, PELORIX_SETPOINT_REF, kSetpointRef);
constexpr Sequence kDestinationType =
    SEQUENCE(PELORIX_DT_DESTINATION, PELORIX_DESTINATION, kDestination);
constexpr Sequence kAddressBindingType =
    SEQUENCE(PELORIX_DT_ADDRESS_BINDING, PELORIX_ADDRESS_BINDING, kAddressBinding);
constexpr Sequence kDevObjPropReferenceType = SEQUENCE(
    PELORIX_DT_DEV_OBJ_PROP_REFERENCE, PELORIX_DEV_OBJ_PROP_REFERENCE, kDevObjPropReference);
// The code kRecipientProcess is what kCovSubscription names for its first field, so this
// description serves as a nested type there.
constexpr Sequence kRecipientProcessType =
    SEQUENCE(kRecipientProcess, PELORIX_RECIP_PROCESS, kRecipientProcessFields);
constexpr Sequence kCovSubscriptionType =
    SEQUENCE(PELORIX_DT_COV_SUBSCRIPTION, PELORIX_COV_SUBS, kCovSubscription);
constexpr Sequence kDevObjReferenceType =
    SEQUENCE(PELORIX_DT_DEV_OBJ_REFERENCE, PELORIX_DEV_OBJ_REFERENCE, kDevObjReference);
constexpr Sequence kAccumulatorRecordType =
    SEQUENCE(PELORIX_DT_ACCUMULATOR_RECORD, PELORIX_ACCUMULATOR_RECORD, kAccumulatorRecord);
constexpr Sequence kPrescaleType = SEQUENCE(PELORIX_DT_PRESCALE, PELORIX_PRESCALE, kPrescale);
constexpr Sequence kPropReferenceType =
    SEQUENCE(PELORIX_DT_PROP_REFERENCE, PELORIX_PROP_REFERENCE, kPropReference);

// The two result codes are equal here, as in every choice of this file except kPropStatesType. The
// null pointer means that there is no fallback alternative: the three listed ones are all there
// are.
constexpr Choice kTimeStampType{PELORIX_DT_TIME_STAMP,
                                sizeof(PELORIX_TIME_STAMP),
                                kTimeStamp,
                                APIL_RV_INVALID_ARGUMENT,
                                APIL_RV_INVALID_ARGUMENT,
                                nullptr,
                                false};
// The only choice whose last member is true. It is also the only one that a field list embeds
// through application(), in kDestination, besides being enclosed in kRecipientProcessFields.
constexpr Choice kRecipientType{PELORIX_DT_RECIPIENT,
                                sizeof(PELORIX_RECIPIENT),
                                kRecipient,
                                APIL_RV_INVALID_ARGUMENT,
                                APIL_RV_INVALID_ARGUMENT,
                                nullptr,
                                true};
// Answers with APIL_RV_SOURCE_SHORT where the other choices use APIL_RV_INVALID_ARGUMENT, so
// callers see a different code for this type; keep that when copying an entry.
constexpr Choice kCalendarEntryType{PELORIX_DT_CALENDAR_ENTRY,
                                    sizeof(PELORIX_CALENDAR_ENTRY),
                                    kCalendarEntry,
                                    APIL_RV_SOURCE_SHORT,
                                    APIL_RV_SOURCE_SHORT,
                                    nullptr,
                                    false};
// The only choice with a fallback, and the only one whose two result codes differ. The fallback
// lets enumerated states be handled without one table line for each of them.
constexpr Choice kPropStatesType{PELORIX_DT_PROP_STATES,
                                 sizeof(PELORIX_PROP_STATES),
                                 kPropStatesChoices,
                                 APIL_RV_MALFORMED,
                                 APIL_RV_INVALID_ARGUMENT,
                                 &kPropStatesOther,
                                 false};
constexpr Choice kScaleType{PELORIX_DT_SCALE,
                            sizeof(PELORIX_SCALE),
                            kScale,
                            APIL_RV_INVALID_ARGUMENT,
                            APIL_RV_INVALID_ARGUMENT,
                            nullptr,
                            false};
constexpr Choice kClientCovType{PELORIX_DT_CLIENT_COV,
                                sizeof(PELORIX_CLIENT_COV),
                                kClientCov,
                                APIL_RV_INVALID_ARGUMENT,
                                APIL_RV_INVALID_ARGUMENT,
                                nullptr,
                                false};

} // namespace

// The first argument must match a name given to APIL_CODEC_OPS in codec_types.h. A new type
// therefore needs a field or alternative list, a description with its code and size, a row here
// and a declaration there.
APIL_SEQUENCE_ROW(date_time, kDateTimeType)
APIL_SEQUENCE_ROW(obj_prop_reference, kObjPropReferenceType)
APIL_SEQUENCE_ROW(date_range, kDateRangeType)
APIL_SEQUENCE_ROW(setpoint_ref, kSetpointRefType)
APIL_SEQUENCE_ROW(destination, kDestinationType)
APIL_SEQUENCE_ROW(address_binding, kAddressBindingType)
APIL_SEQUENCE_ROW(dev_obj_prop_reference, kDevObjPropReferenceType)
APIL_SEQUENCE_ROW(recipient_process, kRecipientProcessType)
APIL_SEQUENCE_ROW(cov_subscription, kCovSubscriptionType)
APIL_SEQUENCE_ROW(dev_obj_reference, kDevObjReferenceType)
APIL_SEQUENCE_ROW(accumulator_record, kAccumulatorRecordType)
APIL_SEQUENCE_ROW(prescale, kPrescaleType)
APIL_SEQUENCE_ROW(prop_reference, kPropReferenceType)
APIL_CHOICE_ROW(time_stamp, kTimeStampType)
APIL_CHOICE_ROW(recipient, kRecipientType)
APIL_CHOICE_ROW(calendar_entry, kCalendarEntryType)
APIL_CHOICE_ROW(prop_states, kPropStatesType)
APIL_CHOICE_ROW(scale, kScaleType)
APIL_CHOICE_ROW(client_cov, kClientCovType)

} // namespace apil
