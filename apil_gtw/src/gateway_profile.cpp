// What the gateway library's copy of the core is told about its library: it
// serves requests with the handlers of local devices, each request by the
// virtual device it is addressed to, and keeps communication control per
// device in the service.
#include "server_handlers.h"

constinit const ApilLibraryProfile ApilLibrary =
    ApilLocalDeviceProfile("Gtw\\", TlSetDCCValueGtw, true);
