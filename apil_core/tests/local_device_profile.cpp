// What the core's tests and fuzz targets tell their copy of the core about its
// library: one that holds local devices, as the server library does, under
// the server's key of the configuration store.
#include "server_handlers.h"

constinit const ApilLibraryProfile ApilLibrary =
    ApilLocalDeviceProfile("Srv\\", ApilSetLibraryDcc, false);
