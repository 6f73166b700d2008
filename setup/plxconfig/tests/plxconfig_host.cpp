// A host of libplxconfig.so for the tests: loads it, makes two calls, unloads
// it, and says what happened on standard error; as many rounds as the second
// argument asks for, one by default.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {

bool host_once(const char* file) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    std::fputs("loaded\n", stderr);
    using Ioctl = int32_t (*)(uint32_t, void*);
    auto ioctl = reinterpret_cast<Ioctl>(dlsym(library, "PelorixPropertiesIoctl"));
    if (ioctl == nullptr)
        return false;
    std::fprintf(stderr, "code 7: %d\n", ioctl(7, nullptr));
    std::fprintf(stderr, "code 2: %d\n", ioctl(2, nullptr));
    dlclose(library);
    std::fputs("unloaded\n", stderr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3)
        return 2;
    const long rounds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
    for (long round = 0; round < rounds; ++round) {
        if (!host_once(argv[1]))
            return 1;
    }
    return 0;
}
