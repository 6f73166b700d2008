// What the server library's copy of the core is told about its library.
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
