// Two real services joined by a point-to-point line: each has a B/IP port
// (10.0.1.1 on network 1, 10.0.2.1 on network 2) where a test application
// registers, and a PTP port on a pseudo-terminal; a relay joins the two
// terminals like a null-modem cable. A's application asks B's across the
// line, which A's router sets up on demand with its password.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "nl_harness.h"
#include "pipe_app.h"
#include "ptp_line.h"
#include "service_process.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

// Sent as the service data of A's request and compared byte for byte with what B's application
// receives, so the test needs no property behind it.
const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};
const Bytes kAnswer{0x3E, 0x44, 0x42, 0x3F};
// Written to both services as their idle limit. The link test allows twenty seconds beyond it
// before it expects the disconnect in the logs.
constexpr uint32_t kIdleSeconds = 3;

// One service: B/IP on 10.0.N.1 with network N, PTP on `line`.
struct Node {
    plxtest::StackEnv env;
    // Built from env, so it has to stay declared after it: members are constructed in the order of
    // their declaration.
    ServiceProcess service{env};
    Config config;
    std::optional<PipeApp> app;
    NADDRESS address{};
    const std::string ptp = "Nl\\Port_Table\\Entry1";

    // Only fills the configuration in memory. Nothing is written before start(), which lets the
    // fixture add the passwords first.
    Node(uint32_t network, const ptptest::Pty& line) {
        const std::string bip = "Nl\\Port_Table\\Entry0";
        config.string("Tsml", "ConnIPC", std::string("\\\\.\\pipe\\") + kPipeName)
            .dword("Nl", "Ptp_Term_Time_Value", kIdleSeconds)
            .dword("Nl\\Port_Table", "Num_Entries", 2)
            .dword(bip, "Port", 1)
            .dword(bip, "Dnet", network)
            .dword(bip, "Type", 0)
            .dword(bip, "Protocol", 1)
            .string(bip, "Nic", "10.0." + std::to_string(network) + ".1")
            .string(bip, "Secondary_Info", "/UDP:" + std::to_string(nltest::udp_of(network)))
            .dword(bip, "Connected", 1)
            .string(bip + "\\Bip", "This_Subnet_Mask", "255.255.255.0")
            .dword(ptp, "Port", 2)
            .dword(ptp, "Dnet", 0)
            .dword(ptp, "Type", 2)
            .dword(ptp, "Protocol", 2)
            .string(ptp, "Nic", line.slave())
            .string(ptp, "Secondary_Info", "")
            .dword(ptp, "Connected", 1);
    }
    bool start() {
        config.write(env.registry());
        env.use();
        if (!service.start_running())
            return false;
        TSML_REGISTER_MSG registration = register_request({kReadProperty});
        registration.data.apdu_timeout = 8000;
        // With no retries the single request has to survive the link being set up on demand, hence
        // the eight seconds. confirmation() waits fifteen, longer than this timeout.
        registration.data.retries = 0;
        app.emplace(service.pipe_path());
        auto ack = app->register_app(registration);
        if (!ack || ack->status != TSML_STATUS_OK)
            return false;
        // The answer carries the port's network; applications use the local form.
        address = ack->data.own_addr;
        address.remote = 0;
        address.net = 0;
        return true;
    }
    bool logged(const std::string& line, std::chrono::milliseconds limit = 10s) {
        return plxtest::wait_until([&] { return service.log().find(line) != std::string::npos; },
                                   limit);
    }
    // The side whose timer fires logs that it disconnects, while the other logs the indication it
    // receives. Either line counts, because which side is first is open.
    bool link_down(std::chrono::milliseconds limit) {
        return plxtest::wait_until(
            [&] {
                const std::string log = service.log();
                return log.find("NL: Disconnecting PTP") != std::string::npos ||
                       log.find("NL: Received PTP disconnect indication") != std::string::npos;
            },
            limit);
    }
    // The application's connection goes before the service is told to end, and the exit is awaited
    // only if the signal could be sent.
    ~Node() {
        app.reset();
        if (service.signal(SIGTERM))
            service.wait_exit();
    }
};

class PtpLine : public ::testing::Test {
protected:
    // Terminals and relay are declared before the nodes, so they are destroyed after them and the
    // line outlives both services.
    ptptest::Pty lineA_, lineB_;
    ptptest::Relay cable_{lineA_, lineB_};
    std::optional<Node> a_, b_;
    uint32_t id_ = 0;

    // A calls B with `password`; B accepts the passwords listed.
    bool start(const std::string& password, const std::vector<std::string>& accepted) {
        a_.emplace(1, lineA_);
        b_.emplace(2, lineB_);
        // Both settings must be in place before start() writes the configurations. A is told that
        // network 2 lies beyond its line, the network ask() addresses.
        a_->config.string(a_->ptp, "Ptp_Password", password).strings(a_->ptp, "Ptp_Dnets", {"2"});
        b_->config.strings(b_->ptp + "\\Ptp", "In_Passwords", accepted);
        return b_->start() && a_->start();
    }
    // A's application asks B's application at network 2.
    uint16_t ask() {
        // start() has reduced B's address to its local form, so the network is put back here:
        // remote 1 and net 2 send the request to A's router.
        NADDRESS to = b_->address;
        to.remote = 1;
        to.net = 2;
        return a_->app->status(transaction_request(HIGH_REQ_CONF_SERV, 0, ++id_, a_->address, to,
                                                   kReadProperty, kReadRequest));
    }
    std::optional<Message> confirmation() {
        // Takes one confirmation only. If its id is not that of the latest ask(), the result is
        // empty and no further message is tried.
        auto m = a_->app->next(LOW_REQ_CONFIRMATION, 15s);
        return m && m->head.tsm_id == id_ ? m : std::nullopt;
    }
    std::string logs() const { return a_->service.log() + "\n----\n" + b_->service.log(); }
};

TEST_F(PtpLine, RequestSetsTheLinkUpCrossesItBothWaysAndTheIdleTimerTakesItDown) {
    NL_IN_NETNS();
    ASSERT_TRUE(start("Kx3secret", {"other", "Kx3secret"})) << logs();
    ASSERT_EQ(ask(), TSML_STATUS_OK) << logs();
    EXPECT_TRUE(a_->logged("NL: Start PTP connection...")) << logs();

    auto ind = b_->app->next(LOW_REQ_CONF_SERV_IND, 15s);
    ASSERT_TRUE(ind) << logs();
    EXPECT_EQ(ind->data, kReadRequest);
    EXPECT_EQ(ind->params().peer_addr.net, 1u) << "the requester is behind B's PTP port";
    EXPECT_EQ(0, std::memcmp(ind->params().peer_addr.mac, a_->address.mac, 6));
    // The index and id of the indication tie this answer to the transaction B's service holds open
    // for the request.
    ASSERT_EQ(b_->app->status(record_message(HIGH_REQ_CONF_SERV_RESPONSE, ind->head.tsm_index,
                                             ind->head.tsm_id, kAnswer)),
              TSML_STATUS_OK);
    auto m = confirmation();
    ASSERT_TRUE(m) << logs();
    EXPECT_EQ(m->confirm().term_code, 0);
    EXPECT_EQ(m->data, kAnswer);

    // Either side's idle timer may end the link first; both see it go down.
    for (Node* n : {&*a_, &*b_})
        EXPECT_TRUE(n->link_down(std::chrono::seconds(kIdleSeconds + 20))) << logs();
    // Searched after the link has gone down, so the logs of both services cover setup, transfer
    // and disconnect.
    EXPECT_EQ(logs().find("Kx3secret"), std::string::npos) << "a password reached a log";
}

TEST_F(PtpLine, WrongPasswordIsRefusedAndTheRequestGoesNowhere) {
    NL_IN_NETNS();
    ASSERT_TRUE(start("Zq7guess", {"Kx3secret"})) << logs();
    // This status only says that A's service took the request. The refusal on the line comes later
    // and shows in the log.
    ASSERT_EQ(ask(), TSML_STATUS_OK) << logs();
    EXPECT_TRUE(a_->logged("NL: Start PTP connection...")) << logs();
    EXPECT_TRUE(a_->logged("NL: Received PTP disconnect indication from DL", 20s)) << logs();
    // One second is enough here, since A has already seen the line refused.
    EXPECT_FALSE(b_->app->next(LOW_REQ_CONF_SERV_IND, 1s)) << "nothing reached B's application";
    EXPECT_EQ(b_->service.log().find("NL: Received PTP connect indication"), std::string::npos);
    EXPECT_EQ(logs().find("Zq7guess"), std::string::npos) << "a password reached a log";
}

} // namespace
