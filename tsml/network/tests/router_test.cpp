// A router with three B/IP ports on three networks, inside a network
// namespace of the test's own: what it announces, relays, searches for and
// rejects, octet by octet.
#include <gtest/gtest.h>

#include "three_stations.h"

namespace {

using nltest::cat;
using nltest::expect_frame;
using nltest::Octets;
using nltest::Station;

const Octets kWhoIsApdu = {0x10, 0x08};

std::string three_ports(std::vector<std::pair<std::string, uint32_t>> values = {}) {
    values.push_back({"Find_Dnet_Timeout", 300});
    return nltest::store_body({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, values);
}

// Three stations (10.0.N.2) and the router.
struct RouterTest : nltest::ThreeStations {
    void start(const std::string& body = three_ports()) { start_stack(body); }
};

TEST_F(RouterTest, AnnouncesItsNetworksAndAsksForOthersOnStart) {
    NL_IN_NETNS();
    start();
    struct Expected {
        Station* station;
        Octets i_am;
    } cases[] = {{s1.get(), {0x01, 0x80, 0x01, 0x00, 0x02, 0x00, 0x03}},
                 {s2.get(), {0x01, 0x80, 0x01, 0x00, 0x01, 0x00, 0x03}},
                 {s3.get(), {0x01, 0x80, 0x01, 0x00, 0x01, 0x00, 0x02}}};
    for (const auto& c : cases) {
        auto i_am = c.station->receive();
        ASSERT_TRUE(i_am.has_value());
        EXPECT_EQ(i_am->function, 0x0B);
        EXPECT_EQ(i_am->npdu, c.i_am);
        auto who_is = c.station->receive();
        ASSERT_TRUE(who_is.has_value());
        EXPECT_EQ(who_is->npdu, (Octets{0x01, 0x80, 0x00}));
    }
    EXPECT_NE(stack->log().find("NL: Used config: Find_Dnet_Timeout=300"), std::string::npos);
    EXPECT_NE(stack->log().find("NL: Used config: Init_Rt_Writes_Config=0"), std::string::npos);
}

TEST_F(RouterTest, RelaysToTheFinalNetworkWithSourceAddedAndNoDestination) {
    NL_IN_NETNS();
    start();
    drain_all();
    // To station 10.0.2.2 on network 2, and a broadcast on network 3.
    s1->send_to_router(cat({{0x01, 0x20, 0x00, 0x02, 0x06}, s2->mac(), {0xFF}, kWhoIsApdu}));
    expect_frame(*s2, 0x0A, cat({{0x01, 0x08, 0x00, 0x01, 0x06}, s1->mac(), kWhoIsApdu}));
    s1->send_to_router(cat({{0x01, 0x20, 0x00, 0x03, 0x00, 0xFF}, kWhoIsApdu}));
    expect_frame(*s3, 0x0B, cat({{0x01, 0x08, 0x00, 0x01, 0x06}, s1->mac(), kWhoIsApdu}));
    EXPECT_TRUE(s1->quiet());
}

TEST_F(RouterTest, GlobalBroadcastIsFloodedWithItsSource) {
    NL_IN_NETNS();
    start();
    drain_all();
    s1->broadcast(cat({{0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF}, kWhoIsApdu}));
    const Octets flooded =
        cat({{0x01, 0x28, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x06}, s1->mac(), {0xFE}, kWhoIsApdu});
    expect_frame(*s2, 0x0B, flooded);
    expect_frame(*s3, 0x0B, flooded);
    EXPECT_TRUE(s1->quiet());
}

TEST_F(RouterTest, UnknownNetworkIsSearchedAndTheFrameSentOnceLearnt) {
    NL_IN_NETNS();
    start();
    drain_all();
    s1->send_to_router(cat({{0x01, 0x20, 0x00, 0x09, 0x01, 0x05, 0xFF}, kWhoIsApdu}));
    const Octets who_is_9 = {0x01, 0x80, 0x00, 0x00, 0x09};
    expect_frame(*s2, 0x0B, who_is_9);
    expect_frame(*s3, 0x0B, who_is_9);
    EXPECT_TRUE(s1->quiet(100)) << "the search is not made on the asking network";
    // Station 3 is the router to network 9.
    s3->broadcast({0x01, 0x80, 0x01, 0x00, 0x09});
    expect_frame(*s3, 0x0A,
                 cat({{0x01, 0x28, 0x00, 0x09, 0x01, 0x05, 0x00, 0x01, 0x06},
                      s1->mac(),
                      {0xFE},
                      kWhoIsApdu}));
    // The announcement travels on, with a header of the router's own.
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x09});
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x09});
    // Now known: a Who-Is-Router-To-Network for it is answered.
    s1->broadcast({0x01, 0x80, 0x00, 0x00, 0x09});
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x09});
}

TEST_F(RouterTest, NetworkNotFoundIsRejectedThenRejectedAtOnceUntilAnnounced) {
    NL_IN_NETNS();
    start();
    drain_all();
    const Octets to_77 = cat({{0x01, 0x20, 0x00, 0x4D, 0x00, 0xFF}, kWhoIsApdu});
    const Octets reject_77 = {0x01, 0x80, 0x03, 0x01, 0x00, 0x4D};
    s1->send_to_router(to_77);
    s1->send_to_router(to_77); // same source: one reject for both
    expect_frame(*s1, 0x0A, reject_77);
    EXPECT_TRUE(s1->quiet(400));
    s2->drain();
    s3->drain();
    s1->send_to_router(to_77);
    expect_frame(*s1, 0x0A, reject_77);
    EXPECT_TRUE(s2->quiet(100)) << "no new search for a network marked unreachable";
    s3->broadcast({0x01, 0x80, 0x01, 0x00, 0x4D});
    s1->drain();
    s1->send_to_router(to_77);
    expect_frame(
        *s3, 0x0A,
        cat({{0x01, 0x28, 0x00, 0x4D, 0x00, 0x00, 0x01, 0x06}, s1->mac(), {0xFE}, kWhoIsApdu}));
}

TEST_F(RouterTest, WhoIsRouterIsAnsweredOrAskedFurther) {
    NL_IN_NETNS();
    start();
    drain_all();
    s1->broadcast({0x01, 0x80, 0x00, 0x00, 0x03});
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x03});
    s1->broadcast({0x01, 0x80, 0x00});
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x02, 0x00, 0x03});
    // Unknown to this router: asked on the other networks on the asker's behalf.
    s1->broadcast({0x01, 0x80, 0x00, 0x00, 0x2C});
    const Octets further = cat({{0x01, 0x88, 0x00, 0x01, 0x06}, s1->mac(), {0x00, 0x00, 0x2C}});
    expect_frame(*s2, 0x0B, further);
    expect_frame(*s3, 0x0B, further);
    EXPECT_TRUE(s1->quiet(100));
}

TEST_F(RouterTest, IAmRouterListingAnOwnNetworkIsRejectedAndNotPassedOn) {
    NL_IN_NETNS();
    start();
    drain_all();
    s1->broadcast({0x01, 0x80, 0x01, 0x00, 0x07, 0x00, 0x02});
    expect_frame(*s1, 0x0A, {0x01, 0x80, 0x03, 0x00, 0x00, 0x02});
    EXPECT_TRUE(s2->quiet(200)) << "not passed on";
    EXPECT_TRUE(s3->quiet(100)) << "not passed on";
}

TEST_F(RouterTest, BusyNetworkHoldsFramesUntilAvailable) {
    NL_IN_NETNS();
    start(three_ports({{"Router_Busy_Timeout", 5000}}));
    drain_all();
    s3->broadcast({0x01, 0x80, 0x01, 0x00, 0x09});
    drain_all();
    // An empty list covers every network behind its sender: passed on with
    // them listed.
    s3->broadcast({0x01, 0x80, 0x04});
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x04, 0x00, 0x09});
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x04, 0x00, 0x09});
    s1->send_to_router(cat({{0x01, 0x20, 0x00, 0x09, 0x01, 0x05, 0xFF}, kWhoIsApdu}));
    EXPECT_TRUE(s3->quiet(200)) << "held while the network is busy";
    s3->broadcast({0x01, 0x80, 0x05, 0x00, 0x09});
    expect_frame(*s3, 0x0A,
                 cat({{0x01, 0x28, 0x00, 0x09, 0x01, 0x05, 0x00, 0x01, 0x06},
                      s1->mac(),
                      {0xFE},
                      kWhoIsApdu}));
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x05, 0x00, 0x09});
    expect_frame(*s2, 0x0B, {0x01, 0x80, 0x05, 0x00, 0x09});
}

TEST_F(RouterTest, FrameTooLongForTheNextNetworkIsRejected) {
    NL_IN_NETNS();
    start();
    drain_all();
    // 1497 octets arrive; the source address the router adds makes them too
    // many for network 2.
    Octets npdu = cat({{0x01, 0x20, 0x00, 0x02, 0x00, 0xFF}, kWhoIsApdu});
    npdu.resize(1497, 0x00);
    s1->send_to_router(npdu);
    expect_frame(*s1, 0x0A, {0x01, 0x80, 0x03, 0x04, 0x00, 0x02});
    EXPECT_TRUE(s2->quiet(100));
    EXPECT_NE(stack->log().find("NL: Cannot relay a packet: too long to fit underlying media"),
              std::string::npos);
}

const Octets kFullTable = {0x01, 0x84, 0x07, 0x03, 0x00, 0x01, 0x01, 0x00,
                           0x00, 0x02, 0x02, 0x00, 0x00, 0x03, 0x03, 0x00};

// The I-Am-Router-To-Network station 1 hears after a change: networks 2 and 3.
const Octets kAnnounceToStation1 = {0x01, 0x80, 0x01, 0x00, 0x02, 0x00, 0x03};

// Station 1 sends an Initialize-Routing-Table with one entry (DNET, port id):
// an empty Ack and the announcements follow whatever became of the entry.
void send_entry(RouterTest& t, uint8_t dnet, uint8_t port_id, const Octets& info = {}) {
    t.s1->send_to_router(cat(
        {{0x01, 0x80, 0x06, 0x01, 0x00, dnet, port_id, static_cast<uint8_t>(info.size())}, info}));
    expect_frame(*t.s1, 0x0A, {0x01, 0x80, 0x07, 0x00});
    expect_frame(*t.s1, 0x0B, kAnnounceToStation1);
    t.drain_all();
}

// The router's table, read by station 1, is the one it started with.
void expect_full_table(RouterTest& t) {
    t.s1->send_to_router({0x01, 0x80, 0x06, 0x00});
    expect_frame(*t.s1, 0x0A, kFullTable);
}

// Whether the router logged this about an entry station 1 sent.
bool logged_entry(RouterTest& t, const std::string& entry) {
    return t.stack->log().find(
               "WARNING: NL: Initialize-Routing-Table from 0a:00:01:02:ba:c0 on port 1 "
               "(network 1): " +
               entry) != std::string::npos;
}

TEST_F(RouterTest, InitializeRoutingTableReadsTheTableAndRefusesRenumbering) {
    NL_IN_NETNS();
    start();
    drain_all();
    // Count 0: the whole table, asking for an answer.
    s1->send_to_router({0x01, 0x80, 0x06, 0x00});
    expect_frame(*s1, 0x0A, kFullTable);
    // A port id that does not exist: rejected, nothing changed.
    s1->send_to_router({0x01, 0x80, 0x06, 0x01, 0x00, 0x05, 0x09, 0x00});
    expect_frame(*s1, 0x0A, {0x01, 0x80, 0x03, 0x00, 0x00, 0x05});
    // Port 1 told it is network 2 (info octets skipped): that would renumber
    // port 1 and take port 2 down, so the entry is refused; the empty Ack and
    // the announcements still follow, with both ports on their networks.
    send_entry(*this, 0x02, 0x01, {0xAA, 0xBB});
    expect_full_table(*this);
    s1->send_to_router(cat({{0x01, 0x20, 0x00, 0x02, 0x06}, s2->mac(), {0xFF}, kWhoIsApdu}));
    expect_frame(*s2, 0x0A, cat({{0x01, 0x08, 0x00, 0x01, 0x06}, s1->mac(), kWhoIsApdu}));
    EXPECT_TRUE(logged_entry(
        *this, "DNET 2, port 1 (network 1): not applied: the port has a network of its own"))
        << stack->log();
}

// The one datagram that took a port down: port id 0 with the network of the
// port it came in on. Applications on the port go on receiving and registering.
TEST_F(RouterTest, InitializeRoutingTableFromTheNetworkTakesNoPortDown) {
    NL_IN_NETNS();
    start();
    NL_PORT* app = nullptr;
    ASSERT_EQ(stack->open_port(1, &app), 0u);
    drain_all();
    send_entry(*this, 0x01, 0x00);
    s1->send_to_router({0x01, 0x04, 0x10, 0x08});
    ASSERT_TRUE(stack->wait_delivered(1));
    EXPECT_EQ(stack->delivered()[0].port_id, 1);
    NL_PORT* second = nullptr;
    EXPECT_EQ(stack->open_port(1, &second), 0u);
    expect_full_table(*this);
    EXPECT_TRUE(logged_entry(*this, "DNET 1, port 0 (network 1): not applied: it would take the "
                                    "port of that network down"))
        << stack->log();
}

TEST_F(RouterTest, InitializeRoutingTableRemovesRoutesToARemoteNetwork) {
    NL_IN_NETNS();
    start();
    drain_all();
    // Network 9 is learnt behind station 3, then its route is removed.
    s3->broadcast({0x01, 0x80, 0x01, 0x00, 0x09});
    expect_frame(*s1, 0x0B, {0x01, 0x80, 0x01, 0x00, 0x09});
    drain_all();
    send_entry(*this, 0x09, 0x00);
    expect_full_table(*this);
    EXPECT_TRUE(
        logged_entry(*this, "DNET 9, port 0 (network 65535): routes to the network removed"))
        << stack->log();
}

// Bringing up a port on its own network is a change the network may make; it
// reaches the stored table only when the setting allows.
TEST_F(RouterTest, InitializeRoutingTableWritesTheTableWhenAllowed) {
    NL_IN_NETNS();
    for (uint32_t writes : {0u, 1u}) {
        start(nltest::store_body({{1, 1, 1}, {2, 2, 2}, {3, 3, 3, 0}},
                                 {{"Find_Dnet_Timeout", 300}, {"Init_Rt_Writes_Config", writes}}));
        drain_all();
        send_entry(*this, 0x03, 0x03);
        expect_full_table(*this);
        EXPECT_TRUE(logged_entry(*this, "DNET 3, port 3 (network 3): the port is up on the "
                                        "network"));
        stack->close();
        EXPECT_TRUE(stack->pdus_balanced());
        const std::string reg = stack->registry();
        EXPECT_EQ(reg.find("\"Connected\"=dword:00000000") == std::string::npos, writes == 1)
            << reg;
        stack.reset();
        s1.reset();
        s2.reset();
        s3.reset();
    }
}

TEST_F(RouterTest, SinglePortServiceRejectsInitializeRoutingTable) {
    NL_IN_NETNS();
    s1 = std::make_unique<Station>(1, 2);
    stack = std::make_unique<nltest::Stack>(nltest::store_body({{1, 1, 1}}, {}));
    ASSERT_EQ(stack->init_status(), 0u);
    EXPECT_TRUE(s1->receive().has_value()) << "Who-Is-Router-To-Network";
    EXPECT_TRUE(s1->quiet(100)) << "no I-Am-Router-To-Network for an empty list";
    s1->send_to_router({0x01, 0x80, 0x06, 0x00});
    expect_frame(*s1, 0x0A, {0x01, 0x80, 0x03, 0x03, 0x00, 0x01});
}

} // namespace
