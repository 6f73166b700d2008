// The network layer with applications on a port: malformed NPDUs from a
// table of cases, delivery upward, the transmit path, and the aging of
// markers for networks that could not be found.
#include <cstring>

#include <gtest/gtest.h>

#include "three_stations.h"

namespace {

using nltest::cat;
using nltest::expect_frame;
using nltest::Octets;
using nltest::Station;

// An empty mac gives mac_len 0 and leaves the zeroed octets alone; memcpy is skipped because
// data() of an empty vector may be null. With net 0xFFFF this makes the global broadcast address
// used below. The length of mac is not checked against the room in a.mac, so callers pass at most
// the six octets of a station.
NADDRESS address(uint8_t remote, uint16_t net, const Octets& mac) {
    NADDRESS a{};
    a.form = 0x82;
    a.remote = remote;
    a.net = net;
    a.mac_len = static_cast<uint8_t>(mac.size());
    if (!mac.empty())
        std::memcpy(a.mac, mac.data(), mac.size());
    return a;
}

struct LayerTest : nltest::ThreeStations {
    // Ports 1 to 3 are configured, but only port 1 is opened by an application, so delivered()
    // holds what came up through app_port. The values passed in go into the Nl section of the
    // store before the layer reads it, which is how a test shortens timeouts or shrinks pools.
    void start(std::vector<std::pair<std::string, uint32_t>> values = {}) {
        start_stack(nltest::store_body({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, values));
        // A failed ASSERT inside start_stack returns from that function only. Without this check
        // the next line would use a stack that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(stack->open_port(1, &app_port), 0u);
        drain_all();
    }
    NL_PORT* app_port = nullptr;
};

// Every case is sent from network 1 and must raise the one counter named for it. The cut cases
// announce more than they carry: in "DADR cut" the length octet says 5 and three octets follow,
// and in "routing table info cut" the info length is 3 with one octet present.
TEST_F(LayerTest, MalformedNpdusAreDroppedOrRejected) {
    NL_IN_NETNS();
    start();
    struct Case {
        const char* name;
        Octets npdu;
        uint32_t counter; // NL_DROP_... that counts it
        Octets reply;     // the reject sent back, when one is
    } cases[] = {
        {"one octet", {0x01}, NL_DROP_SHORT, {}},
        {"DNET cut", {0x01, 0x20, 0x00}, NL_DROP_SHORT, {}},
        {"DADR cut", {0x01, 0x20, 0x00, 0x02, 0x05, 1, 2, 3}, NL_DROP_SHORT, {}},
        {"SADR cut", {0x01, 0x08, 0x00, 0x09, 0x03, 1}, NL_DROP_SHORT, {}},
        {"hop count cut", {0x01, 0x20, 0x00, 0x02, 0x00}, NL_DROP_SHORT, {}},
        {"message type cut", {0x01, 0x80}, NL_DROP_SHORT, {}},
        {"vendor cut", {0x01, 0x80, 0x85, 0x01}, NL_DROP_SHORT, {}},
        {"version 2", {0x02, 0x00, 0x10, 0x08}, NL_DROP_VERSION, {}},
        {"hop count spent",
         {0x01, 0x20, 0x00, 0x02, 0x00, 0x01, 0x10, 0x08},
         NL_DROP_HOP_COUNT,
         {}},
        {"who-is one octet", {0x01, 0x80, 0x00, 0x05}, NL_DROP_MALFORMED, {}},
        {"i-am empty", {0x01, 0x80, 0x01}, NL_DROP_MALFORMED, {}},
        {"could-be cut", {0x01, 0x80, 0x02, 0x00, 0x05}, NL_DROP_MALFORMED, {}},
        {"reject cut", {0x01, 0x80, 0x03, 0x01}, NL_DROP_MALFORMED, {}},
        {"routing table cut",
         {0x01, 0x80, 0x06, 0x02, 0x00, 0x05, 0x01, 0x00},
         NL_DROP_MALFORMED,
         {}},
        {"routing table info cut",
         {0x01, 0x80, 0x06, 0x01, 0x00, 0x05, 0x01, 0x03, 0xAA},
         NL_DROP_MALFORMED,
         {}},
        {"who-is for every network", {0x01, 0x80, 0x00, 0xFF, 0xFF}, NL_DROP_IGNORED, {}},
        {"ack", {0x01, 0x80, 0x07, 0x00}, NL_DROP_IGNORED, {}},
        {"source of length 0", {0x01, 0x08, 0x00, 0x09, 0x00, 0x10, 0x08}, NL_DROP_BAD_ADDRESS, {}},
        {"back to its own network",
         {0x01, 0x20, 0x00, 0x01, 0x00, 0xFF, 0x10, 0x08},
         NL_DROP_SAME_PORT,
         {}},
        {"unknown message",
         {0x01, 0x80, 0x0A},
         NL_DROP_REJECTED,
         {0x01, 0x80, 0x03, 0x03, 0x00, 0x01}},
        {"vendor message",
         {0x01, 0x80, 0x80, 0x01, 0x02},
         NL_DROP_REJECTED,
         {0x01, 0x80, 0x03, 0x03, 0x00, 0x01}},
        {"loop: own network as source",
         {0x01, 0x08, 0x00, 0x02, 0x01, 0x07, 0x10, 0x08},
         NL_DROP_REJECTED,
         {0x01, 0x80, 0x03, 0x00, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share a counter and the stack lives through the whole table, so the check
        // is on the difference of one and not on an absolute value.
        const uint32_t before = stack->drops(c.counter);
        s1->send_to_router(c.npdu);
        EXPECT_TRUE(plxtest::wait_until([&] { return stack->drops(c.counter) == before + 1; }));
        // A case without a reply must leave the station silent for 50 ms. A case with one gets it
        // as a unicast frame (function 0x0A): for the unknown message 0x0A that is a reject with
        // reason 3 and network 1, for the loop case reason 0 and network 2.
        if (c.reply.empty())
            EXPECT_TRUE(s1->quiet(50));
        else
            expect_frame(*s1, 0x0A, c.reply);
    }
    // Some cases carry a whole APDU (0x10, 0x08) behind a bad header, such as the spent hop count,
    // so this shows that the header alone decides.
    EXPECT_TRUE(stack->delivered().empty());
    const std::string log = stack->log();
    EXPECT_NE(log.find("NL: Source Address in the NL header has zero length"), std::string::npos);
    EXPECT_NE(log.find("NL: Network loop detected"), std::string::npos);
    EXPECT_NE(log.find("NL: Rejecting unknown network layer message"), std::string::npos);
}

TEST_F(LayerTest, ReceivedApdusReachTheApplicationsOfTheirPort) {
    NL_IN_NETNS();
    start();
    // Local, expecting a reply; then from network 2 to this station's MAC on
    // network 1 (delivered here, not forwarded); then a global broadcast.
    s1->send_to_router({0x01, 0x05, 0x10, 0x08});
    // The destination is network 1 with the six octets of the router's own address there, so the
    // frame arrives on port 2 and ends at the application of port 1.
    s2->send_to_router(
        cat({{0x01, 0x20, 0x00, 0x01, 0x06}, nltest::mac_of(1, 1), {0xFF, 0x10, 0x09}}));
    s2->broadcast({0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x0A});
    // The indexes below take the deliveries in the order the frames were sent.
    ASSERT_TRUE(stack->wait_delivered(3));
    const auto d = stack->delivered();
    EXPECT_EQ(d[0].port_id, 1);
    EXPECT_EQ(d[0].apdu, (Octets{0x10, 0x08}));
    // Both values come from the control octet 0x05: its two low bits give priority 1, and bit 0x04
    // says that a reply is expected.
    EXPECT_EQ(d[0].priority, 1);
    EXPECT_EQ(d[0].expecting_reply, 1);
    // The first frame named no source network. The layer fills in the number of the receiving
    // port, 1, but leaves remote at 0, so the pair tells a neighbour from a routed sender.
    EXPECT_EQ(d[0].source.remote, 0);
    EXPECT_EQ(d[0].source.net, 1);
    EXPECT_EQ(Octets(d[0].source.mac, d[0].source.mac + d[0].source.mac_len), s1->mac());
    EXPECT_EQ(d[1].apdu, (Octets{0x10, 0x09}));
    EXPECT_EQ(d[1].source.remote, 1);
    EXPECT_EQ(d[1].source.net, 2);
    // The frame named network 1 explicitly, yet the application sees a local destination, because
    // that is the network of its own port.
    EXPECT_EQ(d[1].destination.remote, 0);
    EXPECT_EQ(d[2].apdu, (Octets{0x10, 0x0A}));
    EXPECT_EQ(d[2].destination.net, 0xFFFF);
    EXPECT_EQ(d[2].source.net, 2);
    // The global broadcast reached network 1 with its source; the frame to
    // this station did not.
    expect_frame(
        *s1, 0x0B,
        cat({{0x01, 0x28, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x06}, s2->mac(), {0xFE, 0x10, 0x0A}}));
    EXPECT_TRUE(s1->quiet(100));
}

// The same APDU is sent to three kinds of destination, and the header each station receives shows
// which address fields the layer adds on the way.
TEST_F(LayerTest, TransmitPathForLocalRemoteAndGlobalDestinations) {
    NL_IN_NETNS();
    start();
    // The port's own address in its local form, with remote and net both 0. This is the form the
    // layer accepts as a source.
    const NADDRESS own = address(0, 0, nltest::mac_of(1, 1));
    ASSERT_EQ(stack->transmit(app_port, own, address(0, 0, s1->mac()), {0x10, 0x08}), 0u);
    expect_frame(*s1, 0x0A, {0x01, 0x00, 0x10, 0x08});
    ASSERT_EQ(stack->transmit(app_port, own, address(1, 2, s2->mac()), {0x10, 0x08}), 0u);
    // Network 2 is directly connected, so the destination fields are gone on the last hop, while
    // source network 1 and the sender's six address octets are added for the answer to find its
    // way back.
    expect_frame(*s2, 0x0A,
                 cat({{0x01, 0x08, 0x00, 0x01, 0x06}, nltest::mac_of(1, 1), {0x10, 0x08}}));
    ASSERT_EQ(stack->transmit(app_port, own, address(1, 0xFFFF, {}), {0x10, 0x08}), 0u);
    // On the sender's own network the broadcast has no source and the full hop count 0xFF. On
    // network 3 it has passed the router, so it carries the source and 0xFE.
    expect_frame(*s1, 0x0B, {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x08});
    expect_frame(*s3, 0x0B,
                 cat({{0x01, 0x28, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x06},
                      nltest::mac_of(1, 1),
                      {0xFE, 0x10, 0x08}}));
    ASSERT_TRUE(stack->wait_delivered(1)) << "the sender's own port gets the global copy";
    // Station 2 got the global broadcast as well; it must be read away or it would be taken for
    // the search frame expected next.
    s2->drain();
    // An unknown network is searched for on every port.
    ASSERT_EQ(stack->transmit(app_port, own, address(1, 50, {0x01}), {0x10, 0x08}), 0u);
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x00, 0x00, 0x32});
    // A unit whose source is not the port's own address is refused.
    EXPECT_EQ(stack->transmit(app_port, address(1, 1, nltest::mac_of(1, 1)), address(0, 0, {}),
                              {0x10, 0x08}),
              NL_ST_BAD_UNIT);
    // The form is right here, but the address belongs to station 1 and not to the port.
    EXPECT_EQ(stack->transmit(app_port, address(0, 0, s1->mac()), address(0, 0, {}), {0x10, 0x08}),
              NL_ST_BAD_UNIT);
}

// The units carry their index as payload and the priorities 3, 0, 3, 1. Highest priority goes
// first and equal ones keep their order, so 0 and 2 come before 3, and 1 is last.
TEST_F(LayerTest, QueuedUnitsAreDeliveredByPriority) {
    NL_IN_NETNS();
    start();
    const NADDRESS own = address(0, 0, nltest::mac_of(1, 1));
    // Four APDUs to the station itself, queued in one go on the worker.
    stack->on_worker([&] {
        // All four must be queued in a single job: the worker calls NlProcess only after its jobs
        // have run, so none can be delivered before the last is queued.
        const uint8_t priorities[] = {3, 0, 3, 1};
        for (uint8_t i = 0; i < 4; ++i) {
            PDU_HANDLE pdu = PDUAlloc(64);
            PDUSetDataSize(pdu, 1);
            PDUGetDataPtr(pdu)[0] = i;
            NL_DATA_UNIT u{app_port, own, own, pdu, priorities[i], 0};
            EXPECT_EQ(NlTransmit(&u), 0u);
        }
    });
    ASSERT_TRUE(stack->wait_delivered(4));
    const auto d = stack->delivered();
    const Octets order = {d[0].apdu[0], d[1].apdu[0], d[2].apdu[0], d[3].apdu[0]};
    EXPECT_EQ(order, (Octets{0, 2, 3, 1}));
    EXPECT_TRUE(s1->quiet(100)) << "sent to itself, not to the network";
}

TEST_F(LayerTest, UnreachableMarkersAgeOutAndNeverCrowdOutRoutes) {
    NL_IN_NETNS();
    // A route pool of 4 leaves room for one marker; markers live ten search
    // times of 100 ms.
    start({{"Max_Known_Dnets", 4}, {"Find_Dnet_Timeout", 100}});
    // A broadcast on the given network: DNET, address length 0 and hop count 0xFF. The network
    // number has to fit the low octet.
    auto to = [](uint8_t net) { return Octets{0x01, 0x20, 0x00, net, 0x00, 0xFF, 0x10, 0x08}; };
    auto reject = [](uint8_t net) { return Octets{0x01, 0x80, 0x03, 0x01, 0x00, net}; };
    s1->send_to_router(to(50));
    expect_frame(*s1, 0x0A, reject(50));
    s1->send_to_router(to(51));
    expect_frame(*s1, 0x0A, reject(51));
    // Drops the search frames for 50 and 51, so that the next search seen at station 2 is a new
    // one.
    s2->drain();
    // 51 replaced 50: 50 is searched for again, 51 is refused at once.
    s1->send_to_router(to(50));
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x00, 0x00, 0x32});
    expect_frame(*s1, 0x0A, reject(50));
    s2->drain();
    s3->drain();
    // Four routes fill the pool although a marker is in it.
    s3->broadcast({0x01, 0x80, 0x01, 0x00, 0x3C, 0x00, 0x3D, 0x00, 0x3E, 0x00, 0x3F});
    s1->drain();
    // The last network of the list is the one that would have found no room had a marker kept its
    // place.
    s1->send_to_router(to(0x3F));
    expect_frame(
        *s3, 0x0A,
        cat({{0x01, 0x28, 0x00, 0x3F, 0x00, 0x00, 0x01, 0x06}, s1->mac(), {0xFE, 0x10, 0x08}}));
    // Once the markers aged out, a network is searched for again.
    s1->send_to_router(to(52));
    expect_frame(*s1, 0x0A, reject(52));
    // Serves as the wait too: drain ends only after 1200 ms without a frame, longer than the 1000
    // ms a marker lives. It also removes the first search for 52, which would otherwise satisfy
    // the check below.
    s2->drain(1200);
    s1->send_to_router(to(52));
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x00, 0x00, 0x34});
}

} // namespace
