// Start and stop of the gateway library and the rules of its device table:
// which ports can carry virtual devices, which devices can be created, and
// what a created device holds.
#include <functional>
#include <vector>

#include "gateway_session.h"
#include "plx_packed.h"
#include "template_copy.h"

namespace {

using gtwtest::GatewayProcess;
using gtwtest::mac;

// Starts the library against a running service and judges it by returned statuses, the device
// list, property reads, the log and the OSA counters. The fixture's SetUp brings up only the
// service, so each test starts the library itself, with the start record its case needs. After
// start() the data lock is already released; a test that calls PelorixGatewayInit directly has to
// call PelorixUnlockData after a success. TearDown closes the library and compares the counters,
// so a test may end with devices still in the table.
constexpr uint32_t kObjectIdentifier = 75;
constexpr uint32_t kObjectList = 76;

PELORIX_OBJECT_ID read_id(PELORIX_HOBJECT object, uint32_t property, int32_t index) {
    // Starts with values that no test expects, so a read that leaves the buffer alone cannot pass
    // for an answer.
    PELORIX_OBJECT_ID id{99, 99};
    PELORIX_PROPERTY_CONTENTS c{PELORIX_DT_OBJECT_ID, &id, sizeof id, 1};
    EXPECT_EQ(PelorixRetrievePropertyInstance(object, property, index, &c), PELORIX_STATUS_OK);
    return id;
}

std::vector<PELORIX_HDEVICE> device_list() {
    PELORIX_HDEVICE handles[8] = {};
    DWORD count = 0;
    EXPECT_TRUE(PelorixGetDeviceList(handles, 8, &count));
    // The count covers all devices in use and may exceed the eight places, so the vector takes
    // only what was copied.
    return std::vector<PELORIX_HDEVICE>(handles, handles + std::min<DWORD>(count, 8));
}

using GatewayStart = GatewayProcess;

TEST_F(GatewayStart, RefusalsLeaveNothingRunning) {
    GATEWAY_IN_NAMESPACE();
    struct Case {
        const char* what;
        std::function<void(GtwInit&)> change;
    };
    // Each case spoils one aspect of a start record that would otherwise be accepted, so a refusal
    // can be put down to that aspect.
    const Case cases[] = {
        {"version 5.0",
         [](GtwInit& i) {
             i.versionMajor = 5;
             i.versionMinor = 0;
         }},
        {"no device", [](GtwInit& i) { i.maxDevices = 0; }},
        {"a B/IP port, whose own address has a MAC", [](GtwInit& i) { i.portID = 1; }},
        {"a port the service does not have", [](GtwInit& i) { i.portID = 9; }},
    };
    EXPECT_EQ(PelorixGatewayInit(nullptr), PELORIX_STATUS_INVALID_PARAMETER);
    for (const Case& c : cases) {
        GtwInit init = start_record();
        c.change(init);
        EXPECT_NE(PelorixGatewayInit(&init), PELORIX_STATUS_OK) << c.what;
        // The counters are compared after each case, so a thread or heap block left behind is
        // reported with the case that left it and not only in TearDown.
        EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), baseline_[OSA_STAT_THREADS]) << c.what;
        EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), baseline_[OSA_STAT_HEAP_BLOCKS]) << c.what;
    }
    // The port is the one of the third case; here the exact status is checked and not only that
    // the start fails.
    GtwInit bip = start_record(gtwtest::kBipPort);
    EXPECT_EQ(PelorixGatewayInit(&bip), PELORIX_STATUS_INVALID_PARAMETER);
    DWORD count = 99;
    // A null array with capacity 0 is a valid question, as the same call after the start shows, so
    // FALSE here comes from the library not running.
    EXPECT_FALSE(PelorixGetDeviceList(nullptr, 0, &count)) << "not started";

    ASSERT_EQ(start(), PELORIX_STATUS_OK) << log();
    EXPECT_TRUE(PelorixGetDeviceList(nullptr, 0, &count));
    EXPECT_EQ(count, 0u);
    GtwInit again = start_record();
    // The refused second start must leave the first one running: the next close still returns 1,
    // and only the one after it finds nothing to close and returns 0.
    EXPECT_EQ(PelorixGatewayInit(&again), PELORIX_STATUS_REJECTED);
    EXPECT_EQ(PelorixClose(), 1);
    EXPECT_EQ(PelorixClose(), 0);
}

TEST_F(GatewayStart, NoTwoDevicesShareAMacOrAnInstance) {
    GATEWAY_IN_NAMESPACE();
    const PELORIX_ADDRESS a = mac(0x0A), b = mac(0x0B), c = mac(0x0C);
    PELORIX_HDEVICE out = nullptr;
    // The arguments are good, but the export holds the library before it looks at them, so the
    // missing start decides the status.
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, &a, 100, 32, &out),
              PELORIX_STATUS_NOT_INITIALIZED);
    // Two records are enough for the clashes and let the table fill up further down.
    ASSERT_EQ(start(2), PELORIX_STATUS_OK) << log();
    PELORIX_HDEVICE first = create(0x0A, 100);
    ASSERT_NE(first, nullptr);

    struct Case {
        const char* what;
        const PELORIX_ADDRESS* address;
        uint32_t instance;
        PELORIX_STATUS status;
    };
    // A zeroed address has MAC length 0, which creation_ok refuses before the table is searched.
    const PELORIX_ADDRESS broadcast{};
    const Case cases[] = {
        {"same MAC, another instance", &a, 101, PELORIX_STATUS_INVALID_PARAMETER},
        {"same instance, another MAC", &b, 100, PELORIX_STATUS_INVALID_PARAMETER},
        {"no MAC", &broadcast, 101, PELORIX_STATUS_INVALID_PARAMETER},
        {"no address", nullptr, 101, PELORIX_STATUS_INVALID_PARAMETER},
        {"instance beyond 4194303", &b, 4194304, PELORIX_STATUS_INVALID_PARAMETER},
    };
    for (const Case& k : cases) {
        // Cleared before each case to show that a refused creation writes no handle.
        out = nullptr;
        EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, k.address, k.instance, 32, &out),
                  k.status)
            << k.what;
        EXPECT_EQ(out, nullptr) << k.what;
    }
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(nullptr, &b, 101, 32, &out),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, &b, 101, 32, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    srvtest::TemplateCopy older(TestDevice);
    // The library was started for 4.2 and the versions are compared for equality, so a template of
    // 4.1 is refused although it is older.
    older.device()->pelorixVersionMinor = 1;
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(older.device(), &b, 101, 32, &out),
              PELORIX_STATUS_INVALID_PARAMETER)
        << "a template of another version than the start record's";

    out = nullptr;
    // Both the MAC and the instance match, so the status is an error and yet the handle of the
    // existing device is delivered.
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, &a, 100, 32, &out),
              PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(out, first);

    PELORIX_HDEVICE second = create(0x0B, 101);
    // 0C/102 shares nothing with the two devices, so only the full table can be the cause.
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(&TestDevice, &c, 102, 32, &out),
              PELORIX_STATUS_OUT_OF_RESOURCES)
        << "MaxDevices 2";
    // The list follows the table, which is the order of creation as long as no record has been
    // freed.
    EXPECT_EQ(device_list(), (std::vector<PELORIX_HDEVICE>{first, second}));

    EXPECT_TRUE(PelorixDeleteDevice(second));
    EXPECT_FALSE(PelorixDeleteDevice(second)) << "deleted already";
    // Instance 101 can be used again because its device is gone. The lowest free record is taken,
    // here the one just freed, so the new handle equals the old one.
    PELORIX_HDEVICE third = create(0x0C, 101);
    EXPECT_EQ(third, second) << "the freed record is taken again";
    EXPECT_EQ(device_list(), (std::vector<PELORIX_HDEVICE>{first, third}));
}

TEST_F(GatewayStart, ADeviceAnswersWithTheInstanceItWasCreatedWith) {
    GATEWAY_IN_NAMESPACE();
    ASSERT_EQ(start(), PELORIX_STATUS_OK) << log();
    PELORIX_HDEVICE device = create(0x0A, 500);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(PelorixIsDeviceLocal(device));
    PELORIX_HOBJECT object = PelorixGetDeviceObjectHandle(device);
    // Index -1 reads a property that is not an array; the object list below is read by element.
    PELORIX_OBJECT_ID id = read_id(object, kObjectIdentifier, -1);
    EXPECT_EQ(id.Type, 8u);
    EXPECT_EQ(id.InstNum, 500u);
    // The first entry of the object list is the device itself and has to carry the instance of the
    // creation too, not one from the template.
    PELORIX_OBJECT_ID first = read_id(object, kObjectList, 1);
    EXPECT_EQ(first.InstNum, 500u);
    PELORIX_ADDRESS address{};
    ASSERT_TRUE(PelorixGetDeviceAddress(device, &address));
    // EXPECT_EQ binds its arguments to references, which a member of a packed structure does not
    // allow, so the length is copied first.
    EXPECT_EQ(plxtest::copy(address.MACLength), 1);
    EXPECT_EQ(address.MAC[0], 0x0A);
}

TEST_F(GatewayStart, ATemplateWithoutDeviceObjectLeavesTheTableAsItWas) {
    GATEWAY_IN_NAMESPACE();
    ASSERT_EQ(start(), PELORIX_STATUS_OK) << log();
    srvtest::TemplateCopy broken(TestDevice);
    // Without its first object the template no longer begins with the device object. The builder
    // finds this out only after a free record has been chosen for it.
    broken.drop_object(0);
    const PELORIX_ADDRESS a = mac(0x0A);
    PELORIX_HDEVICE out = nullptr;
    EXPECT_EQ(PelorixCreateDeviceFromTemplate(broken.device(), &a, 100, 32, &out),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_NE(log().find("APIL: First object description shall be object device description"),
              std::string::npos)
        << log();
    EXPECT_TRUE(device_list().empty());
    // The same MAC and instance succeed with the intact template, so the failed build left neither
    // a taken record nor a clash behind.
    EXPECT_NE(create(0x0A, 100), nullptr) << "the record is free again";
}

// A library started for 4.0 knows only enable and disable: its handle form
// sends 2 as 1, the address form passes 2 on.
TEST_F(GatewayStart, CommunicationControlOfEachDevice) {
    GATEWAY_IN_NAMESPACE();
    GtwInit init = start_record();
    init.versionMinor = 0;
    ASSERT_EQ(PelorixGatewayInit(&init), PELORIX_STATUS_OK) << log();
    PelorixUnlockData();
    srvtest::TemplateCopy older(TestDevice);
    // The template has to follow the start record down to 4.0, otherwise creation_ok would refuse
    // it.
    older.device()->pelorixVersionMinor = 0;
    const PELORIX_ADDRESS a = mac(0x0A), b = mac(0x0B);
    PELORIX_HDEVICE first = nullptr, second = nullptr;
    ASSERT_EQ(PelorixCreateDeviceFromTemplate(older.device(), &a, 100, 32, &first),
              PELORIX_STATUS_OK);
    ASSERT_EQ(PelorixCreateDeviceFromTemplate(older.device(), &b, 101, 32, &second),
              PELORIX_STATUS_OK);

    DWORD value = 9;
    EXPECT_TRUE(PelorixSetDCCValue(first, 2));
    EXPECT_TRUE(PelorixGetDCCValue(first, &value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(PelorixGetDCCValue(second, &value));
    EXPECT_EQ(value, 0u) << "each device has its own value";
    // The value is set by address and then read by address and by handle, which shows that both
    // forms reach the same value.
    EXPECT_TRUE(PelorixSetDCCValueByAddress(&b, 2));
    EXPECT_TRUE(PelorixGetDCCValueByAddress(&b, &value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(PelorixGetDCCValue(second, &value));
    EXPECT_EQ(value, 2u);

    // 3 lies beyond the values either form accepts, so both refuse it.
    EXPECT_FALSE(PelorixSetDCCValue(first, 3));
    EXPECT_FALSE(PelorixSetDCCValueByAddress(&a, 3));
    EXPECT_FALSE(PelorixGetDCCValue(first, nullptr));
    EXPECT_FALSE(PelorixGetDCCValueByAddress(nullptr, &value));
    EXPECT_TRUE(PelorixDeleteDevice(second));
    // Deleting the device ends the use of its handle, so the handle forms fail from here on.
    EXPECT_FALSE(PelorixSetDCCValue(second, 0)) << "a deleted device's handle";
    EXPECT_FALSE(PelorixGetDCCValue(second, &value));

    PELORIX_HDEVICE again = nullptr;
    ASSERT_EQ(PelorixCreateDeviceFromTemplate(older.device(), &b, 101, 32, &again),
              PELORIX_STATUS_OK);
    EXPECT_TRUE(PelorixGetDCCValue(again, &value));
    EXPECT_EQ(value, 2u) << "the service keeps the value of the address";
}

} // namespace
