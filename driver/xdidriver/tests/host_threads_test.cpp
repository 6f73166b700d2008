// The plug-in's threads run by brxhost against the stack, a device of the
// server library and the gateway's virtual devices: control tags, values
// of change-of-value subscriptions, the communication monitor's alert and
// offline marking, and the cancellations at the end.
#include <cstring>
#include <fstream>
#include <thread>

#include "AllPropPages.h"
#include "driver_host.h"

namespace {

using namespace std::chrono_literals;
using xditest::count;

class HostThreads : public xditest::DriverHost {
protected:
    // A cache of its own keeps the console's object browser from browsing
    // the networks when the driver starts, so the device sees only the
    // requests these tests count and wait for.
    void SetUp() override {
        std::ofstream cache(file("objtree.xml"));
        cache << "<?xml version=\"1.0\"?>\n<ObjTree/>\n";
    }
    // Waits until text holds needle at least n times.
    bool wait_for(const std::function<std::string()>& text, const std::string& needle, size_t n,
                  std::chrono::seconds limit = 30s) {
        return plxtest::wait_until([&] { return count(text(), needle) >= n; }, limit);
    }
    bool wait_stderr(const std::string& needle, size_t n = 1) {
        return wait_for([this] { return host_stderr(); }, needle, n);
    }
    // dmq.ini with one other-alarm range: priorities 100 to 150, any name,
    // family "OTHER".
    bool store_other_alarm_range() {
        AllPropPages pages;
        OtherAlarmEntry range;
        std::memcpy(range.definition.bytes + BRX_ADE_FAMILY, "OTHER", 5);
        range.priorityFrom = 100;
        range.priorityTo = 150;
        range.nameMask = "*";
        pages.otherAlarms.entries.push_back(range);
        return storeAllProp(file("dmq.ini").c_str(), pages);
    }
    void restart_device() {
        device_ = device_side_.run({brxtest::program("xdidriver_test_device")}, "Device: serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
    }

    // The steps of the monitor's test, in their order.
    struct FirstAlerts {
        std::string supply; // the alert line of analog-value 9 in high-limit
        std::string stale;  // the id of analog-input 3's alert
    };
    void StartTheMonitoredHost();
    void ExpectTheConnectedDevicesAlerts(FirstAlerts& first);
    void ExpectOneAlertForTheOutage();
    void ExpectTheReturnReconcilesTheAlerts(const FirstAlerts& first);
    void ExpectARefusedAlertToBeTriedAgain();
    void ExpectTheEndToCancelEverySubscription();
};

constexpr char kControlConfig[] = "tag HIST type=3 driver=2 address=hist value=0\n"
                                  "tag BACK type=3 driver=2 address=back value=0\n"
                                  "tag NET5 type=3 driver=2 address=net5 value=1\n"
                                  "tag REMOTE type=3 driver=1 address=5001.AV.1\n"
                                  "tag COVAI type=3 driver=1 address=!1.AI.3\n"
                                  "tag COVBV type=0 driver=1 address=!u1.BV.2.PV.PVP\n";

TEST_F(HostThreads, ControlTagsTriggerJobsAndNetworksAndValuesArrive) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    start_gateway(2);
    ASSERT_FALSE(HasFatalFailure());
    AllPropPages pages;
    pages.history.controlTag = "HIST";
    pages.backup.controlTag = "BACK";
    pages.general.networkTags.push_back({"NET5", 5, 0});
    ASSERT_TRUE(storeAllProp(file("dmq.ini").c_str(), pages));
    start_live_host(kControlConfig);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(command("coldstart"), "OK 0 parsed=3 rejected=0") << host_stderr();

    // The subscriptions' first values reach the tags through the drain.
    EXPECT_EQ(command("wait value COVAI 21.5 10000"), "OK") << host_stderr();
    EXPECT_EQ(command("wait value COVBV 1 10000"), "OK") << host_stderr();
    EXPECT_NE(host_stderr().find("BACnet: Info, XDIDRIVER, COV update, 1.AI.3.PV (1.0.3.85)"),
              std::string::npos)
        << host_stderr();
    EXPECT_NE(host_stderr().find("BACnet: Info, XDIDRIVER, Found Tag Id = 4 for COV update, "
                                 "1.AI.3.PV (1.0.3.85)"),
              std::string::npos);
    EXPECT_NE(host_stderr().find("Found Tag Id = 5 for COV update, 1.BV.2.PV (1.5.2.85)"),
              std::string::npos);

    // Transfers start on a rise from 0 only.
    for (const char* v : {"1", "2", "0", "5"})
        ASSERT_EQ(command(std::string("set HIST ") + v), "OK");
    for (const char* v : {"3", "0", "0", "1", "4"})
        ASSERT_EQ(command(std::string("set BACK ") + v), "OK");
    EXPECT_TRUE(wait_for([this] { return driver_log(); }, "Backup: trigger by control tag", 2));
    EXPECT_EQ(count(driver_log(), "History: Transfer trigger by control tag"), 2u) << driver_log();

    ASSERT_EQ(command("set NET5 0"), "OK");
    ASSERT_TRUE(
        wait_stderr("BACnet: Info, XDIDRIVER, Disable network 5 by tag message, tag ID = 2"));
    EXPECT_EQ(command("read REMOTE"), "ERR 1 read failed");
    ASSERT_EQ(command("set NET5 1"), "OK");
    ASSERT_TRUE(
        wait_stderr("BACnet: Info, XDIDRIVER, Enable network 5 by tag message, tag ID = 2"));
    EXPECT_TRUE(
        plxtest::wait_until([&] { return command("read REMOTE").rfind("OK 0", 0) == 0; }, 30s));
    end_live_host();
    // Devices the monitor never watched (not in the object tree) are
    // cancelled at the end too.
    EXPECT_NE(device_log().find("SubscribeCOV 0:3 process 2 cancel"), std::string::npos)
        << device_log();
    EXPECT_NE(device_log().find("SubscribeCOV 5:2 process 2 cancel"), std::string::npos);
    EXPECT_EQ(count(driver_log(), "History: Transfer trigger by control tag"), 2u);
    EXPECT_EQ(count(driver_log(), "Backup: trigger by control tag"), 2u);
}

constexpr char kMonitorConfig[] = "tag ONLINE type=6 driver=1 address=O.1\n"
                                  "tag COVAI type=3 driver=1 address=!1.AI.3\n"
                                  "tag COVS type=0 driver=1 address=!S.1.BV.2.PV.PVP\n"
                                  "tag AO3 type=3 driver=1 address=1.AO.3\n";
// The object tree the monitor takes its devices from; analog-value 9 is
// in high-limit with notification class 1.
constexpr char kTree[] = R"(<?xml version="1.0"?>
<ObjTree RefreshTime="1">
  <Network Id="1">
    <Device Instance="1" Name="Test">
      <Type Id="0"><Object Instance="3" Name="Outside temperature"/></Type>
      <Type Id="2"><Object Instance="9" Name="Supply air"/></Type>
      <Type Id="5"><Object Instance="2" Name="Occupied"/></Type>
      <Type Id="15"><Object Instance="1" Name="Alarms"/></Type>
    </Device>
  </Network>
</ObjTree>)";

std::string alert_field(const std::string& alerts, const std::string& field) {
    const size_t at = alerts.find(" " + field + "=");
    if (at == std::string::npos)
        return "";
    const size_t from = at + field.size() + 2;
    if (alerts[from] == '"')
        return alerts.substr(from + 1, alerts.find('"', from + 1) - from - 1);
    return alerts.substr(from, alerts.find(' ', from) - from);
}

// The line of the last alert whose text starts with text, or "".
std::string alert_with(const std::string& alerts, const std::string& text) {
    std::string found;
    for (const std::string& line : xditest::lines_of(alerts))
        if (alert_field(line, "text").rfind(text, 0) == 0)
            found = line;
    return found;
}

constexpr char kCommErr[] = "Communication error on BACnet device 1, all alarms are uncertain";

// The host with the monitor's tags, the object tree and the device, the
// monitor passing every second.
void HostThreads::StartTheMonitoredHost() {
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    write("XDIBCN01.INT",
          "WHOISTIMEOUT 1\nDEVICEMONITORPERIOD 1\nAPDU_TIMEOUT 1000\nAPDU_NUM_RETRIES 0\n");
    write("objtree.xml", kTree);
    ASSERT_TRUE(store_other_alarm_range());
    start_live_host(kMonitorConfig);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(command("coldstart"), "OK 0 parsed=4 rejected=0") << host_stderr();
}

// First seen and answering: the connected handling runs once, and the
// object in high-limit raises its alert with its class's to-offnormal
// priority. An alert of analog-input 3 follows, which is normal on the
// device.
void HostThreads::ExpectTheConnectedDevicesAlerts(FirstAlerts& first) {
    ASSERT_TRUE(wait_stderr("BACnet: Info, XDIDRIVER, Device 1 has been connected"))
        << host_stderr();
    EXPECT_TRUE(plxtest::wait_until([&] { return command("read ONLINE") == "OK 0 1"; }, 10s));
    EXPECT_EQ(count(host_stderr(), "Device 1 has been inserted into monitoring map"), 1u);
    ASSERT_EQ(command("wait alerts 1 10000"), "OK") << host_stderr();
    first.supply = alert_with(command("alerts", true), "HIGH_LIMIT on (1,2,9): ");
    EXPECT_EQ(alert_field(first.supply, "text"), "HIGH_LIMIT on (1,2,9): Supply air too warm");
    EXPECT_EQ(alert_field(first.supply, "severity"), "120");
    ASSERT_EQ(command("write AO3 1001"), "OK 0 1001");
    ASSERT_EQ(command("wait alerts 2 20000"), "OK");
    first.stale = alert_field(alert_with(command("alerts", true), "OFF_NORMAL on (1,0,3)"), "id");
    ASSERT_FALSE(first.stale.empty());
}

// The device stops: one communication alert, the change-of-value tags and
// the online tag offline; further passes leave the raised alert alone.
void HostThreads::ExpectOneAlertForTheOutage() {
    stop_device();
    ASSERT_EQ(command("wait alerts 3 30000"), "OK") << host_stderr();
    const std::string comm = alert_with(command("alerts", true), kCommErr);
    EXPECT_EQ(alert_field(comm, "family"), "COMMERR") << comm;
    EXPECT_EQ(alert_field(comm, "severity"), "99");
    EXPECT_EQ(alert_field(comm, "zone"), "99");
    EXPECT_EQ(alert_field(comm, "targets"),
              std::to_string((1u << 31) | (1u << 30) | (1u << 29) | (1u << 27)));
    EXPECT_EQ(alert_field(comm, "attributes"), std::to_string((1u << 0) | (1u << 4)));
    EXPECT_TRUE(plxtest::wait_until([&] { return command("get COVAI").back() == '1'; }, 10s));
    EXPECT_EQ(command("get COVS").back(), '1');
    EXPECT_EQ(command("read ONLINE"), "OK 0 0");
    EXPECT_EQ(command("wait alerts 4 4000").rfind("ERR", 0), 0u);
    EXPECT_EQ(count(host_stderr(), "Device 1 is disconnected"), 1u);
}

// Back: the alert ends, the stale alert is cancelled, the one still in
// high-limit stays.
void HostThreads::ExpectTheReturnReconcilesTheAlerts(const FirstAlerts& first) {
    ASSERT_EQ(command("alert end " + alert_field(first.supply, "id")), "OK");
    restart_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(wait_stderr("Device 1 has been connected", 2)) << host_stderr();
    // The online tag reads 1 once the whole connected handling has run.
    ASSERT_TRUE(plxtest::wait_until([&] { return command("read ONLINE") == "OK 0 1"; }, 30s));
    std::string alerts = command("alerts", true);
    EXPECT_EQ(alert_field(alert_with(alerts, kCommErr), "ended"), "1") << alerts;
    EXPECT_NE(host_stderr().find("CleanAndStartAlarms, Alarm id = " + first.stale +
                                 " from device = 1, objectType = 0, objectInstance = 3 erased"),
              std::string::npos)
        << host_stderr();
    EXPECT_EQ(alert_with(alerts, "OFF_NORMAL on (1,0,3)"), "") << alerts;
    // Ended on the host meanwhile: the object still in high-limit raises a
    // new alert.
    EXPECT_EQ(count(host_stderr(), " started, alarm map size is"), 3u);
    // Each connected handling enters this computer into the recipient list.
    EXPECT_EQ(count(device_log(), "Device: AddListElement 15:1 property 102"), 2u) << device_log();
}

// The host refuses the alarm: the device still counts as disconnected,
// and each pass tries again and marks the tags offline again.
void HostThreads::ExpectARefusedAlertToBeTriedAgain() {
    ASSERT_EQ(command("alerts refuse on"), "OK");
    ASSERT_EQ(command("env set ALARM_COMMERRXDI_SEVERITY 0x20"), "OK");
    stop_device();
    ASSERT_TRUE(wait_stderr("Device 1 is disconnected", 3)) << host_stderr();
    EXPECT_EQ(command("read ONLINE"), "OK 0 0");
    ASSERT_EQ(command("alerts refuse off"), "OK");
    EXPECT_TRUE(
        plxtest::wait_until([&] { return count(command("alerts", true), kCommErr) == 2; }, 30s));
}

// The device back once more, the plug-in's end cancels every
// change-of-value tag, the mode-prefixed one too, and leaves the recipient
// list.
void HostThreads::ExpectTheEndToCancelEverySubscription() {
    restart_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(wait_stderr("Device 1 has been connected", 3)) << host_stderr();
    ASSERT_TRUE(plxtest::wait_until([&] { return command("read ONLINE") == "OK 0 1"; }, 30s));
    const size_t cancelled = count(device_log(), "cancel");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(command("endxdi"), "OK 0");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 25s);
    EXPECT_EQ(count(device_log(), "cancel") - cancelled, 2u) << device_log();
    EXPECT_NE(device_log().find("SubscribeCOV 0:3 process 2 cancel"), std::string::npos);
    EXPECT_NE(device_log().find("SubscribeCOV 5:2 process 2 cancel"), std::string::npos);
    EXPECT_EQ(count(device_log(), "Device: RemoveListElement 15:1 property 102"), 1u);
    EXPECT_EQ(count(host_stderr(), "did not end within"), 0u);
}

TEST_F(HostThreads, TheMonitorRaisesOneAlertPerOutageAndReconcilesOnReturn) {
    XDI_IN_OWN_NETWORK();
    StartTheMonitoredHost();
    ASSERT_FALSE(HasFatalFailure());
    FirstAlerts first;
    ExpectTheConnectedDevicesAlerts(first);
    ASSERT_FALSE(HasFatalFailure());
    ExpectOneAlertForTheOutage();
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheReturnReconcilesTheAlerts(first);
    ASSERT_FALSE(HasFatalFailure());
    ExpectARefusedAlertToBeTriedAgain();
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheEndToCancelEverySubscription();
    end_live_host();
}

// The device's alarms of analog-input 3 (sent when AO3 is written 1001 to
// 1004) routed by an other-alarm range, acknowledged on the host and ended.
TEST_F(HostThreads, DeviceAlarmsBecomeHostAlertsAndOperatorAcknowledgementsGoBack) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(store_other_alarm_range());
    start_live_host("tag AO3 type=3 driver=1 address=1.AO.3\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(command("coldstart"), "OK 0 parsed=1 rejected=0") << host_stderr();

    ASSERT_EQ(command("write AO3 1001"), "OK 0 1001");
    ASSERT_EQ(command("wait alerts 1 20000"), "OK") << host_stderr() << device_log();
    std::string alerts = command("alerts", true);
    const std::string first = alert_field(alerts, "id");
    EXPECT_EQ(alert_field(alerts, "family"), "OTHEROutside temperature") << alerts;
    EXPECT_EQ(alert_field(alerts, "text").rfind("OFF_NORMAL on (1,0,3): ", 0), 0u) << alerts;
    EXPECT_EQ(alert_field(alerts, "severity"), "120");
    EXPECT_EQ(alert_field(alerts, "extended"), "1");

    // The operator's acknowledgement reaches the device once.
    ASSERT_EQ(command("alert ack " + first), "OK");
    EXPECT_TRUE(wait_for([this] { return device_log(); },
                         "Device: AcknowledgeAlarm 0:3 state 2 source xdidriver", 1));
    // A return to normal ends the alert once.
    ASSERT_EQ(command("write AO3 1003"), "OK 0 1003");
    ASSERT_TRUE(wait_stderr("StoreAlarm from device = 1, Alarm id = " + first + " ended"))
        << host_stderr();
    EXPECT_EQ(alert_field(command("alerts", true), "ended"), "1");
    ASSERT_EQ(command("write AO3 1003"), "OK 0 1003");
    ASSERT_TRUE(wait_stderr("StoreAlarm, ALARM_END from device inst 1", 2));
    // Erased after the device had the acknowledgement: nothing more is sent.
    ASSERT_EQ(command("alert erase " + first), "OK");
    ASSERT_TRUE(wait_stderr("BRX_ALERT_LAST_MSG, Alarm id = " + first + " erased"));

    // Acknowledged by the device first: the host's acknowledgement stays here.
    ASSERT_EQ(command("write AO3 1001"), "OK 0 1001");
    ASSERT_EQ(command("wait alerts 1 20000"), "OK"); // an erased alert leaves the table
    ASSERT_EQ(command("write AO3 1002"), "OK 0 1002");
    ASSERT_TRUE(wait_stderr("StoreAlarm, ALARM_ACK from device inst 1"));
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            const std::string list = command("alerts", true);
            return alert_field(list.substr(list.rfind("- id=")), "acknowledged") == "1";
        },
        10s));
    alerts = command("alerts", true);
    const std::string second = alert_field(alerts.substr(alerts.rfind("- id=")), "id");
    ASSERT_EQ(command("alert erase " + second), "OK");
    ASSERT_TRUE(wait_stderr("BRX_ALERT_LAST_MSG, Alarm id = " + second + " erased"));
    EXPECT_EQ(count(device_log(), "Device: AcknowledgeAlarm"), 1u) << device_log();

    // Erased before anyone acknowledged it: the device is told first.
    ASSERT_EQ(command("write AO3 1001"), "OK 0 1001");
    ASSERT_EQ(command("wait alerts 1 20000"), "OK");
    alerts = command("alerts", true);
    const std::string third = alert_field(alerts.substr(alerts.rfind("- id=")), "id");
    ASSERT_EQ(command("alert erase " + third), "OK");
    ASSERT_TRUE(wait_stderr("BRX_ALERT_LAST_MSG, Alarm id = " + third + " erased"));
    EXPECT_EQ(count(device_log(), "Device: AcknowledgeAlarm 0:3 state 2 source xdidriver"), 2u);
    EXPECT_EQ(count(host_stderr(), "StoreAlarm from device = 1, Alarm id = " + first + " ended"),
              1u);

    ASSERT_EQ(command("write AO3 1004"), "OK 0 1004");
    EXPECT_TRUE(wait_stderr("BACnet: Info, XDIDRIVER, buffer-ready event detected"));
    EXPECT_EQ(end_live_host(), 0);
}

// A host without BrxStartAlarmEx raises the same alert through BrxStartAlarm.
TEST_F(HostThreads, AHostWithoutTheExtendedStartGetsTheSameAlert) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(store_other_alarm_range());
    start_live_host("tag AO3 type=3 driver=1 address=1.AO.3\n", {"--no-alarm-ex"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(command("coldstart"), "OK 0 parsed=1 rejected=0") << host_stderr();
    ASSERT_EQ(command("write AO3 1001"), "OK 0 1001");
    ASSERT_EQ(command("wait alerts 1 20000"), "OK") << host_stderr();
    const std::string alerts = command("alerts", true);
    EXPECT_EQ(alert_field(alerts, "extended"), "0") << alerts;
    EXPECT_EQ(alert_field(alerts, "family"), "OTHEROutside temperature");
    EXPECT_EQ(alert_field(alerts, "text").rfind("OFF_NORMAL on (1,0,3): ", 0), 0u);
    EXPECT_EQ(alert_field(alerts, "severity"), "120");
    EXPECT_EQ(alert_field(alerts, "value38"), "1");
    EXPECT_EQ(alert_field(alerts, "value40"), "65535");
    EXPECT_EQ(end_live_host(), 0);
}

} // namespace
