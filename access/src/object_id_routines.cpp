// Object identifiers: the instance number has 22 bits on the wire.
#include "plxaccess.h"

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitObjectID(PELORIX_OBJECT_ID* rec, DWORD type, DWORD instance) {
    if (rec == nullptr || instance > PELORIX_MAX_INSTANCE)
        return FALSE;
    rec->Type = type;
    rec->InstNum = instance;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixSetObjectIDInstNum(PELORIX_OBJECT_ID* rec, DWORD instance) {
    if (rec == nullptr || instance > PELORIX_MAX_INSTANCE)
        return FALSE;
    rec->InstNum = instance;
    return TRUE;
}

} // extern "C"
