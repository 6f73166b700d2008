// The link frames octet by octet and the socket-address checks, without any
// socket.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plxnic.h"
#include "plxnic_frame.h"

namespace {

using Octets = std::string;

Octets octets(std::initializer_list<int> list) {
    Octets o;
    for (int v : list)
        o.push_back(static_cast<char>(v));
    return o;
}

const uint8_t* u8(const Octets& o) {
    return reinterpret_cast<const uint8_t*>(o.data());
}

PLXNIC_FRAME frame_of(const Octets& npdu, const Octets& dst, const Octets& src) {
    PLXNIC_FRAME f{};
    std::memcpy(f.destination, dst.data(), dst.size());
    std::memcpy(f.source, src.data(), src.size());
    f.dsap = f.ssap = PLXNIC_SAP;
    f.data = u8(npdu);
    f.size = npdu.size();
    return f;
}

Octets build(uint32_t framing, const PLXNIC_FRAME& f, size_t room = 2048) {
    Octets out(room, '\0');
    size_t n = PlxnicBuildFrame(framing, &f, reinterpret_cast<uint8_t*>(out.data()), room);
    return out.substr(0, n);
}

const Octets kDst = octets({0x02, 0, 0, 0, 0, 0x0B});
const Octets kSrc = octets({0x02, 0, 0, 0, 0, 0x0A});
const Octets kWhoIs = octets({0x01, 0x00, 0x10, 0x08});

TEST(EthernetFrame, ShortNpduIsPaddedAndTheLengthFieldTrimsThePadding) {
    const Octets frame = build(PLXNIC_FRAMING_8023, frame_of(kWhoIs, kDst, kSrc));
    const Octets head = kDst + kSrc + octets({0x00, 0x07, 0x82, 0x82, 0x03}) + kWhoIs;
    ASSERT_EQ(frame.size(), 60u);
    EXPECT_EQ(frame.substr(0, head.size()), head);
    EXPECT_EQ(frame.substr(head.size()), Octets(60 - head.size(), '\0'));

    PLXNIC_FRAME f{};
    ASSERT_EQ(PlxnicParseFrame(PLXNIC_FRAMING_8023, u8(frame), frame.size(), &f), PLXNIC_FRAME_OK);
    EXPECT_EQ(Octets(reinterpret_cast<const char*>(f.data), f.size), kWhoIs);
    EXPECT_EQ(Octets(reinterpret_cast<const char*>(f.source), 6), kSrc);
    EXPECT_EQ(Octets(reinterpret_cast<const char*>(f.destination), 6), kDst);
    EXPECT_EQ(f.addressLength, 6u);
}

TEST(EthernetFrame, LongestNpduAndLimits) {
    const Octets npdu(1497, 'x');
    const Octets frame = build(PLXNIC_FRAMING_8023, frame_of(npdu, kDst, kSrc));
    ASSERT_EQ(frame.size(), 14u + 1500u);
    EXPECT_EQ(frame.substr(12, 2), octets({0x05, 0xDC}));
    EXPECT_EQ(build(PLXNIC_FRAMING_8023, frame_of(npdu + "x", kDst, kSrc)), "");
    EXPECT_EQ(build(PLXNIC_FRAMING_8023, frame_of(npdu, kDst, kSrc), 1513), "") << "no room";
    EXPECT_EQ(PlxnicMaxData(PLXNIC_FRAMING_8023, 1500), 1497u);
    EXPECT_EQ(PlxnicMaxData(PLXNIC_FRAMING_8023, 9000), 1497u) << "the length field's limit";
    EXPECT_EQ(PlxnicMaxData(PLXNIC_FRAMING_8023, 576), 573u);
    EXPECT_EQ(PlxnicMaxData(PLXNIC_FRAMING_ARCNET, 1500), 501u);
}

TEST(EthernetFrame, ParserSortsOutWhatIsNotAGoodBACnetFrame) {
    const Octets head = kDst + kSrc;
    struct Case {
        const char* what;
        Octets frame;
        int result;
    };
    const Case cases[] = {
        {"EtherType IPv4", head + octets({0x08, 0x00, 0x45, 0, 0}) + Octets(43, '\0'),
         PLXNIC_FRAME_OTHER},
        {"another access point", head + octets({0, 7, 0x42, 0x42, 3}) + kWhoIs + Octets(39, '\0'),
         PLXNIC_FRAME_OTHER},
        {"not unnumbered information", head + octets({0, 7, 0x82, 0x82, 0x13}) + kWhoIs,
         PLXNIC_FRAME_OTHER},
        {"length beyond the frame", head + octets({0, 9, 0x82, 0x82, 3}) + kWhoIs,
         PLXNIC_FRAME_MALFORMED},
        {"length below the LLC header", head + octets({0, 2, 0x82, 0x82, 3}),
         PLXNIC_FRAME_MALFORMED},
        {"header cut short", head + octets({0, 7, 0x82}), PLXNIC_FRAME_MALFORMED},
        {"shorter than the MAC header", head.substr(0, 9), PLXNIC_FRAME_MALFORMED},
        {"empty NPDU", head + octets({0, 3, 0x82, 0x82, 3}), PLXNIC_FRAME_OK},
        {"response SSAP", head + octets({0, 7, 0x82, 0x83, 3}) + kWhoIs, PLXNIC_FRAME_OK},
    };
    for (const Case& c : cases) {
        PLXNIC_FRAME f{};
        EXPECT_EQ(PlxnicParseFrame(PLXNIC_FRAMING_8023, u8(c.frame), c.frame.size(), &f), c.result)
            << c.what;
    }
}

TEST(ArcnetFrame, OctetsBothWays) {
    PLXNIC_FRAME out = frame_of(kWhoIs, octets({0x0B}), octets({0x0A}));
    const Octets frame = build(PLXNIC_FRAMING_ARCNET, out);
    EXPECT_EQ(frame, octets({0x0A, 0x0B, 0xCD, 0x82, 0x82, 0x03}) + kWhoIs);
    PLXNIC_FRAME f{};
    ASSERT_EQ(PlxnicParseFrame(PLXNIC_FRAMING_ARCNET, u8(frame), frame.size(), &f),
              PLXNIC_FRAME_OK);
    EXPECT_EQ(f.source[0], 0x0A);
    EXPECT_EQ(f.destination[0], 0x0B);
    EXPECT_EQ(Octets(reinterpret_cast<const char*>(f.data), f.size), kWhoIs);
    EXPECT_EQ(build(PLXNIC_FRAMING_ARCNET, frame_of(Octets(502, 'x'), "\x0B", "\x0A")), "");
    const Octets other = octets({0x0A, 0x0B, 0xF0, 0x82, 0x82, 3});
    EXPECT_EQ(PlxnicParseFrame(PLXNIC_FRAMING_ARCNET, u8(other), other.size(), &f),
              PLXNIC_FRAME_OTHER);
    EXPECT_EQ(PlxnicParseFrame(PLXNIC_FRAMING_ARCNET, u8(frame), 5, &f), PLXNIC_FRAME_MALFORMED);
    EXPECT_TRUE(PlxnicIsBroadcast(PLXNIC_FRAMING_ARCNET, u8(octets({0}))));
}

TEST(SocketAddress, FormsAndTheirErrors) {
    const Octets bind = octets({157, 0, 0, 0, 0x82, 1, 0});
    const Octets full = octets({157, 0, 1, 0, 0x82, 6, 0, 2, 0, 0, 0, 0, 0x0B, 0});
    const Octets broadcast = octets({157, 0, 1, 0, 0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        Octets address;
        int result;
        int broadcast;
    };
    const Case cases[] = {
        {"bind form", bind, 0, 0},
        {"full form", full, 0, 0},
        {"full form, broadcast", broadcast, 0, 1},
        {"address length 7", octets({157, 0, 1, 0, 0x82, 7, 0}) + Octets(7, '\1'), 0, 0},
        {"bind form cut short", bind.substr(0, 6), EFAULT, 0},
        {"full form cut short", full.substr(0, 13), EFAULT, 0},
        {"kind 2", octets({157, 0, 2, 0, 0x82, 0, 0}), EINVAL, 0},
        {"another family", octets({2, 0, 0, 0, 0x82, 0, 0}), EAFNOSUPPORT, 0},
        {"address length 8", octets({157, 0, 1, 0, 0x82, 8, 0}) + Octets(7, '\1'), EAFNOSUPPORT, 0},
    };
    for (const Case& c : cases) {
        int isBroadcast = -1;
        EXPECT_EQ(PlxnicAddressType(c.address.data(), c.address.size(), &isBroadcast), c.result)
            << c.what;
        EXPECT_EQ(isBroadcast, c.broadcast) << c.what;
    }
    EXPECT_EQ(PlxnicAddressType(nullptr, 14, nullptr), EFAULT);
}

} // namespace
