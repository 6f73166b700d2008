// The gateway sample program (plxgwsample) with the real service that routes
// between its B/IP network and the rooms' virtual network, asked by the
// sample client plxbrowse on that service and on a second one, inside the
// test's own network namespace (the routers announce themselves by
// broadcast).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plx_netns.h"
#include "plx_process.h"
#include "service_node.h"

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kUdp = 47808;
constexpr uint32_t kBipNet = 1, kVirtualPort = 5, kVirtualNet = 5;
const std::string kServing = "Gateway sample: 3 rooms of 28 objects serve on port 5";

std::string program(const char* name) {
    return (plxtest::build_dir() / "bin" / name).string();
}

// What plxbrowse prints for a read through the service of the node, and its
// exit code after it.
std::string browse(const tsmltest::ServiceNode& node, const std::string& arguments) {
    node.env.use();
    return plxtest::command_output(program("plxbrowse") + " read " + arguments + "; echo $?");
}

// The gateway's service, with a B/IP port on 127.0.0.1 (network 1) and the
// rooms' virtual network 5; the client's own service on 127.0.0.2.
struct Gateway {
    tsmltest::ServiceNode node, client;
    std::unique_ptr<plxtest::ChildProcess> rooms;

    bool start() {
        node.bip_port("127.0.0.1", kUdp, kBipNet, "255.0.0.0");
        node.virtual_port(kVirtualPort, kVirtualNet);
        client.bip_port("127.0.0.2", kUdp, 0, "255.0.0.0");
        if (!node.start() || !client.start())
            return false;
        node.env.use();
        rooms = std::make_unique<plxtest::ChildProcess>(
            std::vector<std::string>{program("plxgwsample"), "5", "3"});
        return rooms->started() &&
               plxtest::wait_until([&] { return node.log().find(kServing) != std::string::npos; },
                                   10s);
    }
};

// The rooms answer a client of their own service, which reaches them through
// its router without leaving the process, and a client of another service
// over B/IP; the gateway keeps its link all along and stops on SIGTERM.
TEST(GatewaySample, RoomsAnswerClientsOfTheirOwnServiceAndOfAnother) {
    RUN_INSIDE_NAMESPACE();
    Gateway g;
    ASSERT_TRUE(g.start()) << g.node.log();
    struct Case {
        const char* what;
        const tsmltest::ServiceNode& through;
        std::string read, printed;
    };
    const Case cases[] = {
        {"the own service", g.node, "100002 8 100002 77", "value \"Pelorix room controller\"\n0\n"},
        {"the own service", g.node, "100001 0 10 77", "value \"Room temperature 10\"\n0\n"},
        {"another service", g.client, "100003 3 5 77", "value \"Presence 5\"\n0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browse(c.through, c.read), c.printed) << c.what << "\n" << g.node.log();
    EXPECT_EQ(g.node.log().find("Invalid Request"), std::string::npos) << g.node.log();

    ::kill(g.rooms->pid(), SIGTERM);
    EXPECT_EQ(g.rooms->wait_exit(), 0);
    EXPECT_NE(g.node.log().find("Gateway sample: 3 rooms stop"), std::string::npos);
}

// Arguments the program cannot serve are refused with its usage before
// anything starts.
TEST(GatewaySample, WrongArgumentsPrintTheUsage) {
    plxtest::StackEnv env;
    for (const char* arguments :
         {"", "5", "x 3", "0 3", "5 0", "5 65536", "5 3 4194301", "5 3 1 1"}) {
        const std::string command =
            program("plxgwsample") + " " + arguments + " 2>" + env.file("err") + "; echo $?";
        EXPECT_EQ(plxtest::command_output(command), "2\n") << arguments;
        EXPECT_NE(plxtest::slurp(env.file("err")).find("usage: plxgwsample"), std::string::npos)
            << arguments;
    }
}

} // namespace
