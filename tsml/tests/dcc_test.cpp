// Communication control as the APDU layer reads it: the port's value, the
// values of gateway devices, old libraries, and a full table.
#include <gtest/gtest.h>

#include "tsml_dcc.h"
#include "tsml_user.h"

namespace {

// Checks the stored communication control values with a table that has room for one port and no
// service running. port() supplies two distinct addresses that stand in for real ports, and
// value_for reads back what TsmlDccSetPortValue and TsmlDccSetDeviceValue have stored for a MAC
// address. The table is shared by all calls, so each test creates it first and frees it at the
// end.
NL_PORT* port(int n) {
    static int ports[2];
    return reinterpret_cast<NL_PORT*>(&ports[n]);
}

class Dcc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TsmlDccCreate(1));
        user_.port = port(0);
        user_.version_major = 4;
        user_.version_minor = 2;
    }
    void TearDown() override { TsmlDccFree(); }

    static NADDRESS device(uint8_t mac) {
        NADDRESS a{};
        a.form = NADDRESS_FORM_ENCODED;
        a.mac_len = 1;
        a.mac[0] = mac;
        return a;
    }
    uint32_t value_for(uint8_t mac) { return TsmlDccValue(port(0), 1, &mac); }

    TSML_USER user_{};
};

TEST_F(Dcc, PortValueUntilDevicesHaveTheirOwn) {
    EXPECT_EQ(value_for(5), 0u);
    ASSERT_EQ(TsmlDccSetPortValue(&user_, 1), TSML_STATUS_OK);
    EXPECT_EQ(value_for(5), 1u);
    NADDRESS five = device(5);
    ASSERT_EQ(TsmlDccSetDeviceValue(&user_, &five, 2), TSML_STATUS_OK);
    EXPECT_EQ(value_for(5), 2u);
    // Once one device has a value of its own, the port's value no longer covers the others: device
    // 6 falls from 1 to 0.
    EXPECT_EQ(value_for(6), 0u);
    ASSERT_EQ(TsmlDccSetDeviceValue(&user_, &five, 0), TSML_STATUS_OK);
    EXPECT_EQ(value_for(5), 0u); // the last device took the port entry with it
    uint16_t value = 9;
    EXPECT_EQ(TsmlDccGetPortValue(&user_, &value), TSML_STATUS_OK);
    EXPECT_EQ(value, 0u);
}

TEST_F(Dcc, OldLibraryDisablesInsteadOfInitiation) {
    // Under version 4.0 the value 2 is stored as 1.
    user_.version_minor = 0;
    ASSERT_EQ(TsmlDccSetPortValue(&user_, 2), TSML_STATUS_OK);
    EXPECT_EQ(value_for(1), 1u);
}

TEST_F(Dcc, FullTableAndRemovedPort) {
    ASSERT_EQ(TsmlDccSetPortValue(&user_, 1), TSML_STATUS_OK);
    TSML_USER other = user_;
    other.port = port(1);
    EXPECT_EQ(TsmlDccSetPortValue(&other, 1), TSML_STATUS_NO_RESOURCES);
    // Setting 0 needs no entry, so it succeeds even when the table is full.
    EXPECT_EQ(TsmlDccSetPortValue(&other, 0), TSML_STATUS_OK);
    TsmlDccRemovePort(port(0));
    EXPECT_EQ(value_for(1), 0u);
    EXPECT_EQ(TsmlDccSetPortValue(&other, 2), TSML_STATUS_OK);
}

} // namespace
