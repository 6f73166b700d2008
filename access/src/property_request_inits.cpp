// Initialisers of the ReadProperty, WriteProperty and CreateObject records,
// and the CreateObject initial values.
#include "plxaccess.h"

namespace {

// Attaches the caller's array by pointer, so the array must live as long as the record is used.
// The present mark is set even when values is null or count is 0. rec is dereferenced at once, so
// callers must settle that it is not null beforehand.
BOOLEAN set_values(PELORIX_CREATE_OBJ_INFO* rec, PELORIX_PROPERTY_VALUE* values, DWORD count) {
    rec->ValuesPresent = 1;
    rec->Values = values;
    rec->ValueCount = count;
    return TRUE;
}

} // namespace

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitReadInfo(PELORIX_READ_INFO* rec, const PELORIX_OBJECT_ID* object,
                                       DWORD property) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->PropID = property;
    // No index is passed in, so the field gets -1 rather than whatever the record's memory held.
    rec->Index = -1;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitWriteInfo(PELORIX_WRITE_INFO* rec, const PELORIX_OBJECT_ID* object,
                                        DWORD property, PELORIX_PROPERTY_CONTENTS* value) {
    if (rec == nullptr || object == nullptr)
        return FALSE;
    rec->ObjectID = *object;
    rec->PropID = property;
    rec->Index = -1;
    rec->Priority = -1;
    // Only the pointer is kept, and null is accepted. The contents must stay valid until the
    // request has been used.
    rec->Value = value;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoType(PELORIX_CREATE_OBJ_INFO* rec, DWORD objectType,
                                                PELORIX_PROPERTY_VALUE* values, DWORD count) {
    // The null test has to come first, because the specifier is reached through rec. If the
    // specifier is refused, the value fields are not written.
    if (rec == nullptr || !PelorixInitObjectSpecType(&rec->Spec, objectType))
        return FALSE;
    return set_values(rec, values, count);
}

PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoID(PELORIX_CREATE_OBJ_INFO* rec,
                                              const PELORIX_OBJECT_ID* object,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count) {
    if (rec == nullptr || !PelorixInitObjectSpecID(&rec->Spec, object))
        return FALSE;
    return set_values(rec, values, count);
}

PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoSpec(PELORIX_CREATE_OBJ_INFO* rec,
                                                const PELORIX_OBJECT_SPECIFIER* spec,
                                                PELORIX_PROPERTY_VALUE* values, DWORD count) {
    if (!PelorixCopyCreateObjInfoSpec(rec, spec))
        return FALSE;
    return set_values(rec, values, count);
}

// Replaces just the value list and leaves the specifier alone. In spite of the name, no values are
// duplicated: the record points at the caller's array.
PLX_EXPORT BOOLEAN PelorixCloneCreateObjInfoValues(PELORIX_CREATE_OBJ_INFO* rec,
                                                   PELORIX_PROPERTY_VALUE* values, DWORD count) {
    return rec != nullptr && set_values(rec, values, count);
}

PLX_EXPORT PELORIX_PROPERTY_VALUE*
PelorixGetCreateObjInfoValuePtr(const PELORIX_CREATE_OBJ_INFO* rec, DWORD index) {
    // set_values can mark a null array as present, so the mark alone is not enough and the pointer
    // is tested too. With ValueCount 2, indexes 0 and 1 give an element and 2 gives null.
    if (rec == nullptr || rec->ValuesPresent == 0 || rec->Values == nullptr ||
        index >= rec->ValueCount)
        return nullptr;
    return rec->Values + index;
}

} // extern "C"
