// Each API library carries its own copy of the core and binds to it: two of
// them loaded into one process export the same names from different code,
// keep the core's internals to themselves, are linked symbolically and keep
// separate state.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "core_state.h"
#include "plx_testenv.h"
#include "plxapicore.h"

namespace {

class Library {
public:
    explicit Library(const char* name) {
        std::string path = (plxtest::build_dir() / "lib" / name).string();
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    }
    ~Library() {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }

    // DF_SYMBOLIC (or DT_SYMBOLIC): the library's own references to its
    // exports resolve inside it.
    bool symbolic() const {
        link_map* map = nullptr;
        if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
            return false;
        for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_SYMBOLIC || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_SYMBOLIC)))
                return true;
        return false;
    }

    // The address of a symbol the library keeps to itself, from the symbol
    // table of its file; NULL when the file has none.
    void* local_symbol(const char* name) const {
        link_map* map = nullptr;
        if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
            return nullptr;
        std::ifstream file(map->l_name, std::ios::binary);
        const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        const uint64_t value = symbol_value(image, name);
        return value != 0 ? reinterpret_cast<void*>(map->l_addr + value) : nullptr;
    }

private:
    // Looks the name up in the SHT_SYMTAB section of a 64-bit ELF image.
    static uint64_t symbol_value(const std::vector<char>& image, const char* name) {
        const auto* base = reinterpret_cast<const uint8_t*>(image.data());
        const auto fits = [&](uint64_t at, uint64_t size) {
            return at <= image.size() && size <= image.size() - at;
        };
        if (!fits(0, sizeof(Elf64_Ehdr)))
            return 0;
        const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
        if (!fits(eh->e_shoff, uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr)))
            return 0;
        const auto* sh = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
        for (uint32_t i = 0; i < eh->e_shnum; ++i) {
            if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum)
                continue;
            const Elf64_Shdr& strings = sh[sh[i].sh_link];
            if (!fits(sh[i].sh_offset, sh[i].sh_size) || !fits(strings.sh_offset, strings.sh_size))
                return 0;
            const auto* syms = reinterpret_cast<const Elf64_Sym*>(base + sh[i].sh_offset);
            const auto* names = reinterpret_cast<const char*>(base + strings.sh_offset);
            for (uint64_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k)
                if (syms[k].st_name < strings.sh_size &&
                    std::strcmp(names + syms[k].st_name, name) == 0)
                    return syms[k].st_value;
        }
        return 0;
    }

    void* handle_ = nullptr;
};

using SetHook = PELORIX_STATUS (*)(PELORIX_HOOK_KIND, PelorixHookProc);

TEST(TwoLibraries, EachCallsItsOwnCore) {
    Library server("libplxserver.so");
    Library client("libplxclient.so");
    ASSERT_TRUE(server.loaded()) << dlerror();
    ASSERT_TRUE(client.loaded()) << dlerror();
    EXPECT_TRUE(server.symbolic());
    EXPECT_TRUE(client.symbolic());
    for (const char* name : {"PelorixSetHook", "PelorixReadPropertyEx", "PelorixWhoIs",
                             "PelorixSrvcResponse", "PelorixLockData", "_getOverloadAbort"}) {
        void* s = server.symbol(name);
        void* c = client.symbol(name);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_NE(c, nullptr) << name;
        EXPECT_NE(s, c) << name << ": one copy per library";
    }
    for (const char* name : {"ApilTransportStart", "ApilCore", "ApilRunConfRequest", "ApilLibrary"})
        EXPECT_EQ(server.symbol(name), nullptr) << name << " stays inside";
    auto server_hook = reinterpret_cast<SetHook>(server.symbol("PelorixSetHook"));
    auto client_hook = reinterpret_cast<SetHook>(client.symbol("PelorixSetHook"));
    EXPECT_EQ(server_hook(0, nullptr), PELORIX_STATUS_NOT_INITIALIZED);
    EXPECT_EQ(client_hook(0, nullptr), PELORIX_STATUS_NOT_INITIALIZED);
}

// The init flag set in the server's core leaves the client's clear: an
// export of the server gets past its init check, the client's does not.
TEST(TwoLibraries, EachKeepsItsOwnState) {
    Library server("libplxserver.so");
    Library client("libplxclient.so");
    ASSERT_TRUE(server.loaded() && client.loaded()) << dlerror();
    using CoreOf = ApilCoreState& (*)();
    auto server_core = reinterpret_cast<CoreOf>(server.local_symbol("_Z8ApilCorev"));
    auto client_core = reinterpret_cast<CoreOf>(client.local_symbol("_Z8ApilCorev"));
    ASSERT_NE(server_core, nullptr) << "the core's state in the server";
    ASSERT_NE(client_core, nullptr);
    ASSERT_NE(&server_core(), &client_core()) << "two states";
    using GetDCC = PELORIX_STATUS (*)(DWORD*);
    auto server_dcc = reinterpret_cast<GetDCC>(server.symbol("PelorixGetClientCommControl"));
    auto client_dcc = reinterpret_cast<GetDCC>(client.symbol("PelorixGetClientCommControl"));
    ASSERT_NE(server_dcc, nullptr);
    ASSERT_NE(client_dcc, nullptr);
    server_core().initialised = 1;
    EXPECT_EQ(server_dcc(nullptr), PELORIX_STATUS_INVALID_PARAMETER) << "past the init check";
    EXPECT_EQ(client_dcc(nullptr), PELORIX_STATUS_NOT_INITIALIZED) << "still not initialised";
    server_core().initialised = 0;
}

TEST(TwoLibraries, TheGatewayToo) {
    Library gateway("libplxgateway.so");
    ASSERT_TRUE(gateway.loaded()) << dlerror();
    EXPECT_TRUE(gateway.symbolic());
    EXPECT_NE(gateway.symbol("PelorixReadPropertyMultipleEx"), nullptr);
}

} // namespace
