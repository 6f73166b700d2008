// Exports that only forward: floating-point classes and special values, and
// the debug and overload flags of the utilities.
#include "osa.h"
#include "plxapicore.h"
#include "plxtools.h"

extern "C" {

PLX_EXPORT DWORD PelorixFPClass(double value) {
    int32_t c = OSAFPClassify(value);
    return c >= 0 && c <= 2 ? static_cast<DWORD>(c) : 3;
}

PLX_EXPORT BOOLEAN PelorixGenerateSpecFPValue(DWORD kind, double* value) {
    if (kind > 2)
        return FALSE;
    return OSAGenerateSpecFPValue(kind, value);
}

PLX_EXPORT DWORD PelorixGetDebugStatus(void) {
    return UtilGetDebugStatus();
}

PLX_EXPORT DWORD _getOverloadAbort(void) {
    return static_cast<DWORD>(UtilGetOverloadAbort());
}

PLX_EXPORT DWORD _setOverloadAbort(DWORD value) {
    return static_cast<DWORD>(UtilSetOverloadAbort(value));
}

PLX_EXPORT DWORD _getAbortTriggered(void) {
    return static_cast<DWORD>(UtilGetAbortTriggered());
}

PLX_EXPORT DWORD _setAbortTriggered(DWORD value) {
    return static_cast<DWORD>(UtilSetAbortTriggered(value));
}

PLX_EXPORT DWORD PelorixProcess(void) {
    return 0;
}

} // extern "C"
