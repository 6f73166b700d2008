// The plug-in's exports, with the names the host binds. No exception leaves
// the plug-in through them.
#include "browse_exports.h"
#include "brx_host.h"
#include "operations.h"

extern "C" {

BRX_EXPORT int XdiMain(XDI_CALL* call) {
    try {
        return xdi::XdiMain(call);
    } catch (...) {
        return 1;
    }
}

BRX_EXPORT int XdiBrowseEx(uint32_t, XDI_BROWSE* browse) {
    try {
        return xdi::BrowseEx(browse);
    } catch (...) {
        return 3;
    }
}

BRX_EXPORT int XdiBrowseFree(uint32_t, XDI_BROWSE* browse) {
    return xdi::BrowseFree(browse);
}

BRX_EXPORT uint16_t BrxXRefGetXdiBcnData(XDI_XREF_ENTRY** entries, uint16_t* count) {
    try {
        return xdi::XRefGet(entries, count);
    } catch (...) {
        return 0;
    }
}

BRX_EXPORT uint16_t BrxXRefReleaseXdiBcnData(XDI_XREF_ENTRY* entries) {
    return xdi::XRefRelease(entries);
}

} // extern "C"
