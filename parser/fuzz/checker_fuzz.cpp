// Fuzz target of the checker's entry points. The first four octets choose the
// probe (service choice, property row, array index, sized value and version);
// the rest are the encoding checked.
#include <cstdio>
#include <cstdlib>

#include "checker_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const checkerprobe::Choices choices{data[0], data[1], static_cast<int32_t>(data[2] % 4) - 1,
                                        (data[3] & 1) != 0};
    ParserInit((data[3] & 2) != 0 ? 3 : 4, 0);
    const char* broken = checkerprobe::probe(data + 4, static_cast<uint32_t>(size - 4), choices);
    if (broken != nullptr) {
        std::fprintf(stderr, "%s\n", broken);
        std::abort();
    }
    return 0;
}
