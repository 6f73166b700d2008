// The helper that holds a second network namespace for a test: once it is
// constructed its child is in the new namespace, so that a link moved to the
// child at once lands there and not in the test's own namespace.
#include <filesystem>

#include <gtest/gtest.h>

#include "plx_namespace.h"
#include "plx_netns.h"

namespace {

std::filesystem::path namespace_of(const std::string& process) {
    return std::filesystem::read_symlink("/proc/" + process + "/ns/net");
}

TEST(NetNamespace, TheChildIsInItsNamespaceOnceConstructed) {
    RUN_INSIDE_NAMESPACE();
    const std::filesystem::path own = namespace_of("self");
    for (int i = 0; i < 20; ++i) {
        plxtest::NetNamespace other;
        ASSERT_GT(other.pid(), 0);
        EXPECT_NE(namespace_of(std::to_string(other.pid())), own) << "round " << i;
    }
    plxtest::NetNamespace other;
    ASSERT_EQ(std::system(("ip link set veth1 netns " + std::to_string(other.pid())).c_str()), 0);
    EXPECT_NE(std::system("ip link show veth1 >/dev/null 2>&1"), 0) << "veth1 has left";
    EXPECT_TRUE(other.inside([] { return std::system("ip link show veth1 >/dev/null") == 0; }));
}

} // namespace
