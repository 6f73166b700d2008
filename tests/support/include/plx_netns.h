// Tests that broadcast, or use addresses or interfaces outside loopback, run
// inside a network namespace the test makes for itself: the program starts itself again under
// `unshare -rn` with only the one test selected, and that run puts addresses on a veth pair
// (10.1.0.1 to .3 and .9 on veth0, a /24) before the test body opens its ports. Nothing is sent
// outside the namespace.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace dltest {

inline constexpr const char* kInsideNetns = "PLX_DL_NETNS";

inline std::string self_path() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Runs the current test again inside a new network namespace; returns its
// output, or an empty optional with the reason when namespaces are missing.
inline std::optional<std::string> run_inside(std::string* reason, int* status) {
    if (std::system("command -v ip >/dev/null 2>&1") != 0) {
        *reason = "the ip command is missing";
        return std::nullopt;
    }
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
        *reason = "network namespaces are unavailable (unshare -rn failed)";
        return std::nullopt;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = std::string(kInsideNetns) + "=1 unshare -rn " + self_path() +
                                " --gtest_filter=" + info->test_suite_name() + "." + info->name() +
                                " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        *reason = "cannot start the namespace run";
        return std::nullopt;
    }
    std::string text;
    std::array<char, 512> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), out)) > 0)
        text.append(chunk.data(), n);
    *status = pclose(out);
    return text;
}

// Runs the current test again inside a new network namespace with only
// loopback up, its output on standard error; true when that run passed.
inline bool rerun_with_loopback() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string command = std::string(kInsideNetns) +
                                "=1 unshare -rn sh -c 'ip link set lo up && exec \"$0\" "
                                "--gtest_filter=" +
                                test->test_suite_name() + "." + test->name() + "' " + self_path() +
                                " >&2";
    return std::system(command.c_str()) == 0;
}

inline bool inside_netns() {
    return std::getenv(kInsideNetns) != nullptr;
}

// Whether the kernel has brought the link's operational state up. It does
// so, and only then lets the link send, a little after the link is set up,
// on a worker of its own that a loaded machine may run late: frames sent
// before are dropped. Asked of ip, since /sys shows the namespace it was
// mounted in, not the caller's.
inline bool link_is_up(const std::string& link) {
    FILE* out = popen(("ip -o link show dev " + link + " 2>/dev/null").c_str(), "r");
    if (out == nullptr)
        return false;
    std::array<char, 512> line{};
    const bool read = std::fgets(line.data(), line.size(), out) != nullptr;
    pclose(out);
    return read && std::string(line.data()).find(" state UP ") != std::string::npos;
}

// Waits, at most five seconds, until both ends of the pair are up.
inline bool await_pair_up() {
    for (int i = 0; i < 250; ++i) {
        if (link_is_up("veth0") && link_is_up("veth1"))
            return true;
        usleep(20000);
    }
    return false;
}

// The namespace's addresses: 10.1.0.1 to .3 and .9 on veth0.
inline bool make_network() {
    return std::system("ip link set lo up && "
                       "ip link add veth0 type veth peer name veth1 && "
                       "ip addr add 10.1.0.1/24 dev veth0 && ip addr add 10.1.0.2/24 dev veth0 && "
                       "ip addr add 10.1.0.3/24 dev veth0 && ip addr add 10.1.0.9/24 dev veth0 && "
                       "ip link set veth0 up && ip link set veth1 up") == 0 &&
           await_pair_up();
}

} // namespace dltest

#define RUN_INSIDE_NAMESPACE()                                                                     \
    if (!dltest::inside_netns()) {                                                                 \
        std::string reason;                                                                        \
        int status = 0;                                                                            \
        auto output = dltest::run_inside(&reason, &status);                                        \
        if (!output)                                                                               \
            GTEST_SKIP() << reason;                                                                \
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << *output;                     \
        EXPECT_NE(output->find("[  PASSED  ] 1 test"), std::string::npos) << *output;              \
        return;                                                                                    \
    }                                                                                              \
    ASSERT_TRUE(dltest::make_network())
