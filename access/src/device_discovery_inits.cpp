// Initialisers of the I-Am, I-Have, Who-Is and Who-Has records.
#include "plxaccess.h"

namespace {

// Both bounds hold this value after an initialiser that takes no range, so a fresh record reads
// FilterMin = -1 and FilterMax = -1.
constexpr int32_t kNoLimit = -1;

// A template because the Who-Is and Who-Has records are separate types that share the two bound
// names. The bounds are stored as given: a low above the high is accepted and still returns TRUE.
template <typename Rec> BOOLEAN set_filter(Rec* rec, int32_t low, int32_t high) {
    if (rec == nullptr)
        return FALSE;
    rec->FilterMin = low;
    rec->FilterMax = high;
    return TRUE;
}

// A Who-Has selector by name: the pointer and its character set.
template <typename Rec> BOOLEAN by_name(Rec* rec, const void* name, DWORD charset) {
    if (rec == nullptr)
        return FALSE;
    // Name carries no element type, so NameType must be written with it: it alone tells a reader
    // how wide the characters are. Only the pointer is kept, so the text has to outlive the
    // record. A null name is stored too.
    rec->Type = PELORIX_WHO_HAS_BY_NAME;
    rec->NameType = charset;
    rec->Name = name;
    return TRUE;
}

BOOLEAN who_has_by_name(PELORIX_WHO_HAS_INFO* rec, const void* name, DWORD charset) {
    // set_filter runs first and refuses a null record, which also stops by_name from running. The
    // PARAM initialisers call by_name directly and write no bounds.
    return set_filter(rec, kNoLimit, kNoLimit) && by_name(rec, name, charset);
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitIAmInfo(PELORIX_IAM_INFO* rec, DWORD deviceNumber, DWORD maxAPDU,
                                      DWORD segmentation, DWORD vendorID) {
    if (rec == nullptr)
        return FALSE;
    rec->DeviceNumber = deviceNumber;
    rec->MaxAPDU = maxAPDU;
    rec->Segmentation = segmentation;
    rec->VendorID = vendorID;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitIHaveInfo(PELORIX_IHAVE_INFO* rec, DWORD deviceNumber,
                                        const PELORIX_OBJECT_ID* object, const char* name) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->DeviceNumber = deviceNumber;
    rec->ObjectID = *object;
    rec->ObjectNameType = PELORIX_CHARSET_ANSI;
    // The object identifier above is copied, but the name stays the caller's memory and must live
    // as long as the record. A null name is not refused.
    rec->ObjectName = name;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitWhoIsInfo(PELORIX_WHO_IS_INFO* rec) {
    return set_filter(rec, kNoLimit, kNoLimit);
}

PLX_EXPORT BOOLEAN PelorixSetWhoIsInfoFilter(PELORIX_WHO_IS_INFO* rec, int32_t low, int32_t high) {
    return set_filter(rec, low, high);
}

// Touches the bounds alone and keeps the selector, so call it after an initialiser: setting 100 to
// 200 and then initialising by name or identifier puts both bounds back to -1.
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoFilter(PELORIX_WHO_HAS_INFO* rec, int32_t low,
                                              int32_t high) {
    return set_filter(rec, low, high);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoID(PELORIX_WHO_HAS_INFO* rec,
                                           const PELORIX_OBJECT_ID* object) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    // The result can be ignored because rec was checked above.
    set_filter(rec, kNoLimit, kNoLimit);
    rec->Type = PELORIX_WHO_HAS_BY_ID;
    rec->ID = *object;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNamePtr(PELORIX_WHO_HAS_INFO* rec, const char* name) {
    return who_has_by_name(rec, name, PELORIX_CHARSET_ANSI);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameDBCSPtr(PELORIX_WHO_HAS_INFO* rec,
                                                    const PELORIX_DBCS_STRING* name) {
    return who_has_by_name(rec, name, PELORIX_CHARSET_DBCS);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameUCS2Ptr(PELORIX_WHO_HAS_INFO* rec,
                                                    const char16_t* name) {
    return who_has_by_name(rec, name, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameUCS4Ptr(PELORIX_WHO_HAS_INFO* rec,
                                                    const char32_t* name) {
    return who_has_by_name(rec, name, PELORIX_CHARSET_UCS4);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasParamName(PELORIX_WHO_HAS_PARAM* rec, const char* name) {
    return by_name(rec, name, PELORIX_CHARSET_ANSI);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameDBCS(PELORIX_WHO_HAS_PARAM* rec,
                                                  const PELORIX_DBCS_STRING* name) {
    return by_name(rec, name, PELORIX_CHARSET_DBCS);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameUCS2(PELORIX_WHO_HAS_PARAM* rec,
                                                  const char16_t* name) {
    return by_name(rec, name, PELORIX_CHARSET_UCS2);
}

PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameUCS4(PELORIX_WHO_HAS_PARAM* rec,
                                                  const char32_t* name) {
    return by_name(rec, name, PELORIX_CHARSET_UCS4);
}

} // extern "C"
