// The simulated zone temperatures.
#include "simulation.h"

#include "osa.h"
#include "plxserver.h"

namespace sample {

namespace {

// Moves the analog inputs up and down a triangle wave that is computed from a step count, not from
// the values stored before. Run takes the due steps one at a time, and each step writes every
// input's new value to the local device.
constexpr uint64_t kStepsPerSwing = 7; // 19.0 up to 22.5 in half degrees

} // namespace

// With a period of 0 next_ would not advance, so inputs_ is forced to 0 to keep the loop in Run
// from spinning.
Simulation::Simulation(uint32_t period, uint32_t inputs, Clock::time_point start)
    : period_(period), inputs_(period == 0 ? 0 : inputs), next_(start + period_) {}

void Simulation::Run(Clock::time_point now) {
    while (inputs_ != 0 && next_ <= now) {
        ++steps_;
        step();
        next_ += period_;
    }
}

double Simulation::ValueAt(uint32_t input, uint64_t steps) {
    // Input 1 after 9 steps: phase 10, rise 14 - 10 = 4, value 21.0.
    const uint64_t phase = (steps + input) % (2 * kStepsPerSwing);
    const uint64_t rise = phase <= kStepsPerSwing ? phase : 2 * kStepsPerSwing - phase;
    return 19.0 + 0.5 * static_cast<double>(rise);
}

void Simulation::step() {
    const PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    for (uint32_t i = 1; i <= inputs_; ++i) {
        const PELORIX_OBJECT_ID id{PLX_OBJ_ANALOG_INPUT, i};
        const PELORIX_HOBJECT input = PelorixObjectIDToHandle(device, &id);
        double value = ValueAt(i, steps_);
        const PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
        if (input == nullptr || PelorixStorePropertyInstance(input, PLX_PROP_PRESENT_VALUE, -1,
                                                             &c) != PELORIX_STATUS_OK)
            OSALogLimited(OSA_LOG_WARNING, "Sample: simulated analog input %u cannot be set", i);
    }
}

} // namespace sample
