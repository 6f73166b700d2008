// Reads and writes of host tags through brxhost against the test device:
// priorities from priority tags and PVP values, the priority tag's own
// write, information tags, text tags on numeric properties, failed reads,
// the calendar's date range from its companion tags, and the subscription
// of a change-of-value tag.
#include "driver_host.h"

namespace {

using xditest::count;
using xditest::scenario;

class HostTags : public xditest::DriverHost {
protected:
    // Runs a script of scenarios/ on tags.cfg (brxhost's exit code 1 when a
    // command was refused); the replies after the cold start's.
    std::vector<std::string> run(const std::string& script, int exit_code = 1) {
        EXPECT_EQ(run_host(scenario("tags.cfg"), scenario(script)), exit_code) << host_stderr();
        auto r = replies();
        EXPECT_FALSE(r.empty());
        if (!r.empty()) {
            EXPECT_EQ(r[0], "OK 0 parsed=17 rejected=0") << driver_log();
            r.erase(r.begin());
        }
        return r;
    }
    size_t device_writes() const { return count(device_log(), "Device: write"); }
};

TEST_F(HostTags, PresentValuesAreWrittenAtTheirPriorities) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    const auto r = run("priorities.txt");
    ASSERT_EQ(r.size(), 17u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 5");
    EXPECT_EQ(r[1], "OK 0 5");
    EXPECT_EQ(r[3], "OK 0 6");
    EXPECT_EQ(r[5], "ERR 1 write failed");
    EXPECT_EQ(r[6], "OK 0 5");
    EXPECT_EQ(r[7], "OK 0 5");
    EXPECT_EQ(r[8], "OK 0 203");
    EXPECT_EQ(r[9], "ERR 1 write failed");
    EXPECT_EQ(r[11], "OK 0 \"21.5\"");
    EXPECT_EQ(r[12], "OK 0 21.5");
    EXPECT_EQ(r[13], "ERR 1 write failed");
    EXPECT_EQ(r[15], "OK 0 4");
    const std::string device = device_log();
    EXPECT_NE(device.find("Device: write 1:3 property 85 priority 8"), std::string::npos) << device;
    EXPECT_NE(device.find("Device: write 1:3 property 85 priority 5"), std::string::npos);
    EXPECT_NE(device.find("Device: write 4:4 property 85 priority 3"), std::string::npos);
    EXPECT_NE(device.find("Device: write 1:3 property 85 priority 7"), std::string::npos);
    // 5, 6, the relinquish, BO 4, 21.5 and 4: nothing for the refused ones.
    EXPECT_EQ(device_writes(), 6u) << device;
    EXPECT_EQ(count(device, "Device: read 1:3 property 86"), 0u);
    const std::string errors = read("host-error.log");
    EXPECT_NE(errors.find("BACnet: Error, Failed to write data to 1.AO.3 the priority specified "
                          "(50) exceeds the values specified by standard. Using default priority"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("BACnet: Error, Failed to write data to 1.AO.3 the priority specified "
                          "for cancellation (20) exceeds the values specified by standard"),
              std::string::npos);
    EXPECT_NE(errors.find("BACnet: Error, Failed to write data to 1.AO.3.PV the priority "
                          "specified (-3) exceeds the values specified by standard. Using "
                          "default priority"),
              std::string::npos);
    EXPECT_NE(
        errors.find("BACnet: Error, Failed to write data to 1.BO.4.PV.PVP: wrong value (150)"),
        std::string::npos);
}

TEST_F(HostTags, ReadsOfEveryKind) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    write("XDIBCN01.INT", "PROCESSID 2\n");
    const auto r = run("readings.txt");
    ASSERT_EQ(r.size(), 4u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 \"4\"");
    EXPECT_EQ(r[1], "ERR 1 write failed");
    EXPECT_EQ(r[2], "ERR 1 read failed");
    EXPECT_NE(host_stderr().find("BACnet: Error, Write, this tag is read-only= I.WHOISTIMEOUT"),
              std::string::npos);
    EXPECT_NE(driver_log().find("Failed to read data from 1.AI.3.PA, err:"), std::string::npos)
        << driver_log();
    // The change-of-value tag was subscribed once the device was found.
    EXPECT_NE(device_log().find("Device: SubscribeCOV 5:2 process 2 confirmed 0"),
              std::string::npos)
        << device_log();
}

TEST_F(HostTags, TheDateRangeComesFromItsCompanionTags) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    const auto r = run("date_range.txt", 0);
    ASSERT_EQ(r.size(), 10u) << read("replies.txt");
    EXPECT_EQ(r[0], "OK 0 9000");
    EXPECT_EQ(r[2], "OK 0 1");
    EXPECT_EQ(r[3], "OK 0 2004");
    EXPECT_EQ(r[4], "OK 0 8");
    EXPECT_EQ(r[5], "OK 0 21");
    EXPECT_EQ(r[6], "OK 0 2004");
    EXPECT_EQ(r[7], "OK 0 8");
    EXPECT_EQ(r[8], "OK 0 31");
    // Only the range itself was written.
    EXPECT_EQ(device_writes(), 1u) << device_log();
    EXPECT_NE(device_log().find("Device: write 6:1 property 23"), std::string::npos);
}

} // namespace
