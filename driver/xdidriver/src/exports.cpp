// The plug-in's exports, with the names the host binds. No exception leaves
// the plug-in through them.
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

} // extern "C"
