// What the core's tests and fuzz targets tell their copy of the core about its
// library: one that holds local devices, as the server library does, under
// the server's key of the configuration store.
#include "core_state.h"
#include "server_handlers.h"
#include "settings.h"

const ApilLibraryProfile ApilLibrary = {"Srv\\",
                                        ApilSetServicesSupported,
                                        false,
                                        kApilLocalDeviceConfHandlers,
                                        kApilLocalDeviceUnconfHandlers,
                                        ApilSetLibraryDcc,
                                        false};
