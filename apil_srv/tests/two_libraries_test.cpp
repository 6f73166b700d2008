// Each API library carries its own copy of the core and binds to it: two of
// them loaded into one process export the same names from different code,
// keep the core's internals to themselves and are linked symbolically.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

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

private:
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

TEST(TwoLibraries, TheGatewayToo) {
    Library gateway("libplxgateway.so");
    ASSERT_TRUE(gateway.loaded()) << dlerror();
    EXPECT_TRUE(gateway.symbolic());
    EXPECT_NE(gateway.symbol("PelorixReadPropertyMultipleEx"), nullptr);
}

} // namespace
