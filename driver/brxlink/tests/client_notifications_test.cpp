// Notifications from the test device reach the queue behind GetBACMsgParam.
// Changes of value: one record per number, one per bit (every bit when
// confirmed, bits 0 to 3 when not), none for a string. Events: an alarm
// record with the event object's name and description read from the device
// after the notification was answered, and a trace on standard output.
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "SingleEvent.h"
#include "client_network.h"

namespace {

using brxtest::ClientNetwork;

constexpr uint32_t kAnalogValue = 2, kDescription = 28;
constexpr uint32_t kPresentValue = 85, kStatusFlags = 111, kEventEnable = 35, kObjectName = 77;

class Notifications : public ClientNetwork {
protected:
    // Makes the device send its notification of analog-value instance and
    // collects want records, waiting at most 10 s.
    std::vector<BACnetMessage_value> notified(uint32_t instance, size_t want) {
        double ignored = 0;
        PELORIX_ERROR error{};
        client_->ReadProperty(device, {kAnalogValue, instance}, kDescription, -1, &ignored,
                              sizeof ignored, &error);
        std::vector<BACnetMessage_value> records;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (records.size() < want && std::chrono::steady_clock::now() < end) {
            CSingleEvent::GetInstance()->Wait(200);
            BACnetMessage_common record{};
            while (client_->GetBACMsgParam(&record) == 1) {
                EXPECT_EQ(record.kind, BACnetMessage_common::kValue);
                records.push_back(record.value);
            }
        }
        return records;
    }
    // Value by property and index.
    static std::map<std::pair<uint32_t, int>, double>
    by_key(const std::vector<BACnetMessage_value>& records) {
        std::map<std::pair<uint32_t, int>, double> out;
        for (const BACnetMessage_value& r : records) {
            EXPECT_EQ(r.device, brxtest::kDeviceInstance);
            EXPECT_EQ(r.object.Type, kAnalogValue);
            out[{r.property, r.index}] = r.value;
        }
        return out;
    }
};

TEST_F(Notifications, ValuesAndBitsOfChangeOfValueNotifications) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    BACnetMessage_common stale{};
    while (client_->GetBACMsgParam(&stale) == 1) {
    }

    const std::vector<BACnetMessage_value> unconfirmed = notified(21, 9);
    ASSERT_EQ(unconfirmed.size(), 9u) << device_side_.log();
    auto values = by_key(unconfirmed);
    EXPECT_EQ((values[{kPresentValue, -1}]), 21.5);
    const double flags[] = {0, 1, 0, 0};
    for (int bit = 0; bit < 4; ++bit) {
        EXPECT_EQ((values[{kStatusFlags, bit}]), flags[bit]) << bit;
        EXPECT_EQ((values[{kEventEnable, bit}]), bit == 0 ? 1 : 0) << bit;
    }
    EXPECT_EQ(values.count({kEventEnable, 4}), 0u);
    EXPECT_EQ(values.count({kObjectName, -1}), 0u);

    const std::vector<BACnetMessage_value> confirmed = notified(22, 11);
    ASSERT_EQ(confirmed.size(), 11u) << device_side_.log();
    values = by_key(confirmed);
    for (int bit = 0; bit < 6; ++bit)
        EXPECT_EQ((values[{kEventEnable, bit}]), bit == 0 || bit == 5 ? 1 : 0) << bit;
    // The confirmed notification was answered.
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            return device_side_.log().find("Device: sent COV notification of 2:22, status 0") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)))
        << device_side_.log();
}

// The alarms of the notification queue and the test device's triggers: a
// read of the description of analog-value instance makes it send.
class Events : public ClientNetwork {
protected:
    static constexpr uint32_t kConfirmedAlarm = 40, kAckNotification = 41, kSlowEvent = 42,
                              kFlood = 43, kFromUnknownDevice = 44, kUnconfirmedAlarm = 45;

    void trigger(uint32_t instance) {
        char ignored[64];
        PELORIX_ERROR error{};
        client_->ReadProperty(device, {kAnalogValue, instance}, kDescription, -1, ignored,
                              sizeof ignored, &error);
    }
    // Takes records until one alarm came, at most 15 s; values taken on the
    // way are kept in values.
    bool next_alarm(BACnetMessage_alarm& alarm) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < end) {
            BACnetMessage_common record{};
            while (client_->GetBACMsgParam(&record) == 1) {
                if (record.kind == BACnetMessage_common::kValue) {
                    values.push_back(record.value);
                    continue;
                }
                alarm = record.alarm;
                return true;
            }
            CSingleEvent::GetInstance()->Wait(200);
        }
        return false;
    }
    void drain() {
        BACnetMessage_common stale{};
        while (client_->GetBACMsgParam(&stale) == 1) {
        }
    }
    std::vector<BACnetMessage_value> values;
};

constexpr char kLongName[] =
    "Event source with a name of seventy characters, longer than sixty-four";

// The pieces appear in text in this order, the first at start.
void expect_in_order(const std::string& text, size_t start,
                     const std::vector<std::string>& pieces) {
    size_t at = start;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << piece << "\n"
                                            << text;
        at = found + piece.size();
    }
}

TEST_F(Events, AlarmRecordsCarryTheObjectsTextsAndAreTraced) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    drain();
    brxtest::StdoutCapture out;

    trigger(kConfirmedAlarm);
    BACnetMessage_alarm a{};
    ASSERT_TRUE(next_alarm(a)) << device_side_.log();
    EXPECT_EQ(a.process, 2u);
    EXPECT_EQ(a.device, brxtest::kDeviceInstance);
    EXPECT_EQ(a.object.Type, kAnalogValue);
    EXPECT_EQ(a.object.InstNum, 24u);
    EXPECT_EQ(a.transition, 1u);
    EXPECT_EQ(a.acknowledged, 0);
    // Cut to 64 characters; the empty description gives the name.
    EXPECT_EQ(std::string(a.name), std::string(kLongName, 64));
    EXPECT_STREQ(a.description, a.name);
    EXPECT_EQ(a.priority, 100u);
    EXPECT_EQ(a.eventType, 5u);
    EXPECT_EQ(a.stamp.Tag, 1u);
    EXPECT_EQ(a.stamp.SeqNumber, 7u);
    EXPECT_EQ(a.ackRequired, 1);
    EXPECT_EQ(a.toState, 3);

    trigger(kAckNotification);
    ASSERT_TRUE(next_alarm(a));
    EXPECT_EQ(a.transition, 2u);
    EXPECT_EQ(a.ackRequired, 0);
    EXPECT_EQ(a.toState, 0);
    // Analog-value 2 has no description: the name stands in.
    EXPECT_STREQ(a.name, "Value 2");
    EXPECT_STREQ(a.description, "Value 2");

    trigger(kFromUnknownDevice);
    ASSERT_TRUE(next_alarm(a));
    EXPECT_EQ(a.device, 4242u);
    EXPECT_STREQ(a.name, "");
    EXPECT_STREQ(a.description, "");
    EXPECT_EQ(a.toState, 3);

    trigger(kUnconfirmedAlarm);
    ASSERT_TRUE(next_alarm(a));
    EXPECT_EQ(a.device, brxtest::kDeviceInstance);
    EXPECT_STREQ(a.name, "Value 2");
    EXPECT_TRUE(values.empty());

    const std::string trace = out.text();
    const std::string separator(51, '-');
    const size_t alarm = trace.find("Rcv: conf notif: Dev=1001, ");
    ASSERT_NE(alarm, std::string::npos) << trace;
    expect_in_order(trace, alarm,
                    {"Rcv: conf notif: ", "Dev=1001, ", "analog-value", "24", "ProcID=2, \n",
                     "Event type = out of range, ", "Notify type = alarm\n",
                     "toState = HIGH_LIMIT\n", "fromState = NORMAL\n",
                     "Status flags = ", "Present value = ", "31.5", "Deadband = ", "0.5",
                     "Exceeded limit = ", "30", "\n" + separator + "\n"});
    const size_t ack = trace.find("Notify type = ack_notification\n");
    ASSERT_NE(ack, std::string::npos) << trace;
    const std::string ackTrace = trace.substr(ack, trace.find(separator, ack) - ack);
    EXPECT_NE(ackTrace.find("toState = OFFNORMAL"), std::string::npos) << ackTrace;
    EXPECT_EQ(ackTrace.find("fromState"), std::string::npos) << ackTrace;
    EXPECT_NE(trace.find("Rcv: unconf notif: Dev=4242, "), std::string::npos) << trace;
    EXPECT_EQ(brxtest::count(trace, separator + "\n"), 4u) << trace;

    // The waiting intake thread is woken and joined at once.
    const auto closing = std::chrono::steady_clock::now();
    client_->CloseInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2));
}

TEST_F(Events, AConfirmedEventIsAnsweredWhileItsNameIsStillRead) {
    IN_OWN_NETWORK();
    // The device's own transactions wait longer than its late answer.
    device_side_.config.dword("Srv", "Apdu_Timeout", 10000);
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device", {"slow-name"});
    drain();
    trigger(kSlowEvent);
    // The change of value sent while the name read waits is answered and
    // queued long before the alarm.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            BACnetMessage_common record{};
            while (client_->GetBACMsgParam(&record) == 1) {
                EXPECT_EQ(record.kind, BACnetMessage_common::kValue);
                values.push_back(record.value);
            }
            return values.size() >= 11;
        },
        std::chrono::seconds(20)))
        << device_side_.log();
    // Both were answered before the device answered the name read (the
    // device logs its COV line once the answer is back, which may follow the
    // queued value by a moment).
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            return device_side_.log().find("Device: COV of 2:22 answered") != std::string::npos;
        },
        std::chrono::seconds(20)))
        << device_side_.log();
    const std::string log = device_side_.log();
    const size_t event = log.find("Device: event of 2:25 answered, status 0");
    const size_t cov = log.find("Device: COV of 2:22 answered, status 0");
    const size_t name = log.find("Device: name of 2:25 answered late");
    ASSERT_NE(event, std::string::npos) << log;
    ASSERT_NE(cov, std::string::npos) << log;
    EXPECT_LT(event, name) << log;
    EXPECT_LT(cov, name) << log;

    BACnetMessage_alarm a{};
    ASSERT_TRUE(next_alarm(a)) << device_side_.log();
    EXPECT_EQ(a.object.InstNum, 25u);
    EXPECT_STREQ(a.name, "Slow 25");
    EXPECT_STREQ(a.description, "Answers its name late");
}

TEST_F(Events, AFloodOfNotificationsLeavesTheQueueAtItsBound) {
    IN_OWN_NETWORK();
    start_discovered("WHOISTIMEOUT 1\n", 0, "brxlink_test_device");
    drain();
    trigger(kFlood);
    ASSERT_TRUE(plxtest::wait_until(
        [&] { return device_side_.log().find("Device: flood of ") != std::string::npos; },
        std::chrono::seconds(120)))
        << device_side_.log();
    // Every push signals: quiet for 2 s means the hook has taken the last.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end &&
           CSingleEvent::GetInstance()->Wait(2000) == CSingleEvent::kSignalled) {
    }
    size_t taken = 0;
    BACnetMessage_common record{};
    while (taken <= 20000 && client_->GetBACMsgParam(&record) == 1)
        ++taken;
    EXPECT_EQ(taken, 10000u) << device_side_.log();
    const std::string log = driver_log();
    EXPECT_NE(log.find("Notification queue full (10000 records)"), std::string::npos) << log;
    EXPECT_NE(log.find("records dropped while it was full"), std::string::npos) << log;
    EXPECT_EQ(brxtest::count(log, "Notification queue full"), 1u) << log;
}

} // namespace
