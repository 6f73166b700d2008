// What the client library's copy of the core is told about its library: it
// compares device addresses whole, network included.
#include "core_state.h"
#include "settings.h"

const ApilLibraryProfile ApilLibrary = {
    "Cli\\", ApilSetServicesSupported, true, nullptr, nullptr, nullptr, false};
