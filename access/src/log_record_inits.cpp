// Initialisers of trend-log records: a time stamp and one datum, without
// status flags.
#include "plxaccess.h"

namespace {

// Shared path of the initialisers below. Everything is checked before the first write, so a null
// record, stamp or datum leaves the record unchanged. The setter runs last and its result is
// returned; if it fails, the new stamp and the cleared flag mark remain. The lambdas capture by
// reference, which holds because setDatum is called before init_log returns and is not kept.
template <typename SetDatum>
BOOLEAN init_log(PELORIX_LOG_RECORD* rec, const PELORIX_DATE_TIME* stamp, bool datumGiven,
                 SetDatum setDatum) {
    if (rec == nullptr || stamp == nullptr || !datumGiven)
        return FALSE;
    rec->TimeStamp = *stamp;
    rec->StatusFlagsPresent = 0;
    return setDatum(rec);
}

} // namespace

extern "C" {

// The status arrives by pointer, so its null test is handed over as datumGiven and stops the call
// before the stamp is written.
PLX_EXPORT BOOLEAN PelorixInitLogRecordLogStatus(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp,
                                                 const PELORIX_BIT_STRING* status) {
    return init_log(rec, stamp, status != nullptr,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordLogStatus(r, status); });
}

// A value passed directly is always given, hence the constant true; FALSE is a datum like any
// other.
PLX_EXPORT BOOLEAN PelorixInitLogRecordBoolValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, BOOLEAN value) {
    return init_log(rec, stamp, true,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordBoolValue(r, value); });
}

PLX_EXPORT BOOLEAN PelorixInitLogRecordRealValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, double value) {
    return init_log(rec, stamp, true,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordRealValue(r, value); });
}

// Takes the same DWORD as the unsigned form; only the setter called tells the two kinds of datum
// apart.
PLX_EXPORT BOOLEAN PelorixInitLogRecordEnumValue(PELORIX_LOG_RECORD* rec,
                                                 const PELORIX_DATE_TIME* stamp, DWORD value) {
    return init_log(rec, stamp, true,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordEnumValue(r, value); });
}

PLX_EXPORT BOOLEAN PelorixInitLogRecordUnsignedValue(PELORIX_LOG_RECORD* rec,
                                                     const PELORIX_DATE_TIME* stamp, DWORD value) {
    return init_log(rec, stamp, true, [&](PELORIX_LOG_RECORD* r) {
        return PelorixSetLogRecordUnsignedValue(r, value);
    });
}

// The value stays an int32_t all the way to the setter, so -5 arrives there as -5.
PLX_EXPORT BOOLEAN PelorixInitLogRecordSignedValue(PELORIX_LOG_RECORD* rec,
                                                   const PELORIX_DATE_TIME* stamp, int32_t value) {
    return init_log(rec, stamp, true, [&](PELORIX_LOG_RECORD* r) {
        return PelorixSetLogRecordSignedValue(r, value);
    });
}

// A null bit string is refused up front, with the record still unchanged.
PLX_EXPORT BOOLEAN PelorixInitLogRecordBitStrValue(PELORIX_LOG_RECORD* rec,
                                                   const PELORIX_DATE_TIME* stamp,
                                                   const PELORIX_BIT_STRING* value) {
    return init_log(rec, stamp, value != nullptr, [&](PELORIX_LOG_RECORD* r) {
        return PelorixSetLogRecordBitStrValue(r, value);
    });
}

// The error is a datum of the record, not a failure of this call, which returns TRUE once the
// setter has accepted it.
PLX_EXPORT BOOLEAN PelorixInitLogRecordError(PELORIX_LOG_RECORD* rec,
                                             const PELORIX_DATE_TIME* stamp,
                                             const PELORIX_ERROR_TYPE* error) {
    return init_log(rec, stamp, error != nullptr,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordError(r, error); });
}

// Has the same signature as the real-value form, so a mix-up between the two compiles without
// complaint.
PLX_EXPORT BOOLEAN PelorixInitLogRecordTimeChange(PELORIX_LOG_RECORD* rec,
                                                  const PELORIX_DATE_TIME* stamp, double change) {
    return init_log(rec, stamp, true, [&](PELORIX_LOG_RECORD* r) {
        return PelorixSetLogRecordTimeChange(r, change);
    });
}

// The value descriptor is cloned: the log record shares its buffer.
PLX_EXPORT BOOLEAN PelorixInitLogRecordAnyValue(PELORIX_LOG_RECORD* rec,
                                                const PELORIX_DATE_TIME* stamp,
                                                const PELORIX_PROPERTY_CONTENTS* value) {
    // Because the buffer is shared, it has to stay valid for as long as the record's value is
    // read.
    return init_log(rec, stamp, value != nullptr,
                    [&](PELORIX_LOG_RECORD* r) { return PelorixSetLogRecordAnyValue(r, value); });
}

} // extern "C"
