// What the server library's copy of the core is told about its library.
#include "server_handlers.h"

constinit const ApilLibraryProfile ApilLibrary =
    ApilLocalDeviceProfile("Srv\\", ApilSetLibraryDcc, false);
