// The public records: sizes and offsets on 64-bit, the same from C and C++.
#include <cstddef>

#include <gtest/gtest.h>

#include "plxtools.h"

extern "C" {
// These are defined in headers_c.c with C linkage, so each returns the sizeof that the C compiler
// worked out.
size_t headers_c_port_entry_size(void);
size_t headers_c_bdt_entry_size(void);
size_t headers_c_timer_size(void);
size_t headers_c_pool_and_list_size(void);
size_t headers_c_prty_item_size(void);
size_t headers_c_reader_size(void);
}

namespace {

TEST(Headers, PortEntryKeepsItsLayoutWithANativePointer) {
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Port), 0u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Dnet), 4u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Type), 8u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Protocol), 12u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Label), 16u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Nic), 32u);
    // Nic takes the 256 octets from 32 to 288, and Secondary_Info the 256 from 288 to 544.
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Secondary_Info), 288u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Connected), 544u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Ptp_Performance), 548u);
    // The pointer starts at an odd offset, which holds only while the record is packed. With
    // 8-octet pointers the fields behind it start at 557 and 561, and the record ends at 562 with
    // no padding.
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Ptp_Dnets), 549u);
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Num_Ptp_Dnets), 549u + sizeof(void*));
    EXPECT_EQ(offsetof(NL_PORT_ENTRY, Ptp_Permanent), 553u + sizeof(void*));
    EXPECT_EQ(sizeof(NL_PORT_ENTRY), 554u + sizeof(void*));
}

TEST(Headers, BdtEntryIs55Octets) {
    // 24 octets, 7 octets and 24 octets follow each other without a gap: 24 + 7 + 24 = 55.
    EXPECT_EQ(offsetof(BDT_ENTRY, Ip), 0u);
    EXPECT_EQ(offsetof(BDT_ENTRY, Udp), 24u);
    EXPECT_EQ(offsetof(BDT_ENTRY, Subnet), 31u);
    EXPECT_EQ(sizeof(BDT_ENTRY), 55u);
}

TEST(Headers, CSeesTheSameRecords) {
    // Sizes alone are compared here. A difference would make C and C++ callers step through arrays
    // of these records at different distances.
    EXPECT_EQ(headers_c_port_entry_size(), sizeof(NL_PORT_ENTRY));
    EXPECT_EQ(headers_c_bdt_entry_size(), sizeof(BDT_ENTRY));
    EXPECT_EQ(headers_c_timer_size(), sizeof(UTIL_TIMER));
    EXPECT_EQ(headers_c_pool_and_list_size(), sizeof(UTIL_POOL_AND_LIST));
    EXPECT_EQ(headers_c_prty_item_size(), sizeof(UTIL_PRTY_ITEM));
    EXPECT_EQ(headers_c_reader_size(), sizeof(IO_READER));
}

TEST(Headers, TimerQueueWordActsAsANextLink) {
    // The queue word stands where a timer's next link would be.
    EXPECT_EQ(offsetof(UTIL_TIMER, next), 0u);
}

} // namespace
