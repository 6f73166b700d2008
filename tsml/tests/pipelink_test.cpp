// The pipe-link records as octets: what one end writes the other must read at
// the same offsets, whatever the compiler does with the structures.
#include <cstring>

#include <gtest/gtest.h>

#include "tsml_pipelink.h"

namespace {

TEST(PipeLink, RegisterRequestOctets) {
    TSML_REGISTER_MSG msg{};
    msg.code = HIGH_REQ_REGISTER;
    msg.data.version_major = TSML_LIBRARY_VERSION_MAJOR;
    msg.data.version_minor = TSML_LIBRARY_VERSION_MINOR;
    // Four different octets, so a swapped byte order would show: the lowest, 0x04, must come first
    // at offset 8 and 0x01 last at 11.
    msg.data.port_id = 0x01020304;
    msg.data.services[0] = 0x80;
    msg.data.num_client_tsms = 10;
    msg.data.segmentation = 3;
    msg.data.window_size = 127;
    msg.data.pid_capacity = 0xFFFF;
    const uint8_t* o = reinterpret_cast<const uint8_t*>(&msg);
    EXPECT_EQ(o[0], 0x00);
    EXPECT_EQ(o[1], 0x08);
    EXPECT_EQ(o[4], 4);
    EXPECT_EQ(o[5], 2);
    EXPECT_EQ(o[8], 0x04); // port identifier, little-endian
    EXPECT_EQ(o[11], 0x01);
    EXPECT_EQ(o[12], 0x80);
    EXPECT_EQ(o[20], 10);
    EXPECT_EQ(o[36], 3);
    EXPECT_EQ(o[38], 127);
    EXPECT_EQ(o[48], 0xFF);
    EXPECT_EQ(o[49], 0xFF);
    // The size check catches padding or a widened field after offset 49, which the octet checks
    // above cannot see.
    EXPECT_EQ(sizeof msg, 52u);
}

TEST(PipeLink, TransactionParametersSitWhereBothEndsLookForThem) {
    TSML_MSG_HEADER head{};
    TSML_TRANS_PARAMS p{};
    p.priority = 3;
    p.service_choice = 12;
    p.own_addr.form = NADDRESS_FORM_ENCODED;
    p.peer_addr.remote = 1;
    p.peer_addr.net = NADDRESS_GLOBAL_NET;
    p.max_segments = 0x11223344;
    // The parameters are laid into the header as raw octets, so an offset below is 12 plus the
    // offset within the parameters: max_segments at 44 appears at 56.
    std::memcpy(head.params, &p, sizeof p);
    head.data_len = 7;
    const uint8_t* o = reinterpret_cast<const uint8_t*>(&head);
    EXPECT_EQ(o[12], 3);
    EXPECT_EQ(o[13], 12);
    EXPECT_EQ(o[16], 0x82);
    EXPECT_EQ(o[29], 1);
    EXPECT_EQ(o[30], 0xFF);
    EXPECT_EQ(o[31], 0xFF);
    EXPECT_EQ(o[56], 0x44);
    EXPECT_EQ(o[59], 0x11);
    // The 52 octets of parameters fill offsets 12 to 63, so the data length must follow directly
    // at 64.
    EXPECT_EQ(o[64], 7);
}

} // namespace
