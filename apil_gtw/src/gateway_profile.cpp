// What the gateway library's copy of the core is told about its library: it
// serves requests with the handlers of local devices, each request by the
// virtual device it is addressed to, and keeps communication control per
// device in the service.
#include "core_state.h"
#include "server_handlers.h"
#include "settings.h"

const ApilLibraryProfile ApilLibrary = {"Gtw\\",
                                        ApilSetServicesSupported,
                                        false,
                                        kApilLocalDeviceConfHandlers,
                                        kApilLocalDeviceUnconfHandlers,
                                        TlSetDCCValueGtw,
                                        true};
