// The plug-in's start and end run by brxhost against the stack: the cold
// start's texts and channels, the end's order, a start outside the host
// process, a start without the service, and the cold start's settings (alarm
// rules, network-control tags).
#include <algorithm>
#include <fstream>

#include "AllPropPages.h"
#include "driver_host.h"

namespace {

using xditest::count;
using xditest::scenario;

// The index of the first line of lines holding text, or -1.
int line_of(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

class Lifecycle : public xditest::DriverHost {};

TEST_F(Lifecycle, ColdStartCompletesAndEndStopsEverythingInOrder) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(run_host(scenario("lifecycle.cfg"), scenario("start_read_end.txt")), 0)
        << host_stderr() << driver_log();
    const auto r = replies();
    ASSERT_EQ(r.size(), 4u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 parsed=2 rejected=0");
    EXPECT_EQ(r[1], "OK 0 21.5");
    EXPECT_EQ(r[2], "OK 0 \"Outside temperature\"");
    EXPECT_EQ(r[3], "OK 0");

    const auto log = errlog();
    ASSERT_FALSE(log.empty());
    // The plug-in's threads write their own lines after it.
    EXPECT_EQ(count(read("host-error.log"), "BACnet: Info, Init completed successfuly"), 1u);

    const auto err = xditest::lines_of(host_stderr());
    const int enter = line_of(err, "BACnet: Info, XDIDRIVER, EndXdi enter");
    const int manager = line_of(err, "BACnet: Info, XDIDRIVER, EndXdi DmqManager stopped");
    const int message = line_of(err, "BACnet: Info, XDIDRIVER, EndXdi XDIThread stopped");
    const int discovery = line_of(err, "BACnet: Info, XDIDRIVER, EndXdi DiscoverDevice stopped");
    const int monitor = line_of(err, "BACnet: Info, XDIDRIVER, EndXdi CommMonitor stopped");
    EXPECT_GE(enter, 0) << host_stderr();
    EXPECT_LT(enter, manager);
    EXPECT_LT(manager, message);
    EXPECT_LT(message, discovery);
    EXPECT_LT(discovery, monitor);
    EXPECT_EQ(count(host_stderr(), "EndXdi enter"), 1u);
    EXPECT_EQ(count(host_stderr(), "did not end within"), 0u);
    // The lock file stays behind, free for the next start.
    EXPECT_FALSE(plxrun::LockFileHeld(host_side_.env.rundir() + "/XdiDriverStarted"));
}

TEST_F(Lifecycle, ColdStartOutsideTheHostProcessStartsNothing) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(run_host(scenario("lifecycle.cfg"), scenario("start_end.txt"), {"--foreign-pid"}), 1);
    const auto r = replies();
    ASSERT_EQ(r.size(), 3u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 parsed=0 rejected=2");
    EXPECT_EQ(r[1], "ERR 1 read failed");
    EXPECT_EQ(r[2], "OK 0");
    EXPECT_NE(host_stderr().find("BACnet: Info, XDIDRIVER, ColdStart has been called not from "
                                 "Brxpro"),
              std::string::npos);
    EXPECT_EQ(count(read("host-error.log"), "Init completed"), 0u);
    EXPECT_EQ(count(device_log(), "Device: read"), 0u);
}

TEST_F(Lifecycle, ColdStartWithoutTheServiceFails) {
    XDI_IN_OWN_NETWORK();
    EXPECT_EQ(run_host(scenario("lifecycle.cfg"), scenario("start_end.txt")), 1);
    const auto r = replies();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0], "ERR 2 cold start failed");
    const auto log = errlog();
    const int failed = line_of(log, "BACnet: Error, BACnet client initialization failed, err = ");
    ASSERT_GE(failed, 0) << read("host-error.log");
    EXPECT_GT(log[failed].size(),
              std::string("BACnet: Error, BACnet client initialization failed, err = ").size());
    EXPECT_LT(line_of(log, "Init completed"), 0);
}

// An unreadable AlarmRules.csv is logged and the start goes on; a
// network-control tag holding 0 keeps that network's devices out of the
// handle table, so their tags read 1 without a request.
TEST_F(Lifecycle, ColdStartAppliesItsSettings) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    start_gateway(2);
    ASSERT_FALSE(HasFatalFailure());
    std::filesystem::create_directory(file("AlarmRules.csv"));
    AllPropPages pages;
    pages.general.networkTags.push_back({"NET5", 5, 0});
    ASSERT_TRUE(storeAllProp(file("dmq.ini").c_str(), pages));
    // A cache of its own keeps the console's object browser from browsing
    // the networks when it starts, so the device's reads are the tags'.
    {
        std::ofstream cache(file("objtree.xml"));
        cache << "<?xml version=\"1.0\"?>\n<ObjTree/>\n";
    }
    ASSERT_EQ(run_host(scenario("settings.cfg"), scenario("settings.txt")), 1)
        << host_stderr() << driver_log();
    const auto r = replies();
    ASSERT_EQ(r.size(), 4u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 parsed=3 rejected=0");
    EXPECT_EQ(r[1], "OK 0 21.5");
    EXPECT_EQ(r[2], "ERR 1 read failed");
    EXPECT_NE(driver_log().find("AlarmRules: Failed to load file AlarmRules.csv"),
              std::string::npos);
    EXPECT_NE(host_stderr().find("BACnet: Info, XDIDRIVER, ColdStart, disable network 5"),
              std::string::npos);
    EXPECT_EQ(count(read("host-error.log"), "BACnet: Info, Init completed successfuly"), 1u);
    EXPECT_EQ(count(device_log(), "Gateway: read 2:1"), 0u) << device_log();
}

} // namespace
