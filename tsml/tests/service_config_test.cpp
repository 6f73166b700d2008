// Bad values in the service's configuration store, as a careless operator
// writes them: each is named in the log with its key and what is used
// instead, or the start fails with an error that names the key.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service_process.h"

namespace {

using namespace tsmltest;
using namespace std::chrono_literals;

// Starts the real service on a standard configuration with one bad value and searches its log for
// the line that must name it. A case pairs a change to a Config with that line and with whether
// the service should reach Running; run() takes it from the store on disk through start, wait and
// stop to the log text. The cases share one environment and port, so run() removes the log and
// status file left by the case before.
const std::string kEntry = "Nl\\Port_Table\\Entry0";

struct Case {
    const char* what;
    std::function<void(Config&)> change;
    std::string line;
    // True when the service should reach Running despite the bad value, false when it should end
    // by itself.
    bool starts;
};

class BadConfig : public ::testing::Test {
protected:
    // Starts the service on the changed configuration; its log once it runs
    // (then it is stopped) or ended.
    std::string run(const Case& c) {
        Config config = Config::standard(port_);
        c.change(config);
        config.write(env_.registry());
        std::remove(service_.log_path().c_str());
        // A Running left over from an earlier process would end the wait below before the new one
        // has written its own state.
        std::remove(plxsvc::StatusFilePath(env_.rundir()).c_str());
        EXPECT_TRUE(service_.start()) << c.what;
        // Running, or ended at the start.
        std::optional<int> ended;
        EXPECT_TRUE(plxtest::wait_until(
            [&] {
                auto status = service_.status();
                // wait_exit reaps the process and forgets its pid, so the result is kept here; a
                // second call would find nothing to wait for.
                ended = service_.wait_exit(0ms);
                return ended || (status && status->state == plxsvc::State::Running);
            },
            10s))
            << c.what;
        EXPECT_EQ(!ended, c.starts) << c.what << "\n" << service_.log();
        if (!ended) {
            service_.signal(SIGTERM);
            EXPECT_TRUE(service_.wait_exit(10s)) << c.what;
        }
        return service_.log();
    }

    plxtest::StackEnv env_;
    LoopbackPort port_;
    ServiceProcess service_{env_};
};

TEST_F(BadConfig, EveryBadValueIsNamedWithWhatIsUsed) {
    // Each change drops the standard value before adding the bad one, because Config appends lines
    // and the key would otherwise hold the name twice. ~0u is written as dword:ffffffff, which the
    // log shows as 4294967295. The first two cases share one bad value to check two lines of the
    // same failed start.
    const Case cases[] = {
        {"slots out of range",
         [](Config& c) { c.drop("Tsml", "Max_Processes").dword("Tsml", "Max_Processes", ~0u); },
         "ERROR: TSML: Max_Processes=4294967295 is outside 1 to 134217726; the service cannot "
         "start",
         false},
        {"slots out of range, as used",
         [](Config& c) { c.drop("Tsml", "Max_Processes").dword("Tsml", "Max_Processes", ~0u); },
         "TSML: Used config: Max_Processes=4294967295", false},
        {"slots as a string",
         [](Config& c) { c.drop("Tsml", "Max_Processes").string("Tsml", "Max_Processes", "10"); },
         "WARNING: Config: Tsml\\Max_Processes is a string, not a dword; 10 is used", true},
        {"network number as a string",
         [](Config& c) { c.drop(kEntry, "Dnet").string(kEntry, "Dnet", "5"); },
         "WARNING: Config: " + kEntry + "\\Dnet is a string, not a dword; 0 is used", true},
        {"pipe name as a dword",
         [](Config& c) { c.drop("Tsml", "ConnIPC").dword("Tsml", "ConnIPC", 1); },
         "WARNING: Config: Tsml\\ConnIPC is a dword, not a string; \"\" is used", false},
        {"port count out of range",
         [](Config& c) {
             c.drop("Nl\\Port_Table", "Num_Entries").dword("Nl\\Port_Table", "Num_Entries", ~0u);
         },
         "ERROR: Config: Nl\\Port_Table\\Num_Entries=4294967295 is out of range", false},
        {"port number out of range",
         [](Config& c) { c.drop(kEntry, "Port").dword(kEntry, "Port", 300); },
         "ERROR: Config: " + kEntry + "\\Port is missing or outside 0 to 255", false},
        {"subnet mask as a dword",
         [](Config& c) {
             c.drop(kEntry + "\\Bip", "This_Subnet_Mask")
                 .dword(kEntry + "\\Bip", "This_Subnet_Mask", 0xFF000000);
         },
         "WARNING: Config: " + kEntry + "\\Bip\\This_Subnet_Mask is a dword, not a string;", true},
    };
    for (const Case& c : cases) {
        const std::string log = run(c);
        // A substring is enough, so the log may put other text around it; the subnet mask line
        // stops at its semicolon and leaves the value used instead unchecked.
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
    }
}

} // namespace
