// The priority tag against the sample server plxsample: brxhost with the
// plug-in reads the priority tag and then writes the analog output, and the
// device's priority array shows at which priority the value landed, as our
// sample client plxbrowse reads it.
#include "driver_host.h"

namespace {

constexpr uint32_t kSample = 1234;
constexpr int kConfiguredPriority = 8;
constexpr int kDefaultPriority = 16;
constexpr uint32_t kAnalogOutput = 1;
constexpr uint32_t kPriorityArray = 87;
constexpr int kExitDone = 0;

class SamplePriority : public xditest::DriverHost {
protected:
    void start_sample() {
        device_side_.config.dword("Sample", "Device_Instance", kSample)
            .dword("Sample", "Simulation_Period", 0);
        ASSERT_TRUE(device_side_.start()) << device_side_.log();
        device_ = device_side_.run({(plxtest::build_dir() / "bin" / "plxsample").string()},
                                   "Sample: device " + std::to_string(kSample) + " serves");
        ASSERT_NE(device_, nullptr) << device_side_.log();
    }

    // plxbrowse's answer to a read of one slot of analog output 1's
    // priority array, through the host side's service.
    std::string priority_slot(int slot) {
        const std::string out = file("slot.txt");
        const std::string cmd =
            "exec " + (plxtest::build_dir() / "bin" / "plxbrowse").string() + " read " +
            std::to_string(kSample) + " " + std::to_string(kAnalogOutput) + " 1 " +
            std::to_string(kPriorityArray) + " " + std::to_string(slot) + " > " + out + " 2>&1";
        host_side_.env.use();
        plxtest::ChildProcess browse({"/bin/sh", "-c", cmd});
        EXPECT_EQ(browse.wait_exit(std::chrono::seconds(60)), kExitDone) << read("slot.txt");
        const auto lines = xditest::lines_of(read("slot.txt"));
        return lines.empty() ? "" : lines.back();
    }
};

// A read of the priority tag stores nothing: the next write of the analog
// output still lands at the configured priority, not the device's default.
TEST_F(SamplePriority, ReadingThePriorityTagKeepsTheConfiguredPriority) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_sample();
    ASSERT_FALSE(HasFatalFailure());
    const std::string device = std::to_string(kSample);
    const std::string config = "tag AO1 type=3 driver=1 address=" + device + ".AO.1\n" +
                               "tag AO1PR type=0 driver=1 address=" + device +
                               ".AO.1.PR value=" + std::to_string(kConfiguredPriority) + "\n";
    ASSERT_EQ(run_host(config, "coldstart\nread AO1PR\nget AO1PR\nwrite AO1 42.5\nendxdi\n"), 0)
        << host_stderr() << read("replies.txt");
    const std::vector<std::string> expected = {"OK 0 parsed=2 rejected=0", "OK 0 8", "OK 8 0 0",
                                               "OK 0 42.5", "OK 0"};
    EXPECT_EQ(replies(), expected) << driver_log();

    EXPECT_EQ(priority_slot(kConfiguredPriority), "value 42.5");
    EXPECT_EQ(priority_slot(kDefaultPriority), "value null");
}

} // namespace
