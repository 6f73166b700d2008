// Initialisers of the basic records that fill several fields at once.
#include "plxaccess.h"

namespace {

// Marks an octet of a date or time as unspecified; the year needs its own constant because it is a
// WORD.
constexpr BYTE kUnspecifiedOctet = 0xFF;
constexpr WORD kUnspecifiedYear = 0xFFFF;

// Shared by the initialiser and the setter below. It sets FailureType as well as the class and
// code, so the setter turns a record of another failure type into an error.
BOOLEAN set_error_spec(PELORIX_ERROR* rec, DWORD errorClass, DWORD errorCode) {
    if (rec == nullptr)
        return FALSE;
    rec->FailureType = PELORIX_FAILURE_ERROR;
    rec->ErrorClass = errorClass;
    rec->ErrorCode = errorCode;
    return TRUE;
}

} // namespace

extern "C" {

// Stores the octets without a range check, which is what lets PelorixInitDateTime pass 0xFF for
// each part.
PLX_EXPORT BOOLEAN PelorixInitTime(PELORIX_TIME* rec, BYTE hour, BYTE minute, BYTE second,
                                   BYTE hundredths) {
    if (rec == nullptr)
        return FALSE;
    rec->Hour = hour;
    rec->Minute = minute;
    rec->Second = second;
    rec->Hundredths = hundredths;
    return TRUE;
}

// The day of the week is left unspecified: it follows from the date.
PLX_EXPORT BOOLEAN PelorixInitDate(PELORIX_DATE* rec, WORD year, PELORIX_MONTH month, BYTE day) {
    if (rec == nullptr)
        return FALSE;
    rec->Year = year;
    rec->Month = month;
    rec->DayOfMonth = day;
    // Unspecified is 0 here, not 0xFF as for the day of the month.
    rec->DayOfWeek = 0;
    return TRUE;
}

// Makes every part unspecified: year 0xFFFF, month 0, day 0xFF, and all four time octets 0xFF. The
// setters below can then fill either half.
PLX_EXPORT BOOLEAN PelorixInitDateTime(PELORIX_DATE_TIME* rec) {
    if (rec == nullptr)
        return FALSE;
    PelorixInitDate(&rec->Date, kUnspecifiedYear, 0, kUnspecifiedOctet);
    return PelorixInitTime(&rec->Time, kUnspecifiedOctet, kUnspecifiedOctet, kUnspecifiedOctet,
                           kUnspecifiedOctet);
}

// Changes the date half only. The NULL test must come first, since the address of a member is
// formed from the record.
PLX_EXPORT BOOLEAN PelorixSetDateTimeDate(PELORIX_DATE_TIME* rec, WORD year, PELORIX_MONTH month,
                                          BYTE day) {
    return rec != nullptr && PelorixInitDate(&rec->Date, year, month, day);
}

// Counterpart for the time half; the date stays as it was.
PLX_EXPORT BOOLEAN PelorixSetDateTimeTime(PELORIX_DATE_TIME* rec, BYTE hour, BYTE minute,
                                          BYTE second, BYTE hundredths) {
    return rec != nullptr && PelorixInitTime(&rec->Time, hour, minute, second, hundredths);
}

PLX_EXPORT BOOLEAN PelorixInitPriArray(PELORIX_PRI_ARRAY* rec) {
    if (rec == nullptr)
        return FALSE;
    // The slot is taken by reference, so each call initialises the array's own item and not a
    // copy.
    for (PELORIX_PRI_ARRAY_ITEM& slot : rec->Slots)
        PelorixInitPriArrayItem(&slot);
    return TRUE;
}

// A NULL record gives FALSE, so FALSE alone does not prove that the slot holds a value.
PLX_EXPORT BOOLEAN PelorixIsPriArrayItemNull(const PELORIX_PRI_ARRAY_ITEM* rec) {
    return rec != nullptr && rec->Tag == PELORIX_DT_NULL;
}

// The record borrows the buffer and neither copies nor clears it. Size and count are stored as
// given, and a NULL buffer is accepted.
PLX_EXPORT BOOLEAN PelorixInitOctetString(PELORIX_OCTET_STRING* rec, BYTE* buffer, DWORD size,
                                          DWORD count) {
    if (rec == nullptr)
        return FALSE;
    rec->Buffer = buffer;
    rec->BufferSize = size;
    rec->Count = count;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitErrorType(PELORIX_ERROR_TYPE* rec, DWORD errorClass,
                                        DWORD errorCode) {
    if (rec == nullptr)
        return FALSE;
    rec->Class = errorClass;
    rec->Code = errorCode;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitErrorError(PELORIX_ERROR* rec, DWORD errorClass, DWORD errorCode) {
    return set_error_spec(rec, errorClass, errorCode);
}

PLX_EXPORT BOOLEAN PelorixSetErrorErrorSpec(PELORIX_ERROR* rec, DWORD errorClass, DWORD errorCode) {
    return set_error_spec(rec, errorClass, errorCode);
}

// Keeps the text by pointer, so it must outlive the record's use. The code page is stored beside
// it without being checked.
PLX_EXPORT BOOLEAN PelorixInitDBCSString(PELORIX_DBCS_STRING* rec, WORD codePage,
                                         const char* string) {
    if (rec == nullptr)
        return FALSE;
    rec->CodePage = codePage;
    rec->String = string;
    return TRUE;
}

} // extern "C"
