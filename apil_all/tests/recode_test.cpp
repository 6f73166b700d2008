// The recodings between the service's codes, the link's results and the
// API's status, and the address conversion of the pipe link.
#include <cstring>

#include <gtest/gtest.h>

#include "plx_packed.h"
#include "plxcommon.h"
#include "recode.h"

namespace {

// Several results share one status, as -50 and -89 do with 16, so a status cannot be turned back
// into the result it came from. Whatever is not listed becomes 1, positive values included.
TEST(Recode, RvToStatus) {
    struct Case {
        APIL_RV rv;
        PELORIX_STATUS status;
    } cases[] = {
        {0, 0},
        {-10, 5},
        {-11, 80},
        {-50, 16},
        {-89, 16},
        {-51, 33},
        {-65, 33},
        {-53, 49},
        {-54, 51},
        {-55, 2},
        {-56, 7},
        {-63, 18},
        {-58, 6},
        {-59, 19},
        {-64, 32},
        {-71, 64},
        {-100, 64},
        {-101, 65},
        {-102, 66},
        {-92, 54},
        {-77, 4},
        {-91, 53},
        {-93, 52},
        {-94, 50},
        {-118, 48},
        {-107, 67},
        {-114, 56},
        {-115, 17},
        {-116, 35},
        {-119, 68},
        {-120, 55},
        {-121, 69},
        {-122, 3},
        {-140, 85},
        {-141, 73},
        {-142, 83},
        {-143, 84},
        {-144, 86},
        // Not listed: a generic error.
        {-103, 1},
        {-52, 1},
        {-150, 1},
        {-1, 1},
        {5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RVRecode(c.rv), c.status) << c.rv;
}

// Turns the reason a transaction ended into a link result, which RVRecode then makes a status: 80
// becomes -55 and then 2. Codes without an entry, such as 4 and 0xFFFF, give -150.
TEST(Recode, TerminationCodes) {
    struct Case {
        uint32_t term;
        APIL_RV rv;
    } cases[] = {
        {0, 0},     {1, -100},  {2, -101},  {3, -102},      {10, -103}, {11, -104},
        {12, -107}, {30, -91},  {50, -50},  {51, -50},      {60, -115}, {70, -51},
        {71, -117}, {72, -118}, {73, -119}, {74, -120},     {75, -54},  {76, -116},
        {80, -55},  {77, -150}, {4, -150},  {0xFFFF, -150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TermCodeRecode(c.term), c.rv) << c.term;
    // A send failure in the service ends as a generic error for the caller.
    EXPECT_EQ(RVRecode(TermCodeRecode(77)), 1u);
}

// These are the statuses the service puts in its answers, a refused registration among them: 265
// becomes -140, the same result as a version mismatch found by the library. Unlisted ones such as
// 2, 512 and 518 give -150.
TEST(Recode, ServiceStatusToRv) {
    struct Case {
        uint32_t status;
        APIL_RV rv;
    } cases[] = {
        {0, 0},      {1, -10},    {4, -50},    {6, -51},    {8, -57},    {9, -59},   {770, -59},
        {771, -59},  {256, -52},  {257, -113}, {258, -114}, {259, -54},  {260, -53}, {263, -120},
        {264, -58},  {265, -140}, {513, -141}, {516, -141}, {517, -143}, {768, -11}, {769, -86},
        {772, -142}, {2, -150},   {512, -150}, {518, -150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apil::tsml_status_rv(c.status), c.rv) << c.status;
}

// Builds an API address. The list must fit into MAC, since the copy does not check it; a test that
// needs too long a length sets MACLength itself.
PELORIX_ADDRESS address(BYTE remote, WORD net, std::initializer_list<BYTE> mac) {
    PELORIX_ADDRESS a;
    std::memset(&a, 0xEE, sizeof a); // unused octets hold garbage
    a.Remote = remote;
    a.NetworkNumber = net;
    a.MACLength = static_cast<DWORD>(mac.size());
    std::copy(mac.begin(), mac.end(), a.MAC);
    return a;
}

TEST(AddressCodec, EncodesWhatTheServiceAccepts) {
    NADDRESS n;
    // The target is filled with 0xAA and the source's unused octets hold 0xEE, so comparing all 12
    // octets shows that the encoder clears what it does not use.
    std::memset(&n, 0xAA, sizeof n);
    PELORIX_ADDRESS a = address(1, 0, {0x0A});
    ASSERT_TRUE(EncodeNetworkAddress(&a, &n)); // remote with network 0 is local
    const uint8_t local[12] = {0x82, 0, 0, 0, 1, 0x0A, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&n, local, sizeof local), 0);

    a = address(1, 0xFFFF, {});
    ASSERT_TRUE(EncodeNetworkAddress(&a, &n));
    const uint8_t global[12] = {0x82, 1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&n, global, sizeof global), 0);

    a = address(1, 0x1234, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(EncodeNetworkAddress(&a, &n));
    // The network number goes out low octet first, 0x1234 as 0x34 0x12, and seven octets fill the
    // MAC field completely.
    const uint8_t remote[12] = {0x82, 1, 0x34, 0x12, 7, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(std::memcmp(&n, remote, sizeof remote), 0);
}

TEST(AddressCodec, RefusesWhatCannotBeAnAddress) {
    NADDRESS n{};
    PELORIX_ADDRESS a = address(1, 0xFFFF, {1});
    EXPECT_FALSE(EncodeNetworkAddress(&a, &n)); // global broadcast with a station
    a = address(0, 0, {});
    // Eight is one more than the field holds. The length alone must be enough for a refusal,
    // before any octet is copied.
    a.MACLength = 8;
    EXPECT_FALSE(EncodeNetworkAddress(&a, &n));
    EXPECT_FALSE(EncodeNetworkAddress(nullptr, &n));

    NADDRESS bad{};
    bad.mac_len = 8;
    PELORIX_ADDRESS out{};
    EXPECT_FALSE(DecodeNetworkAddress(&bad, &out));
}

TEST(AddressCodec, DecodeRoundTrips) {
    PELORIX_ADDRESS a = address(1, 7, {0xC0, 0xA8, 0x01, 0x02, 0xBA, 0xC0});
    NADDRESS n;
    ASSERT_TRUE(EncodeNetworkAddress(&a, &n));
    PELORIX_ADDRESS back{};
    ASSERT_TRUE(DecodeNetworkAddress(&n, &back));
    EXPECT_EQ(back.Remote, 1);
    EXPECT_EQ(plxtest::copy(back.NetworkNumber), 7);
    EXPECT_EQ(plxtest::copy(back.MACLength), 6u);
    // Six octets are compared because the rest of a.MAC still holds the filling and is not part of
    // the address.
    EXPECT_EQ(std::memcmp(back.MAC, a.MAC, 6), 0);
}

} // namespace
