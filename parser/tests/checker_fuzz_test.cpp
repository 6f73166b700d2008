// Randomized robustness of every entry point: valid encodings mutated
// (octets changed, inserted, removed, cut, spliced) and plain random octets.
// Built with the address and undefined-behaviour sanitizers, so any read
// outside the caller's octets stops the run. Bounded in rounds and time.
#include <chrono>

#include <gtest/gtest.h>

#include "checker_probe.h"
#include "hex_bytes.h"
#include "plx_mutator.h"

namespace {

const char* const kSeeds[] = {
    "09 01 1C 00 00 00 01 29 02 3E 19 05 3F 4B 00 61 62 5E 0C 0A 00 00 00 5F",
    "09 12 1C 02 00 00 05 2C 00 00 00 01 39 3C 4E 09 55 2E 44 42 28 00 00 2F 4F",
    "09 01 1C 02 00 00 05 2C 00 00 00 01 3E 19 07 3F 49 01 59 64 69 00 89 00 99 01 A9 00 B9 02 "
    "CE 0E 0A 04 F0 1A 04 00 0F CF",
    "C4 02 80 00 01 1E 31 00 21 02 61 AA 61 BB 1F",
    "0E 09 00 1E 09 55 29 00 3E 44 3F 80 00 00 3F 1F 0F 1E 09 4D 1F",
    "0C 00 40 00 01 1E 09 55 2E 44 42 28 00 00 2F 39 08 1F",
    "0C 05 00 00 01 19 83 7E A4 7B 0C 11 04 B4 0C 1E 00 00 31 F6 7F",
    "0C 00 00 00 01 1E 29 55 4E 44 42 28 00 00 4F 29 4D 5E 91 02 91 20 5F 1F",
    "0E 0C 00 00 00 01 19 03 2A 05 E0 3E 0C 0A 00 00 00 19 05 2E A4 7B 0C 11 04 B4 0C 1E 00 00 "
    "2F 3F 49 00 5A 05 E0 6E 21 03 21 03 21 03 6F 0F 19 00",
    "0E 91 02 91 28 0F 1E 0C 00 00 00 01 19 55 1F",
    "0E 1C 00 40 00 01 29 55 4E 44 42 28 00 00 4F 59 08 79 00 89 01 0F",
    "0E 0E 0C 02 00 00 05 0F 19 01 0F 1E 0C 00 00 00 01 19 55 1F 29 01 39 3C",
    "0E A4 7B 0C 11 04 B4 0C 1E 00 00 0F 1E 8E 91 02 91 20 8F 1F",
    "65 FF 00 01 00 00 AA 75 FE 01 00 FE 20 FF 20",
};

// The octets are mutated seeds; the rest of the probe's choices come from the
// same random sequence.
void RunOne(const std::vector<uint8_t>& input, plxfuzz::Mutator& mutator) {
    // An exact-sized copy, so that a read past its end is caught.
    const std::vector<uint8_t> data(input);
    const checkerprobe::Choices choices{static_cast<uint8_t>(mutator.below(32)),
                                        mutator.below(std::size(checkerprobe::kProperties)),
                                        static_cast<int32_t>(mutator.below(4)) - 1,
                                        mutator.below(2) != 0};
    const char* broken =
        checkerprobe::probe(data.data(), static_cast<uint32_t>(data.size()), choices);
    ASSERT_EQ(broken, nullptr) << broken;
}

TEST(CheckerFuzz, MutatedAndRandomInputs) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* seed : kSeeds)
        seeds.push_back(Hex(seed));
    plxfuzz::Mutator mutator(20240611);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 3000000 && std::chrono::steady_clock::now() < deadline; ++round) {
        ParserInit(round % 7 == 0 ? 3 : 4, 0);
        RunOne(mutator.next(seeds), mutator);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
