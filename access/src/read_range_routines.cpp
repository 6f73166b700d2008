// ReadRange ranges, in the hook form (with the object, property and index in
// front) and the client form: one range type and the fields it uses.
#include "plxaccess.h"

namespace {

using Info = PELORIX_READ_RANGE_INFO;
using Spec = PELORIX_READ_RANGE_SPEC;

// Works for both record forms because it touches nothing but RangeType and Range, which they have
// in common. The other set_ templates rely on the same thing.
template <typename Rec> BOOLEAN set_position(Rec* rec, DWORD refIndex, int32_t count) {
    if (rec == nullptr)
        return FALSE;
    rec->RangeType = PELORIX_RANGE_BY_POSITION;
    rec->Range.ByPosition.RefIndex = refIndex;
    rec->Range.ByPosition.Count = count;
    return TRUE;
}

// By time, in either of its two forms.
template <typename Rec>
BOOLEAN set_time(Rec* rec, DWORD rangeType, const PELORIX_DATE_TIME* refTime, int32_t count) {
    // rangeType is stored unchecked, so callers must pass one of the two by-time constants. Both
    // keep their data in ByTime, which is where range_count looks for them.
    if (rec == nullptr || refTime == nullptr)
        return FALSE;
    rec->RangeType = rangeType;
    // The time is copied, so the caller's structure need not outlive the call.
    rec->Range.ByTime.RefTime = *refTime;
    rec->Range.ByTime.Count = count;
    return TRUE;
}

template <typename Rec>
BOOLEAN set_time_range(Rec* rec, const PELORIX_DATE_TIME* start, const PELORIX_DATE_TIME* end) {
    // Both ends are required, and they are stored in the order given without being compared. This
    // form has no count.
    if (rec == nullptr || start == nullptr || end == nullptr)
        return FALSE;
    rec->RangeType = PELORIX_RANGE_TIME_RANGE;
    rec->Range.TimeRange.StartTime = *start;
    rec->Range.TimeRange.EndTime = *end;
    return TRUE;
}

template <typename Rec> BOOLEAN set_sequence(Rec* rec, DWORD refSeqNum, int32_t count) {
    if (rec == nullptr)
        return FALSE;
    rec->RangeType = PELORIX_RANGE_BY_SEQ_NUM;
    rec->Range.BySeqNum.RefSeqNum = refSeqNum;
    rec->Range.BySeqNum.Count = count;
    return TRUE;
}

// The count of the range type in force; a time range and an unknown type
// have none.
template <typename Rec> int32_t range_count(const Rec* rec, int32_t none) {
    if (rec == nullptr)
        return none;
    // The type decides which member of Range is read. A by-time record set with count -10 gives
    // -10, while a time range set on the same record gives the none value, whatever count was
    // there before.
    switch (rec->RangeType) {
    case PELORIX_RANGE_BY_POSITION:
        return rec->Range.ByPosition.Count;
    case PELORIX_RANGE_BY_TIME:
    case PELORIX_RANGE_BY_TIME2:
        return rec->Range.ByTime.Count;
    case PELORIX_RANGE_BY_SEQ_NUM:
        return rec->Range.BySeqNum.Count;
    default:
        return none;
    }
}

// The plain by-position form keeps a 16-bit reference index.
template <typename Rec> WORD short_ref_index(const Rec* rec) {
    // Keeps the low 16 bits, so a stored index of 0x12345 reads as 0x2345. The range type is not
    // consulted, so the result has meaning only for a by-position range. 0xFFFF is the answer for
    // a null record, but a stored index can also read as that.
    return rec != nullptr ? static_cast<WORD>(rec->Range.ByPosition.RefIndex) : 0xFFFF;
}

// Fills the request part that only the hook form has. It leaves RangeType alone, so each
// initialiser must set a range afterwards or the record would keep a stale one.
BOOLEAN set_request(Info* rec, const PELORIX_OBJECT_ID* object, DWORD property) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->PropID = property;
    rec->Index = -1;
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitRRInfoWithoutRange(Info* rec, const PELORIX_OBJECT_ID* object,
                                                 DWORD property) {
    if (!set_request(rec, object, property))
        return FALSE;
    // Range itself is not cleared. The type alone says that its contents do not count, and
    // PelorixGetRRInfoCount then returns 0.
    rec->RangeType = PELORIX_RANGE_NONE;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitRRInfoByPosV4_1(Info* rec, const PELORIX_OBJECT_ID* object,
                                              DWORD property, DWORD refIndex, int32_t count) {
    // The request part runs first and rejects a null record or object. After that set_position
    // cannot fail, so a FALSE result means nothing was written.
    return set_request(rec, object, property) && set_position(rec, refIndex, count);
}

// Takes a 16-bit index, which widens without a sign: 0xFFFF is stored as 65535. The record is the
// same as the V4_1 form makes for that value.
PLX_EXPORT BOOLEAN PelorixInitRRInfoByPos(Info* rec, const PELORIX_OBJECT_ID* object,
                                          DWORD property, WORD refIndex, int32_t count) {
    return set_request(rec, object, property) && set_position(rec, refIndex, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRInfoByTime(Info* rec, const PELORIX_OBJECT_ID* object,
                                           DWORD property, const PELORIX_DATE_TIME* refTime,
                                           int32_t count) {
    // set_time tests refTime as well, but only after set_request has written. Testing it here
    // first keeps a null time from leaving a record with a new object and its old range.
    return refTime != nullptr && set_request(rec, object, property) &&
           set_time(rec, PELORIX_RANGE_BY_TIME, refTime, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRInfoByTimeRange(Info* rec, const PELORIX_OBJECT_ID* object,
                                                DWORD property, const PELORIX_DATE_TIME* start,
                                                const PELORIX_DATE_TIME* end) {
    // Both ends are tested ahead of set_request for the same reason: a missing end must not leave
    // the record half changed.
    return start != nullptr && end != nullptr && set_request(rec, object, property) &&
           set_time_range(rec, start, end);
}

PLX_EXPORT BOOLEAN PelorixInitRRInfoBySeqenceNum(Info* rec, const PELORIX_OBJECT_ID* object,
                                                 DWORD property, DWORD refSeqNum, int32_t count) {
    return set_request(rec, object, property) && set_sequence(rec, refSeqNum, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRInfoByTime2(Info* rec, const PELORIX_OBJECT_ID* object,
                                            DWORD property, const PELORIX_DATE_TIME* refTime,
                                            int32_t count) {
    // Differs from the other by-time form in the stored range type alone; the time and count go to
    // the same fields.
    return refTime != nullptr && set_request(rec, object, property) &&
           set_time(rec, PELORIX_RANGE_BY_TIME2, refTime, count);
}

// Changes the range of a record that already has its request part. Object, property and index stay
// as they are, as with the other range setters here.
PLX_EXPORT BOOLEAN PelorixSetRRInfoPosRangeV4_1(Info* rec, DWORD refIndex, int32_t count) {
    return set_position(rec, refIndex, count);
}

PLX_EXPORT BOOLEAN PelorixSetRRInfoPosRange(Info* rec, WORD refIndex, int32_t count) {
    return set_position(rec, refIndex, count);
}

// Sets one reference time with a count. The setter with the doubled word in its name takes a start
// and an end instead.
PLX_EXPORT BOOLEAN PelorixSetRRInfoTimeRange(Info* rec, const PELORIX_DATE_TIME* refTime,
                                             int32_t count) {
    return set_time(rec, PELORIX_RANGE_BY_TIME, refTime, count);
}

PLX_EXPORT BOOLEAN PelorixSetRRInfoTimeRangeRange(Info* rec, const PELORIX_DATE_TIME* start,
                                                  const PELORIX_DATE_TIME* end) {
    return set_time_range(rec, start, end);
}

PLX_EXPORT BOOLEAN PelorixSetRRInfoSequenceNumRange(Info* rec, DWORD refSeqNum, int32_t count) {
    return set_sequence(rec, refSeqNum, count);
}

PLX_EXPORT BOOLEAN PelorixSetRRInfoTime2Range(Info* rec, const PELORIX_DATE_TIME* refTime,
                                              int32_t count) {
    return set_time(rec, PELORIX_RANGE_BY_TIME2, refTime, count);
}

// Returns 0 when the record is null or its range has no count. A stored count of 0 looks the same,
// so check RangeType where the difference matters.
PLX_EXPORT int32_t PelorixGetRRInfoCount(const Info* rec) {
    return range_count(rec, 0);
}

PLX_EXPORT WORD PelorixGetRRInfoRefIndex(const Info* rec) {
    return short_ref_index(rec);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecWithoutRange(Spec* rec) {
    if (rec == nullptr)
        return FALSE;
    rec->RangeType = PELORIX_RANGE_NONE;
    return TRUE;
}

// The client form has no request part, so the shared setter does the whole job. This holds for the
// other initialisers of this form that carry a range.
PLX_EXPORT BOOLEAN PelorixInitRRSpecByPosV4_1(Spec* rec, DWORD refIndex, int32_t count) {
    return set_position(rec, refIndex, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecByPos(Spec* rec, WORD refIndex, int32_t count) {
    return set_position(rec, refIndex, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecByTime(Spec* rec, const PELORIX_DATE_TIME* refTime,
                                           int32_t count) {
    return set_time(rec, PELORIX_RANGE_BY_TIME, refTime, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecByTimeRange(Spec* rec, const PELORIX_DATE_TIME* start,
                                                const PELORIX_DATE_TIME* end) {
    return set_time_range(rec, start, end);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecBySeqNum(Spec* rec, DWORD refSeqNum, int32_t count) {
    return set_sequence(rec, refSeqNum, count);
}

PLX_EXPORT BOOLEAN PelorixInitRRSpecByTime2(Spec* rec, const PELORIX_DATE_TIME* refTime,
                                            int32_t count) {
    return set_time(rec, PELORIX_RANGE_BY_TIME2, refTime, count);
}

// Falls back to -1 where the hook form falls back to 0, so the two getters cannot be swapped
// without changing what callers see. A stored count of -1 reads the same as no count.
PLX_EXPORT int32_t PelorixGetRRSpecCount(const Spec* rec) {
    return range_count(rec, -1);
}

PLX_EXPORT WORD PelorixGetRRSpecRefIndex(const Spec* rec) {
    return short_ref_index(rec);
}

} // extern "C"
