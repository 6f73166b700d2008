// The fields of event parameters whose place depends on the algorithm: the
// time delay, the bitmask, the list count and the deadband. A tag without
// the field is refused; every other field lies at a fixed offset.
#include <cstdint>
#include <cstring>

#include "field_offset.h"
#include "plxaccess.h"

namespace {

// A range test on the tag's number, not a list of algorithms: every value from 0 up to
// PELORIX_EVENT_OUT_OF_RANGE passes. A tag added above that limit has no time delay until the
// newer form's time_delay_at names it.
bool older_form_tag(DWORD tag) {
    return tag <= PELORIX_EVENT_OUT_OF_RANGE;
}

size_t time_delay_at(const PELORIX_EVENT_PARAMETER& rec) {
    return older_form_tag(rec.Tag) ? offsetof(PELORIX_EVENT_PARAMETER, TimeDelay) : kNoField;
}

// Every variant of the newer form that has a time delay keeps it first.
size_t time_delay_at(const PELORIX_EVENT_PARAMETER2& rec) {
    // One offset is returned for every tag that has a delay, so the build stops if these two
    // variants ever place theirs differently.
    static_assert(offsetof(PELORIX_EVENT_PARAMETER2, COLifeSafety.TimeDelay) ==
                  offsetof(PELORIX_EVENT_PARAMETER2, UnsignedRange.TimeDelay));
    const bool has = older_form_tag(rec.Tag) || rec.Tag == PELORIX_EVENT_CHANGE_OF_LIFE_SAFETY ||
                     rec.Tag == PELORIX_EVENT_UNSIGNED_RANGE;
    return has ? offsetof(PELORIX_EVENT_PARAMETER2, COBitString.TimeDelay) : kNoField;
}

size_t bit_mask_at(const PELORIX_EVENT_PARAMETER& rec) {
    if (rec.Tag == PELORIX_EVENT_CHANGE_OF_BITSTRING)
        return offsetof(PELORIX_EVENT_PARAMETER, COBitString.BitMask);
    // COVTag may be read only once Tag has shown that the COV variant is in place, since the
    // variants overlap and the same octets would otherwise belong to another one. A change of
    // value by increment has no bitmask and falls through to kNoField.
    if (rec.Tag == PELORIX_EVENT_CHANGE_OF_VALUE && rec.COV.COVTag == PELORIX_COV_BITMASK)
        return offsetof(PELORIX_EVENT_PARAMETER, COV.BitMask);
    return kNoField;
}

size_t bit_mask_at(const PELORIX_EVENT_PARAMETER2& rec) {
    if (rec.Tag == PELORIX_EVENT_CHANGE_OF_BITSTRING)
        return offsetof(PELORIX_EVENT_PARAMETER2, COBitString.Params.BitMask);
    // The same two-step test as in the older form, but the shared parameters sit one level deeper,
    // in Params, so the offsets differ.
    if (rec.Tag == PELORIX_EVENT_CHANGE_OF_VALUE && rec.COV.Params.COVTag == PELORIX_COV_BITMASK)
        return offsetof(PELORIX_EVENT_PARAMETER2, COV.Params.BitMask);
    return kNoField;
}

// Two algorithms have a deadband, each at its own offset, so the tag has to choose; any other tag
// gives kNoField.
size_t deadband_at(const PELORIX_EVENT_PARAMETER& rec) {
    if (rec.Tag == PELORIX_EVENT_FLOATING_LIMIT)
        return offsetof(PELORIX_EVENT_PARAMETER, FloatingLimit.Deadband);
    if (rec.Tag == PELORIX_EVENT_OUT_OF_RANGE)
        return offsetof(PELORIX_EVENT_PARAMETER, OutOfRange.Deadband);
    return kNoField;
}

size_t deadband_at(const PELORIX_EVENT_PARAMETER2& rec) {
    if (rec.Tag == PELORIX_EVENT_FLOATING_LIMIT)
        return offsetof(PELORIX_EVENT_PARAMETER2, FloatingLimit.Deadband);
    if (rec.Tag == PELORIX_EVENT_OUT_OF_RANGE)
        return offsetof(PELORIX_EVENT_PARAMETER2, OutOfRange.Params.Deadband);
    return kNoField;
}

// These overloads hide whether the parameters lie directly in the record or in Params, so that
// list_count can be written once for both forms.
const PELORIX_EP_CO_BITSTRING& co_bitstring(const PELORIX_EVENT_PARAMETER& rec) {
    return rec.COBitString;
}
const PELORIX_EP_CO_BITSTRING& co_bitstring(const PELORIX_EVENT_PARAMETER2& rec) {
    return rec.COBitString.Params;
}
const PELORIX_EP_CO_STATE& co_state(const PELORIX_EVENT_PARAMETER& rec) {
    return rec.COState;
}
const PELORIX_EP_CO_STATE& co_state(const PELORIX_EVENT_PARAMETER2& rec) {
    return rec.COState.Params;
}

// The type of rec picks the matching overload of the offset function. T must be exactly the
// field's type, because sizeof(T) octets are written at the offset: a float passed for a deadband
// would fill only part of the double. The tag is read and never set here, so the record must be
// initialised first.
template <typename T, typename Rec> BOOLEAN store(Rec* rec, size_t (*at)(const Rec&), T value) {
    if (rec == nullptr)
        return FALSE;
    const size_t offset = at(*rec);
    // Must come before the addition: kNoField is SIZE_MAX, and adding it to the record's address
    // would point outside the record.
    if (offset == kNoField)
        return FALSE;
    std::memcpy(reinterpret_cast<BYTE*>(rec) + offset, &value, sizeof(T));
    return TRUE;
}

// Takes two fallback values so that a caller can tell a null record from a variant without the
// field, where the field's type leaves room for that.
template <typename T, typename Rec>
T load(const Rec* rec, size_t (*at)(const Rec&), T nullValue, T absentValue) {
    if (rec == nullptr)
        return nullValue;
    const size_t offset = at(*rec);
    if (offset == kNoField)
        return absentValue;
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(rec) + offset, sizeof(T));
    return value;
}

template <typename Rec> BOOLEAN copy_bit_mask(Rec* rec, const PELORIX_BIT_STRING* mask) {
    // The null test has to stand first, since the mask is dereferenced to pass it by value.
    return mask != nullptr && store(rec, bit_mask_at, *mask);
}

// The result points into the record itself, so writes through it change the record. It stops being
// meaningful once the record is initialised with another tag.
template <typename Rec> PELORIX_BIT_STRING* bit_mask_ptr(Rec* rec) {
    if (rec == nullptr || bit_mask_at(*rec) == kNoField)
        return nullptr;
    return reinterpret_cast<PELORIX_BIT_STRING*>(reinterpret_cast<BYTE*>(rec) + bit_mask_at(*rec));
}

// Zero stands for a null record as well as for a variant without one of these two lists; the alarm
// lists of the life safety variant, for example, are not counted here.
template <typename Rec> WORD list_count(const Rec* rec) {
    if (rec == nullptr)
        return 0;
    if (rec->Tag == PELORIX_EVENT_CHANGE_OF_BITSTRING)
        return co_bitstring(*rec).Count;
    if (rec->Tag == PELORIX_EVENT_CHANGE_OF_STATE)
        return co_state(*rec).Count;
    return 0;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixSetEPTimeDelay(PELORIX_EVENT_PARAMETER* rec, DWORD timeDelay) {
    return store(rec, time_delay_at, timeDelay);
}

PLX_EXPORT DWORD PelorixGetEPTimeDelay(const PELORIX_EVENT_PARAMETER* rec) {
    // A null record gives 0, the same as a stored delay of 0, while a tag without a delay gives
    // 0xFFFFFFFF.
    return load<DWORD>(rec, time_delay_at, 0, 0xFFFFFFFFu);
}

PLX_EXPORT BOOLEAN PelorixSetEP2TimeDelay(PELORIX_EVENT_PARAMETER2* rec, DWORD timeDelay) {
    return store(rec, time_delay_at, timeDelay);
}

PLX_EXPORT DWORD PelorixGetEP2TimeDelay(const PELORIX_EVENT_PARAMETER2* rec) {
    return load<DWORD>(rec, time_delay_at, 0, 0xFFFFFFFFu);
}

PLX_EXPORT BOOLEAN PelorixCopyEPBitMask(PELORIX_EVENT_PARAMETER* rec,
                                        const PELORIX_BIT_STRING* bitMask) {
    return copy_bit_mask(rec, bitMask);
}

PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEPBitMaskPtr(PELORIX_EVENT_PARAMETER* rec) {
    return bit_mask_ptr(rec);
}

PLX_EXPORT BOOLEAN PelorixCopyEP2BitMask(PELORIX_EVENT_PARAMETER2* rec,
                                         const PELORIX_BIT_STRING* bitMask) {
    return copy_bit_mask(rec, bitMask);
}

PLX_EXPORT PELORIX_BIT_STRING* PelorixGetEP2BitMaskPtr(PELORIX_EVENT_PARAMETER2* rec) {
    return bit_mask_ptr(rec);
}

PLX_EXPORT WORD PelorixGetEPCount(const PELORIX_EVENT_PARAMETER* rec) {
    return list_count(rec);
}

PLX_EXPORT WORD PelorixGetEP2Count(const PELORIX_EVENT_PARAMETER2* rec) {
    return list_count(rec);
}

PLX_EXPORT BOOLEAN PelorixSetEPDeadband(PELORIX_EVENT_PARAMETER* rec, double deadband) {
    return store(rec, deadband_at, deadband);
}

PLX_EXPORT double PelorixGetEPDeadband(const PELORIX_EVENT_PARAMETER* rec) {
    // A null record, a tag without a deadband and a stored deadband of zero all read as 0.0. The
    // setter does tell them apart, by returning FALSE for the first two.
    return load(rec, deadband_at, 0.0, 0.0);
}

PLX_EXPORT BOOLEAN PelorixSetEP2Deadband(PELORIX_EVENT_PARAMETER2* rec, double deadband) {
    return store(rec, deadband_at, deadband);
}

PLX_EXPORT double PelorixGetEP2Deadband(const PELORIX_EVENT_PARAMETER2* rec) {
    return load(rec, deadband_at, 0.0, 0.0);
}

} // extern "C"
