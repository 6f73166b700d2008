// Loading libraries: only absolute paths of files that nobody but the owner
// and root can change; a refusal is logged as an error (on standard error
// while no log file is configured).
#include <cmath>
#include <filesystem>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "osa.h"
#include "plx_testenv.h"

namespace {

namespace fs = std::filesystem;

// Opens private copies of the system's maths library through the OSA loader calls. SetUp finds
// where the loaded library lies on disk, and copy_with_mode places a copy in the test environment
// with the permissions a case needs, so acceptance and refusal can differ by mode bits alone.
class LoadableLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OSAInit());
        // The machine's maths library, copied so the test can set its mode.
        void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD gives a handle only for a library that is already in the process, so null
        // means there is nothing to locate.
        ASSERT_NE(libm, nullptr);
        link_map* map = nullptr;
        ASSERT_EQ(dlinfo(libm, RTLD_DI_LINKMAP, &map), 0);
        // The name belongs to the loader's link map, so it is copied into the string before the
        // handle is given back.
        source_ = map->l_name;
        dlclose(libm);
    }
    void TearDown() override { OSAClose(); }

    std::string copy_with_mode(const std::string& name, fs::perms mode) {
        std::string path = env_.file(name);
        // copy_file fails on an existing target, so each name can be used once per test.
        fs::copy_file(source_, path);
        fs::permissions(path, mode);
        return path;
    }

    plxtest::StackEnv env_;
    std::string source_;
};

TEST_F(LoadableLibrary, LoadsAndResolvesBySafeAbsolutePath) {
    std::string path = copy_with_mode("libcopy.so", fs::perms(0644));
    void* module = OSAOpenDl(path.c_str());
    ASSERT_NE(module, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(OSAGetProcAddress(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(OSAGetProcAddress(module, "no_such_symbol_here"), nullptr);
    // Success is nonzero here, the reverse of dlclose.
    EXPECT_NE(OSACloseDl(module), 0);

    std::string own = (plxtest::build_dir() / "lib" / "libplxsystem.so").string();
    module = OSAOpenDl(own.c_str());
    ASSERT_NE(module, nullptr);
    // Equal addresses show that opening by path gave the copy this test is already linked to, not
    // a second one with its own state.
    EXPECT_EQ(OSAGetProcAddress(module, "OSAGetStatus"), reinterpret_cast<void*>(&OSAGetStatus));
    EXPECT_NE(OSACloseDl(module), 0);
}

TEST_F(LoadableLibrary, RefusesWhatOthersCouldChange) {
    struct Case {
        std::string file;
        int error;
    };
    // The first two are refused for not being absolute paths. Against the accepted 0644, mode 0666
    // adds write access for group and others, and 0664 for the group alone.
    const Case cases[] = {
        {"libm.so.6", EINVAL},
        {"./libcopy.so", EINVAL},
        {copy_with_mode("world.so", fs::perms(0666)), EACCES},
        {copy_with_mode("group.so", fs::perms(0664)), EACCES},
        {env_.file("missing.so"), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        errno = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(OSAOpenDl(c.file.c_str()), nullptr);
        EXPECT_EQ(errno, c.error);
        std::string log = testing::internal::GetCapturedStderr();
        // A missing file only has to give ENOENT; no log text is required for it.
        if (c.error != ENOENT) {
            EXPECT_NE(log.find("ERROR: OSAOpenDl: " + c.file + " refused"), std::string::npos)
                << log;
        }
    }
    errno = 0;
    EXPECT_EQ(OSAOpenDl(nullptr), nullptr);
    EXPECT_EQ(OSAGetProcAddress(nullptr, "cos"), nullptr);
    EXPECT_EQ(OSACloseDl(nullptr), 0);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
