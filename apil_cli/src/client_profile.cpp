// What the client library's copy of the core is told about its library: it
// compares device addresses whole, network included, registers only the
// services it has handlers for, and learns images from I-Am and I-Have.
#include "core_state.h"
#include "image_refresh.h"

namespace {

// confirmedCOVNotification, confirmedEventNotification, i-Am, i-Have,
// unconfirmedCOVNotification and unconfirmedEventNotification.
void client_services(uint8_t bits[5]) {
    const uint8_t own[5] = {0x60, 0x00, 0x00, 0x3C, 0x00};
    for (int i = 0; i < 5; ++i)
        bits[i] = own[i];
}

} // namespace

const ApilLibraryProfile ApilLibrary = {
    "Cli\\", client_services, true, nullptr, kApilClientUnconfHandlers, nullptr, false};
