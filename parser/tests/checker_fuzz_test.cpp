// Randomized robustness of every entry point: valid encodings mutated
// (octets changed, inserted, removed, cut, spliced) and plain random octets.
// Built with the address and undefined-behaviour sanitizers, so any read
// outside the caller's octets stops the run. Bounded in rounds and time.
#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "hex_bytes.h"
#include "plxparser.h"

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

// Object types and properties whose values are checked: every constructed
// form of the property table is among them.
const uint32_t kProperties[][2] = {
    {0, 85},  {1, 87},   {6, 23},   {7, 2},    {8, 30},   {8, 76},   {8, 116}, {8, 152},
    {9, 83},  {9, 78},   {11, 53},  {11, 85},  {13, 110}, {15, 102}, {17, 38}, {17, 54},
    {17, 85}, {17, 123}, {20, 131}, {21, 159}, {23, 184}, {23, 187}, {0, 130}, {0, 600},
};

class Mutator {
public:
    explicit Mutator(uint32_t seed) : random_(seed) {}

    uint32_t Below(uint32_t bound) { return bound == 0 ? 0 : random_() % bound; }

    std::vector<uint8_t> Next(const std::vector<std::vector<uint8_t>>& seeds) {
        std::vector<uint8_t> data = seeds[Below(static_cast<uint32_t>(seeds.size()))];
        if (Below(8) == 0)
            data = Random();
        const uint32_t edits = 1 + Below(4);
        for (uint32_t i = 0; i < edits; ++i)
            Edit(data, seeds);
        return data;
    }

private:
    std::vector<uint8_t> Random() {
        std::vector<uint8_t> data(Below(64));
        for (uint8_t& octet : data)
            octet = static_cast<uint8_t>(random_());
        return data;
    }

    void Edit(std::vector<uint8_t>& data, const std::vector<std::vector<uint8_t>>& seeds) {
        const uint32_t at = Below(static_cast<uint32_t>(data.size()) + 1);
        switch (Below(5)) {
        case 0:
            if (at < data.size())
                data[at] = static_cast<uint8_t>(random_());
            break;
        case 1:
            data.insert(data.begin() + at, static_cast<uint8_t>(random_()));
            break;
        case 2:
            if (at < data.size())
                data.erase(data.begin() + at);
            break;
        case 3:
            data.resize(at);
            break;
        default: {
            const std::vector<uint8_t>& other = seeds[Below(static_cast<uint32_t>(seeds.size()))];
            const uint32_t from = Below(static_cast<uint32_t>(other.size()));
            data.insert(data.begin() + at, other.begin() + from, other.end());
        }
        }
    }

    std::mt19937 random_;
};

bool IsCheckResult(int32_t result) {
    return result == PRS_PASSED || result == PRS_ERROR || result == PRS_REJECTED;
}

// Octet 2 of the area carries the caller's tag octet and is never written.
void RunOne(const std::vector<uint8_t>& input, Mutator& mutator) {
    // An exact-sized copy, so that a read past its end is caught.
    const std::vector<uint8_t> data(input);
    const DWORD length = static_cast<DWORD>(data.size());
    const BYTE choice = static_cast<BYTE>(mutator.Below(32));
    uint8_t area[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(IsCheckResult(TestConfServRequest(choice, data.data(), length, area)));
    ASSERT_TRUE(IsCheckResult(TestUnconfServRequest(choice % 12, data.data(), length)));
    ASSERT_TRUE(IsCheckResult(TestConfServACK(choice, data.data(), length)));
    ASSERT_TRUE(IsCheckResult(TestError(choice, data.data(), length)));

    const auto& property = kProperties[mutator.Below(std::size(kProperties))];
    const int32_t index = static_cast<int32_t>(mutator.Below(4)) - 1;
    PRS_PROPERTY_VALUE value{
        property[0], property[1], index, data.data(),
        length,      0,           area,  static_cast<BOOLEAN>(mutator.Below(2))};
    const int32_t result = TestPropertyValue(&value);
    ASSERT_TRUE(IsCheckResult(result) || result == PRS_NO_PROPRIETARY_DESCRIPTOR);
    ASSERT_LE(value.Consumed, length);

    PRS_LIST_ITEM item{property[0], property[1], index, data.data(), length, 0, area};
    const int32_t itemResult = TestListItem(&item);
    ASSERT_TRUE(IsCheckResult(itemResult) || itemResult == PRS_INTERNAL);
    ASSERT_LE(GetListItemLength(&item), length);
    ASSERT_EQ(area[2], 0xEE);
}

TEST(CheckerFuzz, MutatedAndRandomInputs) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* seed : kSeeds)
        seeds.push_back(Hex(seed));
    Mutator mutator(20240611);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 3000000 && std::chrono::steady_clock::now() < deadline; ++round) {
        ParserInit(round % 7 == 0 ? 3 : 4, 0);
        RunOne(mutator.Next(seeds), mutator);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
