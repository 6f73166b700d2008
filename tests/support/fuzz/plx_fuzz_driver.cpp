// Runs a fuzz target where no coverage-guided engine is built in: every seed
// of the corpus, every shorter prefix of each, then mutated seeds until the
// time is up. Each input is handed over in a buffer of exactly its size, so
// the sanitizers catch a read past its end.
//   TARGET [-seconds=N] [-seed=N] CORPUS...   (files or folders of seeds)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "plx_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target's set-up before any input, where it has one.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using plxfuzz::Bytes;

void run_one(const Bytes& input) {
    auto exact = std::make_unique<uint8_t[]>(input.size());
    if (!input.empty())
        std::memcpy(exact.get(), input.data(), input.size());
    LLVMFuzzerTestOneInput(exact.get(), input.size());
}

Bytes read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void load(const std::filesystem::path& path, std::vector<Bytes>& seeds) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file())
                seeds.push_back(read_file(entry.path()));
    } else if (std::filesystem::is_regular_file(path)) {
        seeds.push_back(read_file(path));
    }
}

long option(const char* arg, const char* name, long fallback) {
    size_t n = std::strlen(name);
    return std::strncmp(arg, name, n) == 0 ? std::strtol(arg + n, nullptr, 10) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    long seconds = 10;
    long seed = 1;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            seconds = option(argv[i], "-seconds=", seconds);
            seed = option(argv[i], "-seed=", seed);
        } else {
            load(argv[i], seeds);
        }
    }
    for (const Bytes& s : seeds)
        for (size_t length = 0; length <= s.size(); ++length)
            run_one(Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length)));
    plxfuzz::Mutator mutator(static_cast<uint32_t>(seed));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    unsigned long runs = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 256; ++i, ++runs)
            run_one(mutator.next(seeds));
    }
    std::printf("%zu seeds, %lu mutated inputs, no finding\n", seeds.size(), runs);
    return 0;
}
