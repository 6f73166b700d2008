// The independent BACnet peer (@bacnet-js/client under Node.js) in a network
// namespace of its own, joined to the test's namespace by the veth pair: it
// has an address of its own (10.1.0.20), so it takes the stack's broadcasts
// as anyone else's. Each exchange is one run of tests/interop/peer.js whose
// printed lines the tests read.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plx_namespace.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace interop {

inline constexpr char kPeerAddress[] = "10.1.0.20";
inline constexpr char kBroadcast[] = "10.1.0.255";

inline std::filesystem::path modules_dir() {
    return plxtest::build_dir() / "interop" / "node_modules";
}

// Why the peer cannot run on this machine, or "" when it can.
inline std::string peer_missing() {
    const std::string version =
        plxtest::command_output("node -p 'process.versions.node' 2>/dev/null");
    if (version.empty())
        return "Node.js is missing (make test installs it)";
    if (std::atoi(version.c_str()) < 20)
        return "Node.js " + version + " is older than 20, which @bacnet-js/client needs";
    if (!std::filesystem::exists(modules_dir() / "@bacnet-js" / "client"))
        return "@bacnet-js/client is not installed in " + modules_dir().string() +
               " (make peer installs it)";
    return "";
}

class Peer {
public:
    // Moves veth1 into the peer's namespace and gives it the peer's address.
    bool attach() {
        if (ns_.pid() <= 0 ||
            std::system(("ip link set veth1 netns " + std::to_string(ns_.pid())).c_str()) != 0)
            return false;
        return ns_.inside([] {
            return std::system((std::string("ip link set lo up && ip addr add ") + kPeerAddress +
                                "/24 dev veth1 && ip link set veth1 up")
                                   .c_str()) == 0;
        });
    }

    // One run of the peer script; its printed lines, with "exit=N" last.
    std::string run(const std::vector<std::string>& args) {
        std::string output;
        ns_.inside([&] {
            output = plxtest::command_output(command(args) + " 2>&1; echo exit=$?");
            return true;
        });
        return output;
    }

    // The peer script started in the background, its printed lines going to
    // the file; the process id, or -1.
    pid_t start(const std::vector<std::string>& args, const std::string& out) {
        pid_t pid = -1;
        ns_.inside([&] {
            pid = plxtest::spawn_tied({"/bin/sh", "-c", "exec " + command(args) + " >" + out});
            return pid > 0;
        });
        return pid;
    }

private:
    static std::string command(const std::vector<std::string>& args) {
        std::string command = "env NODE_PATH=" + modules_dir().string() +
                              " PEER_BROADCAST=" + kBroadcast + " node " + script();
        for (const std::string& a : args)
            command += " '" + a + "'";
        return command;
    }
    static std::string script() {
        return (std::filesystem::path(PLX_SOURCE_DIR) / "tests" / "interop" / "peer.js").string();
    }

    plxtest::NetNamespace ns_;
};

} // namespace interop
