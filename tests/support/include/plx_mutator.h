// Edits that turn valid encodings into the near-misses decoders must survive:
// octets changed, inserted, removed, cut off, spliced from another input, and
// now and then plain random octets. Deterministic for a seed, so a failing
// run can be repeated.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace plxfuzz {

using Bytes = std::vector<uint8_t>;

class Mutator {
public:
    explicit Mutator(uint32_t seed) : random_(seed) {}

    uint32_t below(uint32_t bound) { return bound == 0 ? 0 : random_() % bound; }

    Bytes next(const std::vector<Bytes>& seeds) {
        Bytes data = seeds.empty() ? Bytes{} : seeds[below(static_cast<uint32_t>(seeds.size()))];
        if (seeds.empty() || below(8) == 0)
            data = random_bytes();
        const uint32_t edits = 1 + below(4);
        for (uint32_t i = 0; i < edits; ++i)
            edit(data, seeds);
        return data;
    }

private:
    Bytes random_bytes() {
        Bytes data(below(64));
        for (uint8_t& octet : data)
            octet = static_cast<uint8_t>(random_());
        return data;
    }

    void edit(Bytes& data, const std::vector<Bytes>& seeds) {
        const uint32_t at = below(static_cast<uint32_t>(data.size()) + 1);
        switch (below(5)) {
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
        default:
            splice(data, at, seeds);
        }
    }

    void splice(Bytes& data, uint32_t at, const std::vector<Bytes>& seeds) {
        if (seeds.empty())
            return;
        const Bytes& other = seeds[below(static_cast<uint32_t>(seeds.size()))];
        const uint32_t from = below(static_cast<uint32_t>(other.size()));
        data.insert(data.begin() + at, other.begin() + from, other.end());
    }

    std::mt19937 random_;
};

} // namespace plxfuzz
