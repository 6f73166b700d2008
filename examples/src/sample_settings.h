// The sample server's settings, read from its own group "Sample\" of the
// stack's configuration store; a missing value takes its default.
#pragma once

#include <cstdint>
#include <string>

namespace sample {

struct Settings {
    uint32_t device_instance = 1234;
    // Seconds between two steps of the simulated zone temperatures; 0 stops
    // the simulation.
    uint32_t simulation_period = 5;
    // Number of analog inputs the simulation moves, from instance 1.
    uint32_t simulated_inputs = 4;
    // Capacity of the COV subscription table.
    uint32_t max_subscriptions = 64;
    // Subscriptions one subscriber address may hold; missing: an eighth of
    // the table, at least four (or the whole of a smaller table).
    uint32_t max_subscriptions_per_requester = 8;
    // Hex SHA-256 digest of the ReinitializeDevice password; empty refuses
    // every ReinitializeDevice.
    std::string reinit_password_digest;
};

// Reads the group (the system layer must be started). A value out of its
// range is logged and replaced by its default.
Settings ReadSettings();

} // namespace sample
