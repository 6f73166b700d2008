// Two services on BACnet Ethernet, each in a network namespace of its own,
// joined by a veth pair: A's application asks, B's answers, and the frames
// on the wire are read back octet by octet. The test runs itself again in a
// namespace (A's); B's namespace is held by a child process.
#include <sys/wait.h>

#include <optional>

#include "dl_netns.h"
#include "packet_wire.h"
#include "pipe_app.h"
#include "plx_namespace.h"
#include "service_process.h"

namespace {

using namespace tsmltest;

const Bytes kReadRequest{0x0C, 0x02, 0x00, 0x00, 0x01, 0x19, 0x4D};

// The next frame from the station that carries an APDU of the type (the
// upper four bits of its first octet) in an NPDU without network addresses.
Bytes next_apdu(dltest::PacketWire& wire, const Bytes& source, uint8_t apduType) {
    const std::string frame = wire.next([&](const std::string& f, bool) {
        const auto* o = reinterpret_cast<const uint8_t*>(f.data());
        return f.size() >= 20 && Bytes(o + 6, o + 12) == source && o[17] == 0x01 &&
               (o[18] & 0xA8) == 0 && (o[19] & 0xF0) == apduType;
    });
    return Bytes(frame.begin(), frame.end());
}

struct Node {
    plxtest::StackEnv env;
    ServiceProcess service{env};
    std::optional<PipeApp> app;
    NADDRESS address{};

    bool start(const char* nic) {
        Config c = Config::one_port(0, nic, "");
        c.write(env.registry());
        env.use();
        return service.start_running();
    }
    bool connect(const TSML_REGISTER_MSG& registration) {
        app.emplace(service.pipe_path());
        auto ack = app->register_app(registration);
        if (!ack || ack->status != TSML_STATUS_OK)
            return false;
        address = ack->data.own_addr;
        return true;
    }
    std::optional<Answer> manage(const Bytes& block) {
        auto answer = app->request(header_message(HIGH_REQ_IOCTL, block));
        return answer ? decode_answer(*answer) : std::nullopt;
    }
    ~Node() {
        app.reset();
        if (service.signal(SIGTERM))
            service.wait_exit();
    }
};

TEST(EthernetServices, ConfirmedRequestBetweenTwoNamespaces) {
    RUN_INSIDE_NAMESPACE();
    plxtest::NetNamespace other;
    ASSERT_GT(other.pid(), 0);
    ASSERT_EQ(std::system(("ip link set veth1 netns " + std::to_string(other.pid())).c_str()), 0);
    Node a;
    Node b;
    ASSERT_TRUE(other.inside([&] {
        return std::system("ip link set lo up && ip link set veth1 up") == 0 && b.start("veth1");
    })) << b.service.log();
    ASSERT_TRUE(a.start("veth0")) << a.service.log();
    ASSERT_TRUE(a.connect(register_request({kWhoIs})));
    ASSERT_TRUE(b.connect(register_request({kReadProperty})));
    ASSERT_EQ(a.address.mac_len, 6u);
    const Bytes macA(a.address.mac, a.address.mac + 6);
    const Bytes macB(b.address.mac, b.address.mac + 6);

    dltest::PacketWire wire("veth0", ETH_P_ALL);
    ASSERT_EQ(a.app->status(transaction_request(HIGH_REQ_CONF_SERV, 0, 1, a.address, b.address,
                                                kReadProperty, kReadRequest)),
              TSML_STATUS_OK);
    auto ind = b.app->next(LOW_REQ_CONF_SERV_IND);
    ASSERT_TRUE(ind) << a.service.log() << b.service.log();
    EXPECT_EQ(ind->data, kReadRequest);
    const TSML_TRANS_PARAMS params = ind->params();
    EXPECT_EQ(Bytes(params.peer_addr.mac, params.peer_addr.mac + 6), macA);

    // The request: 802.3 header, LLC, NPDU expecting a reply, the confirmed
    // request's header and the service data, padded to 60 octets.
    const Bytes request = next_apdu(wire, macA, 0x00);
    ASSERT_EQ(request.size(), 60u);
    const size_t npdu = 2 + 4 + kReadRequest.size();
    Bytes head = macB;
    head.insert(head.end(), macA.begin(), macA.end());
    head.insert(head.end(), {0x00, static_cast<uint8_t>(3 + npdu), 0x82, 0x82, 0x03, 0x01, 0x04});
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 19), head);
    EXPECT_EQ(request[22], kReadProperty);
    EXPECT_EQ(Bytes(request.begin() + 23, request.begin() + 23 + kReadRequest.size()),
              kReadRequest);
    EXPECT_EQ(Bytes(request.begin() + 30, request.end()), Bytes(30, 0)) << "padding";

    const Bytes answer{0x3E, 0x44, 0x42, 0x3F};
    ASSERT_EQ(b.app->status(record_message(HIGH_REQ_CONF_SERV_RESPONSE, ind->head.tsm_index,
                                           ind->head.tsm_id, answer)),
              TSML_STATUS_OK);
    auto confirmation = a.app->next(LOW_REQ_CONFIRMATION);
    ASSERT_TRUE(confirmation) << a.service.log();
    EXPECT_EQ(confirmation->confirm().term_code, 0);
    EXPECT_EQ(confirmation->data, answer);
    const Bytes reply = next_apdu(wire, macB, 0x30);
    ASSERT_EQ(reply.size(), 60u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 6), macA);
    EXPECT_EQ(Bytes(reply.begin() + 6, reply.begin() + 12), macB);
    EXPECT_EQ(Bytes(reply.begin() + 14, reply.begin() + 18), (Bytes{0x82, 0x82, 0x03, 0x01}));

    // A data-link code of B/IP on an Ethernet port: the port is of the wrong kind.
    auto refused = a.manage(Block().code(256).unsigned_value(1).done());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, 5u);
    auto info = a.manage(Block().code(66).unsigned_value(1).done());
    ASSERT_TRUE(info);
    ASSERT_EQ(info->values.size(), 7u);
    EXPECT_EQ(info->u(3), 0u) << "Ethernet";
    EXPECT_EQ(info->text(4), "veth0");
}

} // namespace
