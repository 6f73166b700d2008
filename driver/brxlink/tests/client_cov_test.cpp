// COV subscriptions of host tags at the test device: the service and the
// notification kind chosen, the first value queued, the cancellation, and
// the list that renewals work through.
#include <string>
#include <vector>

#include "SingleEvent.h"
#include "client_network.h"

namespace {

using brxtest::ClientNetwork;

// Type and property numbers as the device logs them: "2:4" is analog-value 4, and property 28 is
// the description.
constexpr uint32_t kAnalogValue = 2, kDevice = 8;
constexpr uint32_t kDescription = 28, kPresentValue = 85, kStatusFlags = 111;

// The tests look at both ends of a subscription: the records the client queues for the host, and
// the lines the device process logs for the requests that reach it.
class Cov : public ClientNetwork {
protected:
    void start() { start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device"); }
    // Polls, because the log comes from another process and may lag behind the client's call. The
    // search covers the whole log and takes a partial line: an older match also counts, and
    // "confirmed 0" matches with or without the lifetime after it.
    bool device_logged(const std::string& line) const {
        return plxtest::wait_until(
            [&] { return device_side_.log().find("Device: " + line) != std::string::npos; },
            std::chrono::seconds(5));
    }
    // Takes records until GetBACMsgParam no longer returns 1 and gives their number. The newest
    // stays in last, which keeps its old content when the queue was empty.
    size_t drain() {
        BACnetMessage_common record{};
        size_t n = 0;
        while (client_->GetBACMsgParam(&record) == 1) {
            last = record;
            ++n;
        }
        return n;
    }
    BACnetMessage_common last{};
};

TEST_F(Cov, SubscriptionsQueueTheirFirstValue) {
    IN_OWN_NETWORK();
    start();
    // Start-up may have queued records and set the event. Both are cleared before the
    // subscription, so that the single record and the single signal below belong to it.
    drain();
    CSingleEvent::GetInstance()->Reset();
    ASSERT_EQ(client_->COVsubscribe(device, {kAnalogValue, 2}, kPresentValue, COV_CONFIRMED), 0)
        << client_->GetBacLastErrorString();
    EXPECT_TRUE(device_logged("SubscribeCOV 2:2 process 2 confirmed 1 lifetime 0"))
        << device_side_.log();
    // The first wait takes the signal and the second times out, so a wait consumes the event and
    // one queued value signals once.
    EXPECT_EQ(CSingleEvent::GetInstance()->Wait(0), CSingleEvent::kSignalled);
    EXPECT_EQ(CSingleEvent::GetInstance()->Wait(0), CSingleEvent::kTimedOut);
    ASSERT_EQ(drain(), 1u);
    EXPECT_EQ(last.value.device, brxtest::kDeviceInstance);
    // A first value queued by the subscription carries index 0; a value from a later notification
    // carries -1, as the last test of this fixture checks.
    EXPECT_EQ(last.value.index, 0);
    EXPECT_EQ(last.value.value, 2.5);

    // COV_NONE is accepted like COV_UNCONFIRMED: both calls return 0.
    for (COVTYPE kind : {COV_NONE, COV_UNCONFIRMED})
        ASSERT_EQ(client_->COVsubscribe(device, {kAnalogValue, 3}, kPresentValue, kind), 0);
    EXPECT_TRUE(device_logged("SubscribeCOV 2:3 process 2 confirmed 0 lifetime 0"));
    // The flags as a whole have no number: the subscription stands, nothing is queued.
    drain();
    // The result 1 stands for a subscription made without a queued number, where 0 above came with
    // a first value.
    EXPECT_EQ(client_->COVsubscribe(device, {kAnalogValue, 4}, kStatusFlags, COV_UNCONFIRMED), 1);
    EXPECT_TRUE(device_logged("SubscribeCOV 2:4 process 2 confirmed 0"));
    EXPECT_EQ(drain(), 0u);

    // Other properties and object types go as SubscribeCOVProperty.
    EXPECT_EQ(client_->COVsubscribe(device, {kAnalogValue, 5}, kDescription, COV_CONFIRMED), 1);
    EXPECT_TRUE(device_logged("SubscribeCOVProperty 2:5 property 28 process 2 confirmed 1"));
    // Property 85 went as plain SubscribeCOV for the analog values. For object type 8 the same
    // property goes as SubscribeCOVProperty, so the choice depends on the object type as well as
    // on the property.
    client_->COVsubscribe(device, {kDevice, brxtest::kDeviceInstance}, kPresentValue,
                          COV_UNCONFIRMED);
    EXPECT_TRUE(device_logged("SubscribeCOVProperty 8:1001 property 85 process 2 confirmed 0"));

    // A cancellation has to use the service of its subscription: plain SubscribeCOV for 2:2,
    // SubscribeCOVProperty with the property number for 2:5.
    ASSERT_EQ(client_->CovUnSubscribe(device, {kAnalogValue, 2}, kPresentValue), 0);
    EXPECT_TRUE(device_logged("SubscribeCOV 2:2 process 2 cancel"));
    ASSERT_EQ(client_->CovUnSubscribe(device, {kAnalogValue, 5}, kDescription), 0);
    EXPECT_TRUE(device_logged("SubscribeCOVProperty 2:5 property 28 process 2 cancel"));
}

TEST_F(Cov, TheListKeepsTheFirstKindAndRenewsWhatItHolds) {
    IN_OWN_NETWORK();
    start();
    // With a null buffer the call gives just the number of entries. It is the baseline, so the
    // test does not depend on an empty list at the start.
    int before = -1;
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(nullptr, &before));
    const uint32_t instance = brxtest::kDeviceInstance;
    client_->AddToCOVsubscriptionList(instance, {kAnalogValue, 10}, kPresentValue, COV_CONFIRMED);
    // Same device, object and property as the line above but another kind: the entry is not added
    // again and its kind stays confirmed.
    client_->AddToCOVsubscriptionList(instance, {kAnalogValue, 10}, kPresentValue, COV_UNCONFIRMED);
    for (uint32_t i = 11; i < 15; ++i)
        client_->AddToCOVsubscriptionList(instance, {kAnalogValue, i}, kPresentValue,
                                          COV_UNCONFIRMED);
    int count = -1;
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(nullptr, &count));
    // Instance 10 counts once and 11 to 14 add four, which makes five new entries from six calls.
    ASSERT_EQ(count, before + 5);
    std::vector<COVsubscriptionInfo> all(static_cast<size_t>(count));
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(all.data(), &count));
    // New entries go to the end, so the one at index before is instance 10.
    const COVsubscriptionInfo& first = all[static_cast<size_t>(before)];
    EXPECT_EQ(first.object.InstNum, 10u);
    EXPECT_EQ(first.type, COV_CONFIRMED);
    // Three slots, but the call is told of two. The 77 in the third would be overwritten if the
    // copy ran past the given room.
    COVsubscriptionInfo two[3] = {};
    two[2].deviceInstance = 77;
    int room = 2;
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(two, &room));
    EXPECT_EQ(room, 2);
    EXPECT_EQ(two[0].object.InstNum, all[0].object.InstNum);
    EXPECT_EQ(two[2].deviceInstance, 77u);
    // Both calls report success and leave the list as it is: the count stays at before + 5, and
    // 2:10 is still among the renewals below.
    EXPECT_TRUE(
        client_->RemoveFromCOVsubscriptionList(instance, {kAnalogValue, 10}, kPresentValue));
    EXPECT_TRUE(client_->COVunsubscribeFromDevice(instance));
    ASSERT_TRUE(client_->GetCOVsubscriptionInfoList(nullptr, &count));
    EXPECT_EQ(count, before + 5);

    // Renewal sends the listed subscriptions with their stored kind: 2:10 as confirmed from its
    // first entry, 2:14 as unconfirmed.
    ASSERT_TRUE(client_->COVsubscribeForDevice(instance));
    EXPECT_TRUE(device_logged("SubscribeCOV 2:10 process 2 confirmed 1"));
    EXPECT_TRUE(device_logged("SubscribeCOV 2:14 process 2 confirmed 0"));
    ASSERT_TRUE(client_->COVsubscribeForEnabledDevices());
}

TEST_F(Cov, RenewalsSkipDevicesOfADisabledNetwork) {
    IN_OWN_NETWORK();
    start();
    start_gateway(1);
    // A fatal assertion inside start_gateway leaves that function alone, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    // One Who-Is may not reach the virtual network yet, so discovery is repeated up to five times
    // until the device is enabled.
    for (int i = 0; i < 5 && !client_->isDeviceEnable(brxtest::kFirstVirtual); ++i)
        ASSERT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_OK);
    ASSERT_TRUE(client_->isDeviceEnable(brxtest::kFirstVirtual)) << driver_log();
    client_->AddToCOVsubscriptionList(brxtest::kDeviceInstance, {kAnalogValue, 6}, kPresentValue,
                                      COV_UNCONFIRMED);
    client_->AddToCOVsubscriptionList(brxtest::kFirstVirtual, {kAnalogValue, 7}, kPresentValue,
                                      COV_UNCONFIRMED);
    // Test device and gateway write to the same log; the name before the colon tells whose
    // subscription was received.
    const auto renewals = [&](const char* who, const char* object) {
        return brxtest::count(device_side_.log(),
                              std::string(who) + ": SubscribeCOV " + object + " process 2");
    };
    ASSERT_TRUE(client_->COVsubscribeForEnabledDevices());
    EXPECT_TRUE(plxtest::wait_until([&] { return renewals("Gateway", "2:7") == 1; },
                                    std::chrono::seconds(5)))
        << device_side_.log();

    ASSERT_TRUE(client_->DisableNetwork(brxtest::kVirtualNet));
    ASSERT_TRUE(client_->COVsubscribeForEnabledDevices());
    // The second line for 2:6 shows that this round of renewals has gone out. Without that wait,
    // an unchanged count for 2:7 could just mean that nothing had arrived yet.
    EXPECT_TRUE(plxtest::wait_until([&] { return renewals("Device", "2:6") == 2; },
                                    std::chrono::seconds(5)))
        << device_side_.log();
    EXPECT_EQ(renewals("Gateway", "2:7"), 1u) << device_side_.log();
}

TEST_F(Cov, WithProcessIdZeroTheNotificationsOfItsSubscriptionsArrive) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\nPROCESSID 0\n", 0, "brxlink_test_device");
    // PROCESSID 0 does not go out as 0: the client takes a non-zero identifier, which the
    // subscription must carry for the notifications to find their way back.
    const uint32_t process = client_->GetProcessId();
    ASSERT_NE(process, 0u);
    drain();
    // The device answers a subscription of analog-value 23 with a
    // notification to the subscribing process: present value 21.5.
    ASSERT_EQ(client_->COVsubscribe(device, {kAnalogValue, 23}, kPresentValue, COV_UNCONFIRMED), 0);
    EXPECT_TRUE(
        device_logged("SubscribeCOV 2:23 process " + std::to_string(process) + " confirmed 0"))
        << device_side_.log();
    bool notified = false;
    plxtest::wait_until(
        [&] {
            // Empties the queue on each poll and remembers a match in notified, as records taken
            // out cannot be read again. Index -1 and the value 21.5 tell the notification from the
            // first value that the subscription itself queues.
            BACnetMessage_common record{};
            while (client_->GetBACMsgParam(&record) == 1)
                notified = notified || (record.kind == BACnetMessage_common::kValue &&
                                        record.value.object.InstNum == 23 &&
                                        record.value.value == 21.5 && record.value.index == -1);
            return notified;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(notified) << device_side_.log();
}

} // namespace
