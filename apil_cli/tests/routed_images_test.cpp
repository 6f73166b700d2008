// The client library's whole round through a router: two server devices on
// two B/IP networks behind a routing service, discovered by Who-Is, read in
// both read modes, written, and their images refreshed by answers and by
// the I-Am that re-addresses an image.
#include "client_network.h"

namespace {

using namespace clitest;

constexpr uint32_t kPresentValue = 85, kVendorIdentifier = 120;
constexpr PELORIX_OBJECT_ID kOutsideAir{0, 1}, kValve{1, 2}, kSetpoint{2, 3};

// A station at 10.0.N.host as the client sees it: on network N, through the
// router.
PELORIX_ADDRESS routed(uint32_t network, uint32_t host) {
    PELORIX_ADDRESS a = address_of(network, host);
    a.Remote = 1;
    a.NetworkNumber = static_cast<WORD>(network);
    return a;
}

// "network:MAC" of an address, to compare and show.
std::string text_of(const PELORIX_ADDRESS& address) {
    const PELORIX_ADDRESS a = address;
    std::string text = std::to_string(a.Remote ? a.NetworkNumber : 0) + ":";
    for (DWORD i = 0; i < a.MACLength && i < PELORIX_MAC_SIZE; ++i)
        text += std::to_string(a.MAC[i]) + (i + 1 < a.MACLength ? "." : "");
    return text;
}

// The address of a device image; "none" when it has none.
std::string text_of(PELORIX_HDEVICE device) {
    PELORIX_ADDRESS a{};
    return PelorixGetDeviceAddress(device, &a) ? text_of(a) : "none";
}

// A REAL written by image handle.
PELORIX_STATUS write_real(PELORIX_HOBJECT object, double value, int32_t priority = -1) {
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
    return PelorixWriteProperty(object, kPresentValue, -1, priority, &c, nullptr);
}

class RoutedImages : public ClientTest {
protected:
    PELORIX_HOBJECT image_of(PELORIX_HDEVICE device, PELORIX_OBJECT_ID id) {
        PELORIX_HOBJECT object = nullptr;
        EXPECT_EQ(PelorixCreateObjectImage(device, &id, nullptr, 0, &object), PELORIX_STATUS_OK);
        return object;
    }
    // Who-Is for the instance until its image has the address.
    bool addressed(PELORIX_HDEVICE device, uint32_t instance, const PELORIX_ADDRESS& at) {
        const PELORIX_ADDRESS everyone = global_broadcast();
        const std::string expected = text_of(at);
        return plxtest::wait_until(
            [&] {
                PelorixWhoIs(&everyone, static_cast<int32_t>(instance),
                             static_cast<int32_t>(instance));
                return plxtest::wait_until([&] { return text_of(device) == expected; }, 300ms);
            },
            10s);
    }
    // The present value through the address form, which leaves the image
    // alone: what the device holds now.
    std::pair<PELORIX_STATUS, double> at_device(PELORIX_HDEVICE device, PELORIX_OBJECT_ID id) {
        PELORIX_ADDRESS to{};
        EXPECT_TRUE(PelorixGetDeviceAddress(device, &to));
        const PELORIX_OBJ_PROP_REFERENCE ref{id, kPresentValue, -1};
        double value = -1;
        PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_REAL, &value, sizeof value, 1};
        const PELORIX_STATUS s =
            PelorixReadPropertyEx(nullptr, &to, &ref, nullptr, nullptr, nullptr, &c, nullptr);
        return {s, value};
    }
    void read_mode(PELORIX_HOBJECT object, uint32_t property, DWORD mode) {
        ASSERT_TRUE(PelorixSetPropertyReadMode(object, property, mode));
    }
};

TEST_F(RoutedImages, DevicesOnTwoNetworksBehindARouterAreDiscoveredReadWrittenAndRefreshed) {
    NL_IN_NETNS();
    Node router, client;
    router.port(1, 1, 1).port(2, 1, 2).port(3, 1, 3);
    client.port(1, 2);
    Device first(2, 2, 12), second(3, 2, 25);
    ASSERT_TRUE(router.start()) << router.log();
    ASSERT_TRUE(client.start()) << client.log();
    ASSERT_TRUE(first.start()) << first.node.log();
    ASSERT_TRUE(second.start()) << second.node.log();
    client.env.use();
    ASSERT_EQ(start_client(client), PELORIX_STATUS_OK) << client.log();

    // The second device has an explicit image at an address where nothing
    // answers; its I-Am moves the image to where the device is.
    const PELORIX_ADDRESS stale = routed(3, 4);
    PELORIX_HDEVICE db = nullptr;
    ASSERT_EQ(PelorixCreateDeviceImage(&stale, 25, &db), PELORIX_STATUS_OK);
    PELORIX_HOBJECT second_device = PelorixGetDeviceObjectHandle(db);
    read_mode(second_device, kVendorIdentifier, PELORIX_READ_FROM_IMAGE);
    PELORIX_HDEVICE da = discover(12);
    ASSERT_NE(da, nullptr) << client.log() << router.log();
    EXPECT_EQ(text_of(da), text_of(routed(2, 2)));
    EXPECT_FALSE(PelorixIsDeviceLocal(da));
    ASSERT_TRUE(addressed(db, 25, routed(3, 2))) << text_of(db) << "\n" << router.log();
    EXPECT_EQ(PelorixDeviceInstNumToHandle(25), db) << "re-addressed, not learnt again";

    // Read mode 1 asks the device every time: a change made at the device
    // shows at once, though the image holds the value read before.
    PELORIX_HOBJECT air = image_of(da, kOutsideAir);
    ASSERT_NE(air, nullptr);
    EXPECT_EQ(read_real(air, kPresentValue), ok(21.5));
    ASSERT_TRUE(first.change());
    EXPECT_EQ(read_real(air, kPresentValue), ok(22.5));
    // That answer refreshed the image, which read mode 0 answers from...
    read_mode(air, kPresentValue, PELORIX_READ_FROM_IMAGE);
    EXPECT_EQ(read_real(air, kPresentValue), ok(22.5));
    // ...and keeps answering from while the device moves on.
    ASSERT_TRUE(first.change());
    EXPECT_EQ(at_device(da, kOutsideAir), ok(23.5));
    EXPECT_EQ(read_real(air, kPresentValue), ok(22.5));
    read_mode(air, kPresentValue, PELORIX_READ_FROM_DEVICE);
    EXPECT_EQ(read_real(air, kPresentValue), ok(23.5));
    read_mode(air, kPresentValue, PELORIX_READ_FROM_IMAGE);

    // Writes through the router to both networks, read back from the devices.
    PELORIX_HOBJECT valve = image_of(da, kValve), setpoint = image_of(db, kSetpoint);
    ASSERT_NE(valve, nullptr);
    ASSERT_NE(setpoint, nullptr);
    ASSERT_EQ(write_real(valve, 55.0, 8), PELORIX_STATUS_OK);
    EXPECT_EQ(read_real(valve, kPresentValue), ok(55.0));
    ASSERT_EQ(write_real(setpoint, 30.0), PELORIX_STATUS_OK);
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(30.0));

    // A ReadPropertyMultiple answer through the router refreshes the image.
    double written = 31.0;
    PELORIX_WPM_ITEM change{kPresentValue, -1, {PELORIX_DT_REAL, &written, sizeof written, 1}, -1};
    PELORIX_WPM_LIST writes{static_cast<PELORIX_OBJECT_ID*>(setpoint), &change, 1};
    ASSERT_EQ(PelorixWritePropertyMultiple(db, &writes, 1, nullptr, nullptr), PELORIX_STATUS_OK);
    read_mode(setpoint, kPresentValue, PELORIX_READ_FROM_IMAGE);
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(30.0)) << "the image until a refresh";
    const MultipleRead read = read_multiple_real(db, setpoint);
    ASSERT_EQ(read.status, PELORIX_STATUS_OK);
    EXPECT_EQ(read.value, 31.0);

    // With both devices gone, read mode 0 answers from what the answers and
    // the I-Am left in the images; read mode 1 still asks.
    first.stop();
    second.stop();
    EXPECT_EQ(read_real(air, kPresentValue), ok(23.5));
    EXPECT_EQ(read_real(setpoint, kPresentValue), ok(31.0));
    EXPECT_EQ(read_unsigned(second_device, kVendorIdentifier), ok(999u)) << "from the I-Am";
    EXPECT_EQ(read_real(valve, kPresentValue).first, PELORIX_STATUS_TIMEOUT);
}

} // namespace
