// A host of libplxconfig.so for the tests: loads it, makes two calls, unloads
// it, and says what happened on standard error.
#include <cstdint>
#include <cstdio>

#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    std::fputs("loaded\n", stderr);
    using Ioctl = int32_t (*)(uint32_t, void*);
    auto ioctl = reinterpret_cast<Ioctl>(dlsym(library, "PelorixPropertiesIoctl"));
    if (ioctl == nullptr)
        return 1;
    std::fprintf(stderr, "code 7: %d\n", ioctl(7, nullptr));
    std::fprintf(stderr, "code 2: %d\n", ioctl(2, nullptr));
    dlclose(library);
    std::fputs("unloaded\n", stderr);
    return 0;
}
