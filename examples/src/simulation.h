// A simple simulated process: the first analog inputs of the sample (zone
// temperatures) move up and down in half-degree steps on a timer, so that
// their subscribers see changes of value without anyone writing.
#pragma once

#include <chrono>
#include <cstdint>

namespace sample {

class Simulation {
public:
    using Clock = std::chrono::steady_clock;

    // Moves analog inputs 1 to inputs every period seconds (0: never).
    Simulation(uint32_t period, uint32_t inputs, Clock::time_point start);

    // Takes every step that is due by now.
    void Run(Clock::time_point now);

    // The value of input i (from 1) after the given number of steps: 19.0
    // to 22.5 degrees and back, each input a step apart from the one before.
    static double ValueAt(uint32_t input, uint64_t steps);

private:
    void step();

    std::chrono::seconds period_;
    uint32_t inputs_;
    Clock::time_point next_;
    uint64_t steps_ = 0;
};

} // namespace sample
