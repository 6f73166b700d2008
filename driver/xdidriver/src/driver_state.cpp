/*
 * Holds the single shared state object, built on first use, and a pointer to the one context that
 * counts as started.
 */
#include "driver_state.h"

namespace xdi {

namespace {
std::atomic<const XDI_DRIVER_CONTEXT*> g_started{nullptr};
} // namespace

DriverState& State() {
    static DriverState state;
    return state;
}

bool Started(const XDI_DRIVER_CONTEXT* context) {
    return context != nullptr && g_started.load() == context && context->client != nullptr &&
           context->tags != nullptr;
}

void MarkStarted(const XDI_DRIVER_CONTEXT* context, bool started) {
    if (started) {
        g_started = context;
    } else {
        const XDI_DRIVER_CONTEXT* expected = context;
        // Clears the mark only if it still names this context, so ending another one leaves the
        // running driver marked.
        g_started.compare_exchange_strong(expected, nullptr);
    }
}

} // namespace xdi
