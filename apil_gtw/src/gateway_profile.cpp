// What the gateway library's copy of the core is told about its library.
#include "core_state.h"
#include "settings.h"

const ApilLibraryProfile ApilLibrary = {"Gtw\\", ApilSetServicesSupported, false, nullptr, nullptr};
