// What one value of a ReadPropertyMultiple answer costs to encode and to
// decode with each codec of the stack: the tag codec alone, the datatype
// codecs the libraries use, and the checker every incoming answer passes.
// Each benchmark handles a whole answer of 50 present-values of analog
// inputs; the "per_value" counter is the figure read from the table.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "apil_codec.h"
#include "plxparser.h"
#include "property_read_acks.h"
#include "util_tagcodec.h"

namespace {

constexpr uint32_t kValues = 50;
constexpr uint16_t kRealTag = 0x40;

// A writer into a fixed buffer.
struct BufferWriter {
    IO_WRITER base;
    uint8_t* out;
    uint32_t capacity;
    uint32_t used;
};

BOOLEAN write_octets(IO_WRITER* writer, const uint8_t* octets, uint32_t count) {
    auto* w = reinterpret_cast<BufferWriter*>(writer);
    if (w->capacity - w->used < count)
        return FALSE;
    std::memcpy(w->out + w->used, octets, count);
    w->used += count;
    return TRUE;
}

float reading(uint32_t i) {
    return 20.0f + static_cast<float>(i) / 4.0f;
}

uint32_t object_id(uint32_t instance) {
    return (PLX_OBJ_ANALOG_INPUT << 22) | instance;
}

// A tag and four octets, most significant first: object identifiers and
// REALs have no shorter form.
bool put_four(IO_WRITER* w, uint16_t tag, uint32_t value) {
    const uint8_t octets[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                               static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return IoPutTag(w, tag, 4) && w->write(w, octets, 4);
}

uint32_t get_four(IO_READER* r) {
    uint16_t tag = 0;
    uint32_t length = 0;
    if (!IoGetTag(r, &tag, &length) || length != 4 || r->avail < 4)
        return 0;
    const uint8_t* p = r->next;
    r->next += 4;
    r->avail -= 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// One result: [0] object, opening [1], [2] property, opening [4], the REAL,
// closing [4], closing [1], written with the tag codec only.
bool put_result(IO_WRITER* w, uint32_t instance, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t property = PLX_PROP_PRESENT_VALUE;
    return put_four(w, IO_CONTEXT_TAG(0), object_id(instance)) &&
           IoPutTag(w, IO_OPENING_TAG(1), 0) &&
           IoPutAnyInteger(w, 4, &property, IO_CONTEXT_TAG(2), FALSE) &&
           IoPutTag(w, IO_OPENING_TAG(4), 0) && put_four(w, kRealTag, bits) &&
           IoPutTag(w, IO_CLOSING_TAG(4), 0) && IoPutTag(w, IO_CLOSING_TAG(1), 0);
}

std::vector<uint8_t> answer_octets() {
    std::vector<uint8_t> octets(kValues * 20);
    BufferWriter w{{write_octets}, octets.data(), static_cast<uint32_t>(octets.size()), 0};
    for (uint32_t i = 0; i < kValues; ++i)
        if (!put_result(&w.base, i, reading(i)))
            return {};
    octets.resize(w.used);
    return octets;
}

// Seconds per value (shown with an SI prefix: "25n" is 25 ns).
void per_value(benchmark::State& state) {
    state.counters["per_value"] = benchmark::Counter(
        kValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TagCodecEncode(benchmark::State& state) {
    std::array<uint8_t, kValues * 20> out{};
    for (auto _ : state) {
        BufferWriter w{{write_octets}, out.data(), out.size(), 0};
        for (uint32_t i = 0; i < kValues; ++i)
            put_result(&w.base, i, reading(i));
        benchmark::DoNotOptimize(w.used);
    }
    per_value(state);
}

// Walks the answer tag by tag, reading every value.
void BM_TagCodecDecode(benchmark::State& state) {
    const std::vector<uint8_t> answer = answer_octets();
    for (auto _ : state) {
        IO_READER r{answer.data(), static_cast<uint32_t>(answer.size())};
        uint32_t sum = 0;
        uint16_t tag = 0;
        uint32_t length = 0;
        for (uint32_t i = 0; i < kValues; ++i) {
            uint32_t property = 0;
            const uint32_t id = get_four(&r);
            IoGetTag(&r, &tag, &length);
            IoGetAnyInteger(&r, 4, &property, IO_CONTEXT_TAG(2), FALSE);
            IoGetTag(&r, &tag, &length);
            const uint32_t bits = get_four(&r);
            IoGetTag(&r, &tag, &length);
            IoGetTag(&r, &tag, &length);
            sum += id + property + bits;
        }
        benchmark::DoNotOptimize(sum);
    }
    per_value(state);
}

// The libraries' way: each value from its property contents record through
// the datatype table, between the tags of its result.
void BM_DatatypeEncode(benchmark::State& state) {
    std::array<uint8_t, kValues * 20> out{};
    std::array<float, kValues> values{};
    for (uint32_t i = 0; i < kValues; ++i)
        values[i] = reading(i);
    for (auto _ : state) {
        uint32_t used = 0;
        for (uint32_t i = 0; i < kValues; ++i) {
            const uint32_t id = object_id(i);
            out[used++] = 0x0C;
            for (int shift = 24; shift >= 0; shift -= 8)
                out[used++] = static_cast<uint8_t>(id >> shift);
            out[used++] = 0x1E;
            out[used++] = 0x29;
            out[used++] = PLX_PROP_PRESENT_VALUE;
            out[used++] = 0x4E;
            PELORIX_PROPERTY_CONTENTS contents{PELORIX_DT_REAL, &values[i], sizeof(float), 1};
            uint32_t written = 0;
            ApilEncodeValue(&contents, out.data() + used, out.size() - used, &written);
            used += written;
            out[used++] = 0x4F;
            out[used++] = 0x1F;
        }
        benchmark::DoNotOptimize(used);
    }
    per_value(state);
}

// The client's decoder of the whole answer into result records.
void BM_DatatypeDecode(benchmark::State& state) {
    const std::vector<uint8_t> answer = answer_octets();
    std::array<PELORIX_PROP_REFERENCE, 1> refs{{{PLX_PROP_PRESENT_VALUE, -1}}};
    std::array<PELORIX_RPM_HOOK_LIST, kValues> lists{};
    std::array<PELORIX_RPM_RESULT_ITEM, kValues> items{};
    struct alignas(8) Room {
        uint8_t octets[16];
    };
    std::array<Room, kValues> values{};
    std::array<PELORIX_RPM_RAW_RESULT_LIST, kValues> results{};
    for (uint32_t i = 0; i < kValues; ++i) {
        lists[i] = {{PLX_OBJ_ANALOG_INPUT, i}, 1, refs.data()};
        items[i].Value = {0, values[i].octets, sizeof values[i].octets, 0};
        results[i] = {{}, 1, 0, &items[i]};
    }
    PELORIX_RPM_HOOK_INFO request{kValues, lists.data()};
    for (auto _ : state) {
        const APIL_RV rv = ApilDecodeRPMAck(answer.data(), static_cast<uint32_t>(answer.size()),
                                            &request, results.data());
        if (rv != APIL_RV_OK) {
            state.SkipWithError(("the answer did not decode: " + std::to_string(rv)).c_str());
            break;
        }
        benchmark::DoNotOptimize(values);
    }
    per_value(state);
}

// The check every ComplexACK passes before a library decodes it.
void BM_CheckerAnswer(benchmark::State& state) {
    const std::vector<uint8_t> answer = answer_octets();
    ParserInit(4, 2);
    for (auto _ : state) {
        const int32_t result = TestConfServACK(PLX_CONF_READ_PROPERTY_MULTIPLE, answer.data(),
                                               static_cast<DWORD>(answer.size()));
        if (result != PRS_PASSED) {
            state.SkipWithError("the checker refused the answer");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    per_value(state);
}

BENCHMARK(BM_TagCodecEncode);
BENCHMARK(BM_TagCodecDecode);
BENCHMARK(BM_DatatypeEncode);
BENCHMARK(BM_DatatypeDecode);
BENCHMARK(BM_CheckerAnswer);

} // namespace

BENCHMARK_MAIN();
