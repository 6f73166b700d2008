// The NPDU header codec against hand-written octets: every field where the
// wire puts it, every shorter length refused, long addresses kept in 7 octets.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "npdu_codec.h"

namespace {

using Octets = std::vector<uint8_t>;

// Checks the header codec in both directions on literal octets, so an error shared by parser and
// writer can't cancel out as it could in a round trip. One table of complete headers serves two
// tests: each must parse fully with an octet behind it, and each must be refused when cut at any
// point. Separate tests cover the version octet and oversized addresses, and the last one compares
// the writer's octets with a table of its own.
struct HeaderCase {
    const char* name;
    Octets octets; // exactly the header
    uint8_t control;
    bool dnet, snet;
    uint16_t dnet_value, snet_value;
    uint8_t dlen, slen, hop, type;
    uint16_t vendor;
};

// The control octet decides what follows: 0x80 a message type, 0x20 a destination, 0x08 a source.
// In "both addresses", 0x2B has the last two, so net 5 with MAC 22 comes first, then net 7 with AA
// BB, then the hop count 0x10.
const HeaderCase kHeaders[] = {
    {"plain", {0x01, 0x04}, 0x04, false, false, 0, 0, 0, 0, 255, 0, 0},
    {"remote broadcast",
     {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFE},
     0x20,
     true,
     false,
     0xFFFF,
     0,
     0,
     0,
     0xFE,
     0,
     0},
    {"both addresses",
     {0x01, 0x2B, 0x00, 0x05, 0x01, 0x22, 0x00, 0x07, 0x02, 0xAA, 0xBB, 0x10},
     0x2B,
     true,
     true,
     5,
     7,
     1,
     2,
     0x10,
     0,
     0},
    {"message", {0x01, 0x80, 0x01}, 0x80, false, false, 0, 0, 0, 0, 255, 1, 0},
    {"vendor message",
     {0x01, 0x80, 0x81, 0x01, 0x02},
     0x80,
     false,
     false,
     0,
     0,
     0,
     0,
     255,
     0x81,
     0x0102},
    {"source and message",
     {0x01, 0x88, 0x00, 0x09, 0x01, 0x33, 0x06},
     0x88,
     false,
     true,
     0,
     9,
     0,
     1,
     255,
     6,
     0},
};

TEST(NpduParse, ReadsEveryFieldOfHandWrittenHeaders) {
    for (const auto& c : kHeaders) {
        SCOPED_TRACE(c.name);
        Octets data = c.octets;
        data.push_back(0x10); // an APDU octet behind the header is not read
        nl::NpduHeader h;
        ASSERT_EQ(nl::parse_npdu(data.data(), data.size(), &h), nl::NpduParse::Ok);
        EXPECT_EQ(h.length, c.octets.size());
        EXPECT_EQ(h.control, c.control);
        EXPECT_EQ(h.has_dnet, c.dnet);
        EXPECT_EQ(h.has_snet, c.snet);
        if (c.dnet) {
            EXPECT_EQ(h.dest.net, c.dnet_value);
            EXPECT_EQ(h.dest.len, c.dlen);
            EXPECT_EQ(h.hop_count, c.hop);
            // The offset counts from the start of the frame: 11 for "both addresses", since the
            // hop count stands behind the source, not directly behind the destination.
            EXPECT_EQ(data[h.hop_offset], c.hop);
        }
        if (c.snet) {
            EXPECT_EQ(h.source.net, c.snet_value);
            EXPECT_EQ(h.source.len, c.slen);
        }
        if (h.net_message()) {
            EXPECT_EQ(h.msg_type, c.type);
            EXPECT_EQ(h.vendor, c.vendor);
        }
    }
}

TEST(NpduParse, EveryShorterLengthIsRefused) {
    for (const auto& c : kHeaders) {
        SCOPED_TRACE(c.name);
        // Starts at 0, so the parser must check the length before it reads even the version octet.
        for (size_t n = 0; n < c.octets.size(); ++n) {
            // A copy exactly n long, so a read past it is caught by sanitizers too.
            std::vector<uint8_t> cut(c.octets.begin(), c.octets.begin() + n);
            nl::NpduHeader h;
            EXPECT_EQ(nl::parse_npdu(cut.data(), n, &h), nl::NpduParse::Short) << n;
        }
    }
}

TEST(NpduParse, VersionOtherThanOneIsRefused) {
    const uint8_t data[] = {0x02, 0x00, 0x10};
    nl::NpduHeader h;
    EXPECT_EQ(nl::parse_npdu(data, sizeof data, &h), nl::NpduParse::BadVersion);
}

TEST(NpduParse, AddressOverSevenOctetsKeepsSevenAndSkipsAll) {
    // The nine MAC octets fill 5 to 13, which puts the hop count at 14 and the header's end at 15.
    // Skipping only the seven kept octets would read 8 as the hop count.
    const uint8_t data[] = {0x01, 0x20, 0x00, 0x03, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x05, 0x10};
    nl::NpduHeader h;
    ASSERT_EQ(nl::parse_npdu(data, sizeof data, &h), nl::NpduParse::Ok);
    EXPECT_EQ(h.dest.len, 9);
    EXPECT_EQ(h.dest.kept(), 7);
    EXPECT_EQ(0, std::memcmp(h.dest.mac, data + 5, 7));
    EXPECT_EQ(h.hop_count, 5);
    EXPECT_EQ(h.length, 15u);
}

TEST(NpduBuild, WritesHandWrittenHeaders) {
    nl::NpduAddress dest;
    dest.net = 0x0102;
    dest.len = 1;
    dest.mac[0] = 0x44;
    nl::NpduAddress source;
    source.net = 0x0A0B;
    source.len = 0;

    // The initializers give source before dest, while the wire has them the other way round.
    // Priority and the reply flag share the control octet: 2 and true give 0x02 | 0x04 = 0x06.
    struct BuildCase {
        const char* name;
        nl::NpduBuild build;
        Octets expected;
    } cases[] = {
        {"apdu, no addresses", {false, nullptr, nullptr, 255, 2, true, 0, 0}, {0x01, 0x06}},
        {"dest and source",
         {false, &source, &dest, 254, 1, false, 0, 0},
         {0x01, 0x29, 0x01, 0x02, 0x01, 0x44, 0x0A, 0x0B, 0x00, 0xFE}},
        {"reject message to a source",
         {true, nullptr, &dest, 255, 0, false, 3, 0},
         {0x01, 0xA0, 0x01, 0x02, 0x01, 0x44, 0xFF, 0x03}},
        {"vendor message",
         {true, nullptr, nullptr, 255, 0, false, 0x90, 0x1234},
         {0x01, 0x80, 0x90, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(nl::npdu_header_size(c.build), c.expected.size());
        Octets out(c.expected.size());
        ASSERT_EQ(nl::write_npdu_header(c.build, out.data(), out.size()), c.expected.size());
        EXPECT_EQ(out, c.expected);
        // A buffer one octet short must yield 0, not a partial length. This comes after the
        // comparison because it reuses the same buffer.
        EXPECT_EQ(nl::write_npdu_header(c.build, out.data(), out.size() - 1), 0u);
    }
}

} // namespace
