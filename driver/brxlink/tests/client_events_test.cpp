// Event subscriptions at the test device: this computer in the recipient
// lists of the notification classes that the object tree lists, by
// AddListElement and RemoveListElement or, where the device refuses them, by
// rewriting the list; and alarm acknowledgements.
#include <string>
#include <vector>

#include "client_network.h"
#include "plx_packed.h"

namespace {

using brxtest::ClientNetwork;

// Numbers as in the device's log lines: "15:1 property 102" is the recipient list of
// notification-class 1.
constexpr uint32_t kNotificationClass = 15, kRecipientList = 102, kAnalogValue = 2;
constexpr PELORIX_OBJECT_ID kClass{kNotificationClass, 1};

// The object tree with notification-class 1 of each listed device.
std::string tree(const std::vector<uint32_t>& devices, bool withClass = true) {
    std::string xml = "<?xml version=\"1.0\"?>\n<ObjTree RefreshTime=\"1\"><Network Id=\"1\">";
    for (uint32_t d : devices) {
        xml +=
            "<Device Instance=\"" + std::to_string(d) + "\" Name=\"D" + std::to_string(d) + "\">";
        // Without this element the device has no notification class in the tree, and a
        // subscription has nothing to work on.
        if (withClass)
            xml += "<Type Id=\"15\"><Object Instance=\"1\" Name=\"Alarms\"/></Type>";
        xml += "<Type Id=\"2\"><Object Instance=\"2\" Name=\"Value 2\"/></Type></Device>";
    }
    return xml + "</Network></ObjTree>\n";
}

class EventSubscriptions : public ClientNetwork {
protected:
    // The object tree is written before the client starts, so that it is there when the client
    // looks for it. The modes go to the test device; "refuse-lists" makes it refuse the list
    // services.
    void start(const std::string& int_file, const std::vector<std::string>& modes = {},
               bool withClass = true) {
        dir_.write("objtree.xml", tree({brxtest::kDeviceInstance}, withClass));
        start_discovered(int_file, 0, "brxlink_test_device", modes);
    }
    // Reads the list back from the device, so the tests judge what is stored there and not what
    // the client meant to send. A null handle stands for the test device.
    std::vector<PELORIX_DESTINATION> recipients(PELORIX_HDEVICE of = nullptr) {
        PELORIX_DESTINATION list[24] = {};
        PELORIX_PROPERTY_CONTENTS value{};
        CBacGeneral::InitContentsToBuf(&value, list, sizeof list);
        PELORIX_ERROR error{};
        EXPECT_EQ(client_->ReadProperty(of != nullptr ? of : device, kClass, kRecipientList, -1,
                                        value, &error),
                  PELORIX_STATUS_OK);
        // The reported number of elements is capped at the 24 that the buffer holds, so the range
        // never runs past the array.
        return {list, list + std::min<size_t>(value.ElementsNum, 24)};
    }
    // Puts a list of the test's own into the device, past the subscription logic. The number of
    // elements is set apart from the size in bytes. The device logs it like a rewrite by the
    // client, so it counts in list_writes().
    PELORIX_STATUS write_recipients(std::vector<PELORIX_DESTINATION> list) {
        PELORIX_PROPERTY_CONTENTS value{};
        PelorixInitContentsToVar(&value, PELORIX_DT_DESTINATION, list.data(),
                                 static_cast<DWORD>(list.size() * sizeof list[0]));
        PelorixSetContentsElementsNum(&value, static_cast<WORD>(list.size()));
        PELORIX_ERROR error{};
        return client_->WriteProperty(device, kClass, kRecipientList, -1, -1, value, &error);
    }
    size_t device_says(const std::string& what) const {
        return brxtest::count(device_side_.log(), "Device: " + what);
    }
    size_t list_writes() const { return device_says("write 15:1 property 102"); }
};

// Every day, all day, confirmed, all three transitions, process 2.
void expect_standard(const PELORIX_DESTINATION& d) {
    EXPECT_EQ(plxtest::copy(d.ProcessID), 2u);
    EXPECT_EQ(plxtest::copy(d.ConfFlag), 1);
    // The length is checked before the bits, as testing a bit makes sense only inside the string.
    // This assertion ends the helper, not the calling test.
    ASSERT_EQ(plxtest::copy(d.Days.BitCount), 7u);
    for (unsigned day = 0; day < 7; ++day)
        EXPECT_TRUE(CBacGeneral::TestBitStringBit(&d.Days, day)) << day;
    ASSERT_EQ(plxtest::copy(d.TransBits.BitCount), 3u);
    for (unsigned t = 0; t < 3; ++t)
        EXPECT_TRUE(CBacGeneral::TestBitStringBit(&d.TransBits, t)) << t;
    // The period runs from hour 0 to 23:59:59.99, the last hundredth of the day.
    EXPECT_EQ(plxtest::copy(d.FromTime.Hour), 0);
    EXPECT_EQ(plxtest::copy(d.ToTime.Hour), 23);
    EXPECT_EQ(plxtest::copy(d.ToTime.Minute), 59);
    EXPECT_EQ(plxtest::copy(d.ToTime.Second), 59);
    EXPECT_EQ(plxtest::copy(d.ToTime.Hundredths), 99);
}

TEST_F(EventSubscriptions, WithADeviceInstanceTheRecipientIsThatDevice) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\nDEVICE_INST_NUM 1234\n");
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 0);
    EXPECT_EQ(device_says("AddListElement 15:1 property 102"), 1u) << device_side_.log();
    std::vector<PELORIX_DESTINATION> list = recipients();
    ASSERT_EQ(list.size(), 1u);
    expect_standard(list[0]);
    EXPECT_EQ(plxtest::copy(list[0].Recipient.Tag), PELORIX_RECIPIENT_DEVICE);
    // Type 8 is the device object, so the recipient is device 1234 from DEVICE_INST_NUM.
    EXPECT_EQ(plxtest::copy(list[0].Recipient.Device.Type), 8u);
    EXPECT_EQ(plxtest::copy(list[0].Recipient.Device.InstNum), 1234u);

    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, false), 0);
    EXPECT_EQ(device_says("RemoveListElement 15:1 property 102"), 1u);
    EXPECT_TRUE(recipients().empty());
    // The device accepted both list services, so the list never had to be rewritten as a whole.
    EXPECT_EQ(list_writes(), 0u);
}

TEST_F(EventSubscriptions, ARefusingDeviceHasItsListRewritten) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\n", {"refuse-lists"});
    // Both rounds try AddListElement and are refused. The first then writes the list with the new
    // entry; the second finds the entry already there and writes nothing: two refusals, one write.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 0);
    EXPECT_EQ(device_says("AddListElement 15:1 property 102 refused"), 2u) << device_side_.log();
    EXPECT_EQ(list_writes(), 1u);
    std::vector<PELORIX_DESTINATION> list = recipients();
    ASSERT_EQ(list.size(), 1u);
    expect_standard(list[0]);
    // With DEVICE_INST_NUM 4194303 the recipient is this computer's address.
    const PELORIX_ADDRESS own = brxtest::bip(brxtest::kClientSideIp);
    ASSERT_EQ(plxtest::copy(list[0].Recipient.Tag), PELORIX_RECIPIENT_ADDRESS);
    // A B/IP address has six octets: four of the IP address and two of the port.
    ASSERT_EQ(plxtest::copy(list[0].Recipient.Address.MACLength), 6u);
    EXPECT_TRUE(std::equal(own.MAC, own.MAC + 6, list[0].Recipient.Address.MAC));

    // Removal falls back to rewriting too: the list is written without the entry, which is the
    // second write.
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, false), 0);
    EXPECT_TRUE(recipients().empty());
    EXPECT_EQ(list_writes(), 2u);
    // Nothing to remove: nothing written.
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, false), 0);
    EXPECT_EQ(list_writes(), 2u);

    // An entry that differs only in the network number of its address is
    // this computer's.
    list[0].Recipient.Address.NetworkNumber = 99;
    list[0].Recipient.Address.Remote = 1;
    ASSERT_EQ(write_recipients(list), PELORIX_STATUS_OK);
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 0);
    EXPECT_EQ(recipients().size(), 1u);
    // The third write is the one the test made itself. The subscription took the entry with
    // network number 99 as its own and added no second one.
    EXPECT_EQ(list_writes(), 3u);
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, false), 0);
    EXPECT_TRUE(recipients().empty());
}

// The device stores lists of about 500 octets: 20 entries fit with a device
// as the recipient.
TEST_F(EventSubscriptions, AFullListOfTwentyIsLeftAsItIs) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\nDEVICE_INST_NUM 1234\n", {"refuse-lists"});
    // The client's own subscription supplies a well-formed entry to copy for the others.
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 0);
    const std::vector<PELORIX_DESTINATION> list = recipients();
    ASSERT_EQ(list.size(), 1u);
    // Twenty copies with the process identifiers 100 to 119. None of them is the client's entry
    // with process 2, so it would have to become number 21.
    std::vector<PELORIX_DESTINATION> others(20, list[0]);
    for (size_t i = 0; i < others.size(); ++i)
        others[i].ProcessID = 100 + static_cast<DWORD>(i);
    ASSERT_EQ(write_recipients(others), PELORIX_STATUS_OK);
    // Taken after the test's own write, so that any further one would come from the subscription.
    const size_t writes = list_writes();
    EXPECT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 32);
    // The failed subscription must not cost the others their entries: there is no write, and all
    // twenty are still there.
    EXPECT_EQ(list_writes(), writes);
    EXPECT_EQ(recipients().size(), 20u);
    EXPECT_NE(driver_log().find("Event subscription/unsubscription failure on device 1001, "
                                "notification-class 1"),
              std::string::npos)
        << driver_log();
}

TEST_F(EventSubscriptions, WithoutANotificationClassNothingIsSent) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\n", {}, false);
    // The result is 1 both for a device listed without a notification class and for instance 4242,
    // which the tree does not contain.
    EXPECT_EQ(client_->SubscribeEventsFromDevice(brxtest::kDeviceInstance, true), 1);
    EXPECT_EQ(client_->SubscribeEventsFromDevice(4242, true), 1);
    EXPECT_EQ(device_says("AddListElement"), 0u);
    EXPECT_TRUE(recipients().empty());
}

TEST_F(EventSubscriptions, ARemoteDeviceGetsTheAddressWithTheConfiguredNetwork) {
    IN_OWN_NETWORK();
    // Just the virtual device is listed, so that the subscription concerns the notification class
    // behind the router.
    dir_.write("objtree.xml", tree({brxtest::kFirstVirtual}));
    start_device();
    start_gateway(1);
    start_client("WHOISTIMEOUT 1\nNETWORK_NUMBER 7\n");
    client_->SetAPDUProps(10000);
    // The first Who-Is may go out before the way to the virtual network is known, hence up to
    // three rounds.
    for (int i = 0; i < 3 && !client_->isDeviceEnable(brxtest::kFirstVirtual); ++i)
        ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    const PELORIX_HDEVICE remote = client_->GetDeviceHandle(brxtest::kFirstVirtual);
    ASSERT_TRUE(client_->isDeviceEnable(remote)) << driver_log();
    ASSERT_EQ(client_->SubscribeEventsFromDevice(brxtest::kFirstVirtual, true), 0)
        << device_side_.log();
    const std::vector<PELORIX_DESTINATION> list = recipients(remote);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(plxtest::copy(list[0].Recipient.Tag), PELORIX_RECIPIENT_ADDRESS);
    // From another network this computer is reached through its network number, so the recipient
    // carries the 7 of NETWORK_NUMBER along with its own MAC.
    EXPECT_EQ(plxtest::copy(list[0].Recipient.Address.NetworkNumber), 7);
    const PELORIX_ADDRESS own = brxtest::bip(brxtest::kClientSideIp);
    EXPECT_TRUE(std::equal(own.MAC, own.MAC + 6, list[0].Recipient.Address.MAC));
}

TEST_F(EventSubscriptions, AlarmsAreAcknowledgedAsTheDriver) {
    IN_OWN_NETWORK();
    start("WHOISTIMEOUT 1\n");
    BACnetMessage_alarm alarm{};
    alarm.process = 2;
    alarm.device = brxtest::kDeviceInstance;
    alarm.object = {kAnalogValue, 24};
    alarm.toState = 3;
    // Tag 1 selects the sequence number in the time stamp, which the device logs as "1/7".
    alarm.stamp.Tag = 1;
    alarm.stamp.SeqNumber = 7;
    EXPECT_TRUE(client_->SendAcknowledgeAlarm(&alarm));
    EXPECT_EQ(device_says("AcknowledgeAlarm 2:24 process 2 state 3 stamp 1/7 source xdidriver"), 1u)
        << device_side_.log();
    // Sending the acknowledgement does not mark the caller's record as acknowledged.
    EXPECT_EQ(alarm.acknowledged, 0);

    // Starts after the successful call, so the captured text belongs to the failing one. The
    // device accepts analog-value 24 and not 99, and the failure is printed together with the
    // status code.
    brxtest::StdoutCapture out;
    alarm.object.InstNum = 99;
    EXPECT_FALSE(client_->SendAcknowledgeAlarm(&alarm));
    const std::string printed = out.text();
    EXPECT_NE(printed.find("Acknowledge alarm failed\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Pelorix Status Code "), std::string::npos) << printed;
}

} // namespace
