// Network-layer message data: complete fields only, lists bounded, routing
// table entries refused when they run past the octets received.
#include <vector>

#include <gtest/gtest.h>

#include "netmsg_codec.h"

namespace {

// The buffer stays the same and only the length given changes. Zero octets is a valid message
// without a network, one octet is half a number, and two are read high octet first, 0x12 and 0x34
// giving 0x1234.
TEST(NetMsgCodec, OptionalDnet) {
    const uint8_t two[] = {0x12, 0x34};
    uint16_t dnet = 0;
    EXPECT_EQ(nl::read_optional_dnet(two, 0, &dnet), nl::OptionalDnet::Absent);
    EXPECT_EQ(nl::read_optional_dnet(two, 1, &dnet), nl::OptionalDnet::Malformed);
    EXPECT_EQ(nl::read_optional_dnet(two, 2, &dnet), nl::OptionalDnet::Present);
    EXPECT_EQ(dnet, 0x1234);
}

TEST(NetMsgCodec, ListsReadCompletePairsUpToTheBound) {
    // Three pairs and one odd octet: the odd one is ignored, so seven octets give three networks.
    // A bound of 2 stops earlier, and a single octet gives none.
    const uint8_t data[] = {0, 1, 0, 2, 0, 3, 0x04};
    uint16_t out[3] = {};
    EXPECT_EQ(nl::read_dnet_list(data, sizeof data, out, 3), 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(nl::read_dnet_list(data, sizeof data, out, 2), 2u);
    EXPECT_EQ(nl::read_dnet_list(data, 1, out, 3), 0u);

    const uint16_t dnets[] = {0x0102, 0x0304, 0x0506};
    uint8_t buf[5] = {};
    // The result counts octets, not networks. Five octets have room for two pairs, so the third
    // network is left out whole and 4 is returned.
    EXPECT_EQ(nl::write_dnet_list(dnets, 3, buf, sizeof buf), 4u);
    EXPECT_EQ(buf[2], 0x03);
    EXPECT_EQ(buf[3], 0x04);
}

TEST(NetMsgCodec, FixedMessagesNeedAllTheirOctets) {
    const uint8_t data[] = {0x01, 0x00, 0x07};
    // Both messages take three octets, so each shorter length must be refused by both readers.
    for (uint32_t n = 0; n < 3; ++n) {
        nl::RejectData r;
        nl::CouldBeRouter c;
        EXPECT_FALSE(nl::read_reject(data, n, &r));
        EXPECT_FALSE(nl::read_could_be_router(data, n, &c));
    }
    nl::RejectData r;
    ASSERT_TRUE(nl::read_reject(data, 3, &r));
    EXPECT_EQ(r.reason, 1);
    EXPECT_EQ(r.dnet, 7);
    uint8_t out[3];
    // The reason comes first, then the network with its high octet in front: 0x0203 becomes 2, 3.
    nl::write_reject(4, 0x0203, out);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
}

TEST(NetMsgCodec, RoutingTableEntriesWithInfoAndEveryCut) {
    // Two entries: DNET 5 port 1 with 2 info octets, DNET 6 port 2 without.
    const std::vector<uint8_t> data = {2, 0, 5, 1, 2, 0xAA, 0xBB, 0, 6, 2, 0};
    nl::RoutingEntry entries[nl::kMaxRoutingEntries];
    uint32_t count = 0;
    ASSERT_TRUE(nl::read_routing_table(data.data(), data.size(), entries, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0].dnet, 5);
    EXPECT_EQ(entries[0].port_id, 1);
    EXPECT_EQ(entries[1].dnet, 6);
    EXPECT_EQ(entries[1].port_id, 2);
    // Tries all lengths from 0 to 10. At 7 the first entry is complete, but the leading count
    // still says 2, so the table is refused. Each cut gets a vector of its own size, which lets a
    // memory checker notice a read past the end.
    for (size_t n = 0; n < data.size(); ++n) {
        std::vector<uint8_t> cut(data.begin(), data.begin() + n);
        EXPECT_FALSE(nl::read_routing_table(cut.data(), n, entries, &count)) << n;
    }
    const uint8_t empty[] = {0};
    ASSERT_TRUE(nl::read_routing_table(empty, 1, entries, &count));
    EXPECT_EQ(count, 0u);
}

TEST(NetMsgCodec, RoutingTableAckOctets) {
    const nl::RoutingEntry entries[] = {{0x0102, 3}, {0xFF00, 0}};
    uint8_t out[9] = {};
    ASSERT_EQ(nl::write_routing_table(entries, 2, out, sizeof out), 9u);
    const uint8_t expected[] = {2, 0x01, 0x02, 3, 0, 0xFF, 0x00, 0, 0};
    EXPECT_EQ(0, memcmp(out, expected, sizeof expected));
    // Two entries need 1 + 2 * 4 = 9 octets. With 8 the result is 0, unlike the network list,
    // which is shortened to what fits.
    EXPECT_EQ(nl::write_routing_table(entries, 2, out, 8), 0u);
}

} // namespace
