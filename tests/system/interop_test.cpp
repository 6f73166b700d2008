// The stack against an independent BACnet implementation: the real pelorix
// service on B/IP at 10.1.0.1 with a server device on it (device 12 of the
// test template, served by this test process, or the sample server
// plxsample), asked by @bacnet-js/client from a namespace of its own; and
// our client plxbrowse on that service asking the peer acting as a device.
// Each case runs itself again inside a namespace of the test's own.
#include <algorithm>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "interop_peer.h"
#include "osa.h"
#include "plx_netns.h"
#include "plx_process.h"
#include "plxserver.h"
#include "service_process.h"

extern "C" TEMPLATE_DEVICE TestDevice; // built by devtplc from the test template

namespace {

using plxtest::occurrences;

constexpr char kDevice[] = "10.1.0.1";
constexpr char kDccPassword[] = "Dcc-Secret";
// The setting keeps only the digest: printf %s Dcc-Secret | sha256sum.
constexpr char kDccPasswordDigest[] =
    "6e7a7ba26c035941bea796b46d4e9a3470cda8e6356c12eb26646bab927e9603";
constexpr char kReinitPassword[] = "Reinit-Secret";
constexpr char kReinitPasswordDigest[] =
    "bb59d1d3d16421df452b5c7986a59304702475d90a42a6266da2ab906bcc66f8";

// BACnet object types, properties, error classes and codes the cases use.
constexpr int kDeviceType = 8;
constexpr int kAnalogInput = 0, kAnalogValue = 2;
constexpr int kObjectList = 76, kObjectName = 77, kPresentValue = 85, kUnits = 117;
constexpr int kDescription = 28;

// The service on the namespace's first address and a device on it: device
// 12 of the test template served by this process through the server
// library, or the sample server program.
class Bench {
public:
    enum class Device { TestTemplate, Sample, None };

    bool start(Device device = Device::TestTemplate) {
        tsmltest::Config::one_port(1, kDevice, "/UDP:47808")
            .string("Nl\\Port_Table\\Entry0\\Bip", "This_Subnet_Mask", "255.255.255.0")
            .string("Srv", "Dcc_Password", kDccPasswordDigest)
            .dword("Sample", "Simulation_Period", 0)
            .string("Sample", "Reinit_Password_Sha256", kReinitPasswordDigest)
            .string("OSA", "LogFile", env_.file("pelorix.log"))
            .write(env_.registry());
        if (!peer_.attach() || !service_.start_running())
            return false;
        if (device == Device::None)
            return true;
        if (device == Device::Sample) {
            sample_ = plxtest::spawn_tied({(plxtest::build_dir() / "bin" / "plxsample").string()},
                                          env_.file("plxsample.log"));
            return sample_ > 0;
        }
        if (!OSAInit())
            return false;
        osa_ = true;
        SrvInit init{};
        PelorixInitSrvInit(&init, 4, 2, &TestDevice, 12);
        PelorixSetSrvInitMaxObjects(&init, 32);
        if (PelorixServerInit(&init, nullptr) != PELORIX_STATUS_OK)
            return false;
        PelorixUnlockData();
        return true;
    }
    ~Bench() {
        if (osa_) {
            PelorixClose();
            OSAClose();
        }
        for (const pid_t child : {sample_, peer_device_})
            if (child > 0) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
        service_.signal(SIGTERM);
        service_.wait_exit();
    }

    // Asks Who-Is for the device until it answers, at most ten times.
    bool await_device(int instance) {
        const std::string id = std::to_string(instance);
        for (int i = 0; i < 10; ++i)
            if (peer({"discover", "1", id, id}).find("i-am device=" + id) != std::string::npos)
                return true;
        return false;
    }
    std::string peer(const std::vector<std::string>& args) { return peer_.run(args); }
    // The peer as a device of the instance with that many objects, until
    // the bench ends; true once it listens.
    bool start_peer_device(int instance, int objects = 4) {
        const std::string out = env_.file("peer_device.txt"), id = std::to_string(instance);
        peer_device_ = peer_.start({"device", id, "120", std::to_string(objects)}, out);
        return peer_device_ > 0 &&
               plxtest::wait_until(
                   [&] {
                       return plxtest::slurp(out).find("device " + id + " ready") !=
                              std::string::npos;
                   },
                   std::chrono::seconds(10));
    }
    // What the peer's device printed so far: a line for each request.
    std::string peer_device_lines() const { return plxtest::slurp(env_.file("peer_device.txt")); }
    // One run of our client plxbrowse on the service; its printed lines, with
    // "exit=N" last.
    std::string browse(const std::vector<std::string>& args) {
        std::string command = (plxtest::build_dir() / "bin" / "plxbrowse").string();
        for (const std::string& a : args)
            command += " '" + a + "'";
        return plxtest::command_output(command + " 2>&1; echo exit=$?");
    }
    std::string read(int type, int instance, int property) {
        return peer({"read", kDevice, std::to_string(type), std::to_string(instance),
                     std::to_string(property)});
    }
    std::string log() const { return service_.log() + plxtest::slurp(env_.file("plxsample.log")); }

private:
    plxtest::StackEnv env_;
    tsmltest::ServiceProcess service_{env_};
    interop::Peer peer_;
    bool osa_ = false;
    pid_t sample_ = -1, peer_device_ = -1;
};

#define START_BENCH(bench, ...)                                                                    \
    if (const std::string missing = interop::peer_missing(); !missing.empty())                     \
        GTEST_SKIP() << missing;                                                                   \
    RUN_INSIDE_NAMESPACE();                                                                        \
    Bench bench;                                                                                   \
    ASSERT_TRUE(bench.start(__VA_ARGS__)) << bench.log()

bool has(const std::string& output, const std::string& line) {
    return output.find(line) != std::string::npos;
}

TEST(PeerInterop, DiscoveryByIdentifierAndByName) {
    START_BENCH(bench);
    std::string out = bench.peer({"discover", "2"});
    EXPECT_TRUE(
        has(out, "i-am device=12 address=10.1.0.1 max-apdu=1476 segmentation=3 vendor=999\n"))
        << out;
    EXPECT_TRUE(has(out, "exit=0")) << out;

    // A range that leaves the device out brings no I-Am.
    out = bench.peer({"discover", "1", "100", "200"});
    EXPECT_FALSE(has(out, "i-am")) << out;

    out = bench.peer({"who-has", "Setpoint", "2"});
    EXPECT_TRUE(has(out, "i-have device=8:12 object=2:3 name=\"Setpoint\"")) << out;
    out = bench.peer({"who-has", "No such object", "1"});
    EXPECT_FALSE(has(out, "i-have")) << out;
}

TEST(PeerInterop, ReadPropertyValuesAndErrors) {
    START_BENCH(bench);
    struct Case {
        int type, instance, property;
        std::string expected;
    };
    const Case cases[] = {
        {kAnalogInput, 1, kPresentValue, "value 21.5"},
        {kAnalogInput, 1, kObjectName, "value \"Outside air\""},
        {kAnalogInput, 1, kUnits, "value 62"},
        {kAnalogValue, 3, kDescription, "value \"Room setpoint\""},
        {kDeviceType, 12, kObjectList, "value 8:12,0:1,1:2,2:3,5:4,19:5,15:6"},
        // Unknown object; a property the object lacks.
        {kAnalogInput, 9, kPresentValue, "error class=1 code=31"},
        {kAnalogValue, 3, kUnits + 1000, "error class=2 code=32"},
    };
    for (const Case& c : cases) {
        const std::string out = bench.read(c.type, c.instance, c.property);
        EXPECT_TRUE(has(out, c.expected + "\n"))
            << c.type << ":" << c.instance << " " << c.property << "\n"
            << out;
    }
    const std::string out = bench.peer({"read", kDevice, "8", "12", "76", "0"});
    EXPECT_TRUE(has(out, "value 7\n")) << out;
}

// DeviceCommunicationControl of the sample server with the device's
// password: refused with a wrong one or with a duration, then disable
// without a duration silences the device until enable.
TEST(PeerInterop, CommunicationControlWithPassword) {
    START_BENCH(bench, Bench::Device::Sample);
    std::string out = bench.peer({"dcc", kDevice, "0", "1", "wrong"});
    EXPECT_TRUE(has(out, "error class=4 code=26")) << out;
    out = bench.peer({"dcc", kDevice, "5", "1", kDccPassword});
    EXPECT_TRUE(has(out, "error class=5 code=29")) << out;

    out = bench.peer({"dcc", kDevice, "0", "1", kDccPassword});
    ASSERT_TRUE(has(out, "ack\n")) << out;
    out = bench.read(kAnalogInput, 1, kPresentValue);
    EXPECT_FALSE(has(out, "value")) << out;
    out = bench.peer({"discover", "1"});
    EXPECT_FALSE(has(out, "i-am")) << out;

    out = bench.peer({"dcc", kDevice, "0", "0", kDccPassword});
    EXPECT_TRUE(has(out, "ack\n")) << out;
    out = bench.read(kAnalogInput, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value ")) << out;
    out = bench.peer({"discover", "1"});
    EXPECT_TRUE(has(out, "i-am device=1234")) << out;
}

// A capture of the veth pair's near end by tshark, started before the
// exchanges and stopped after them.
class Capture {
public:
    explicit Capture(const plxtest::TempDir& dir)
        : file_(dir.file("frames.pcapng")), err_(dir.file("tshark.err")) {
        pid_ = plxtest::spawn_tied({tshark(), "-i", "veth0", "-q", "-w", file_}, err_);
    }
    // Waits for the capture to run, at most 10 s.
    bool started() const {
        return pid_ > 0 &&
               plxtest::wait_until(
                   [&] {
                       return plxtest::slurp(err_).find("Capture started") != std::string::npos;
                   },
                   std::chrono::seconds(10));
    }
    // Waits until the frames of the display filter, as the capture writes
    // them, are at least `count`, at most 10 s: the last frames of a run are
    // only kept once the capture has taken them.
    bool saw(const std::string& filter, size_t count) const {
        return plxtest::wait_until([&] { return occurrences(frames(filter), "\n") >= count; },
                                   std::chrono::seconds(10));
    }
    void stop() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // The numbers of the frames the display filter selects, one a line.
    std::string frames(const std::string& filter) const {
        return plxtest::command_output(
            tshark() + " -r " + file_ + " -Y '" + filter +
            "' -T fields -e frame.number 2>&1 | grep -v '^Running as user'");
    }
    // The frames with a malformed field or an error in tshark's dissectors.
    std::string undecodable() const {
        return frames("_ws.malformed || _ws.expert.severity >= 0x00800000");
    }
    static std::string tshark() {
        return plxtest::command_output("command -v tshark | tr -d '\\n'");
    }

private:
    std::string file_, err_;
    pid_t pid_ = -1;
};

#ifdef PLX_HAVE_BROWSE
// Our client application plxbrowse, on the client library, against the peer
// acting as a device: it finds the device by Who-Is, lists its objects,
// writes values and reads them back, and gets the peer's errors.
TEST(PeerInterop, ClientDiscoversReadsAndWritesThePeerDevice) {
    START_BENCH(bench, Bench::Device::None);
    plxtest::TempDir dir;
    std::optional<Capture> capture;
    if (!Capture::tshark().empty()) {
        capture.emplace(dir);
        ASSERT_TRUE(capture->started()) << plxtest::slurp(dir.file("tshark.err"));
    }
    ASSERT_TRUE(bench.start_peer_device(4321)) << bench.peer_device_lines();

    std::string out = bench.browse({"list", "4321"});
    for (const char* line :
         {"objects 4\n", "device 4321                | \"Peer device\"                    | -\n",
          "analog-value 1             | \"Peer setpoint\"                  | 20.5\n",
          "analog-input 1             | \"Peer outside air\"               | 7.25\n",
          "binary-value 1             | \"Peer pump\"                      | 1\n", "exit=0\n"})
        EXPECT_TRUE(has(out, line)) << line << "\n" << out;

    struct Step {
        std::vector<std::string> args;
        std::string expected;
    };
    const Step steps[] = {
        {{"write", "4321", "2", "1", "85", "real:55.5", "8"}, "ack\nexit=0\n"},
        {{"read", "4321", "2", "1", "85"}, "value 55.5\nexit=0\n"},
        {{"write", "4321", "5", "1", "85", "enumerated:0"}, "ack\nexit=0\n"},
        {{"read", "4321", "5", "1", "85"}, "value 0\nexit=0\n"},
        {{"read", "4321", "8", "4321", "76"}, "value 8:4321,2:1,0:1,5:1\nexit=0\n"},
        {{"read", "4321", "8", "4321", "76", "0"}, "value 4\nexit=0\n"},
        {{"read", "4321", "8", "4321", "120"}, "value 260\nexit=0\n"},
        // The peer's refusals: an input, a value of the wrong type, an
        // object and a property it lacks, an element past the end.
        {{"write", "4321", "0", "1", "85", "real:1"}, "error class=2 code=40\nexit=3\n"},
        {{"write", "4321", "5", "1", "85", "real:1"}, "error class=2 code=9\nexit=3\n"},
        {{"read", "4321", "0", "9", "85"}, "error class=1 code=31\nexit=3\n"},
        {{"read", "4321", "2", "1", "1234"}, "error class=2 code=32\nexit=3\n"},
        {{"read", "4321", "8", "4321", "76", "9"}, "error class=2 code=42\nexit=3\n"},
    };
    for (const Step& step : steps) {
        out = bench.browse(step.args);
        EXPECT_TRUE(has(out, step.expected)) << step.args[0] << " " << step.args[2] << ":"
                                             << step.args[3] << " " << step.args[4] << "\n"
                                             << out;
    }
    // The peer saw our requests as we sent them.
    const std::string seen = bench.peer_device_lines();
    EXPECT_TRUE(has(seen, "who-is from 10.1.0.1\n")) << seen;
    EXPECT_TRUE(has(seen, "write 2:1 85 55.5 priority=8 stored\n")) << seen;
    EXPECT_TRUE(has(seen, "write 5:1 85 0 priority=16 stored\n")) << seen;

    // Every frame of these exchanges decodes, where tshark is at hand.
    if (capture) {
        EXPECT_TRUE(capture->saw("bacapp.type != 0 && bacapp.confirmed_service == 12", 12));
        capture->stop();
        EXPECT_GE(occurrences(capture->frames("bacapp && ip.src == 10.1.0.20"), "\n"), 20u);
        const std::string bad = capture->undecodable();
        EXPECT_TRUE(bad.empty()) << "frames that do not decode: " << bad;
    }
}
#endif

#ifdef PLX_HAVE_BROWSE
// A device that cannot segment answers the whole object-list of 400
// identifiers with an Abort: our client lists it element by element, the
// same listing, and a read of the whole list shows the abort.
TEST(PeerInterop, ClientListsADeviceThatCannotSegment) {
    START_BENCH(bench, Bench::Device::None);
    ASSERT_TRUE(bench.start_peer_device(4321, 400)) << bench.peer_device_lines();
    std::string out = bench.browse({"list", "4321"});
    for (const char* line :
         {"objects 400\n", "device 4321                | \"Peer device\"                    | -\n",
          "analog-value 1             | \"Peer setpoint\"                  | 20.5\n",
          "binary-value 1             | \"Peer pump\"                      | 1\n",
          "analog-value 397           | \"Peer point 397\"                 | 397\n", "exit=0\n"})
        EXPECT_TRUE(has(out, line)) << line << "\n" << out.substr(0, 2000);
    EXPECT_EQ(occurrences(out, " | "), 2u * 401) << "a row for each object, and the header";

    out = bench.browse({"read", "4321", "8", "4321", "76"});
    EXPECT_EQ(out, "abort reason=4\nexit=3\n");
    const std::string seen = bench.peer_device_lines();
    EXPECT_TRUE(has(seen, "read 8:4321 76 abort segmentation-not-supported\n")) << seen;
    EXPECT_TRUE(has(seen, "read 8:4321 76[0] 400\n")) << seen;
    EXPECT_TRUE(has(seen, "read 8:4321 76[400] 2:397\n")) << seen;
}
#endif

#ifdef PLX_HAVE_SAMPLE
// The sample server's object list, 300 identifiers, is more than one APDU:
// the peer takes it in segments and reassembles it.
TEST(PeerInterop, SampleServerObjectListInSegments) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    const std::string out = bench.peer({"read", kDevice, "8", "1234", "76"});
    ASSERT_TRUE(has(out, "value 8:1234,1:1,4:1,0:1,0:2,")) << out;
    EXPECT_TRUE(has(out, ",19:37\n")) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), ':'), 300) << out;
    const std::string count = bench.peer({"read", kDevice, "8", "1234", "76", "0"});
    EXPECT_TRUE(has(count, "value 300\n")) << count;
}

// ReadPropertyMultiple with `all`: every property of the object, each with
// its value.
TEST(PeerInterop, SampleServerReadMultipleAll) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    const std::string out = bench.peer({"rpm", kDevice, "0", "1"});
    for (const char* line : {"property 75 0:1\n", "property 77 \"Zone temperature 1\"\n",
                             "property 79 0\n", "property 85 21\n", "property 111 0000\n",
                             "property 36 0\n", "property 81 false\n", "property 117 62\n"})
        EXPECT_TRUE(has(out, line)) << line << "\n" << out;
    const std::string some = bench.peer({"rpm", kDevice, "0", "1", "85", "9999"});
    EXPECT_TRUE(has(some, "property 85 21\n")) << some;
    EXPECT_TRUE(has(some, "property 9999 error class=2 code=32\n")) << some;
}

// WriteProperty at a priority commands the output; NULL at that priority
// relinquishes it to the default.
TEST(PeerInterop, SampleServerCommandAndRelinquish) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    // Each step: the value written at priority 8 (application tag and
    // text), then the present value and the slot of priority 8 read back.
    struct Step {
        std::string tag, value, present, slot;
    };
    for (const Step& step : {Step{"4", "42.5", "42.5", "42.5"}, Step{"null", "-", "0", "null"}}) {
        std::string out = bench.peer({"write", kDevice, "1", "1", "85", step.tag, step.value, "8"});
        ASSERT_TRUE(has(out, "ack\n")) << out;
        out = bench.peer({"read", kDevice, "1", "1", "85"});
        EXPECT_TRUE(has(out, "value " + step.present + "\n")) << out;
        out = bench.peer({"read", kDevice, "1", "1", "87", "8"});
        EXPECT_TRUE(has(out, "value " + step.slot + "\n")) << out;
    }
    // A value of the wrong datatype is refused.
    const std::string out = bench.peer({"write", kDevice, "1", "1", "85", "9", "1", "8"});
    EXPECT_TRUE(has(out, "error class=2 code=9\n")) << out;
}

// Values a point cannot hold are out of range and change nothing: a state
// outside the three of a multi-state value, a binary output's 2. A
// priority outside 1..16 is a parameter out of range (written by hand: the
// peer's library sends no priority 0).
TEST(PeerInterop, SampleServerRefusesValuesOutOfRange) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    struct Write {
        std::string type, tag, value, priority, expected;
    };
    const Write writes[] = {
        {"19", "2", "0", "0", "error class=2 code=37\n"},
        {"19", "2", "4", "0", "error class=2 code=37\n"},
        {"4", "9", "2", "8", "error class=2 code=37\n"},
    };
    for (const Write& w : writes) {
        const std::string out =
            bench.peer({"write", kDevice, w.type, "1", "85", w.tag, w.value, w.priority});
        EXPECT_TRUE(has(out, w.expected)) << w.type << " " << w.value << "\n" << out;
    }
    std::string out = bench.read(19, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value 1\n")) << out;
    out = bench.read(4, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value 0\n")) << out;

    // 40.0 to analog-output 1 at priority 0, then 17.
    for (const char* priority : {"00", "11"}) {
        out = bench.peer(
            {"raw", kDevice,
             std::string("00 05 21 0F 0C 00 40 00 01 19 55 3E 44 42 20 00 00 3F 49 ") + priority});
        EXPECT_TRUE(has(out, "reject reason=6\n")) << priority << "\n" << out;
    }
    out = bench.read(1, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value 0\n")) << out;
    out =
        bench.peer({"raw", kDevice, "00 05 22 0F 0C 00 40 00 01 19 55 3E 44 42 20 00 00 3F 49 08"});
    EXPECT_TRUE(has(out, "ack\n")) << out;
    out = bench.read(1, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value 40\n")) << out;
}

#ifdef PLX_HAVE_BROWSE
// Our client on the same service as the sample server: arrays of texts and
// the priority-array whole and by index, a write out of range, and an
// object type beyond the client library, which sends nothing.
TEST(PeerInterop, ClientShowsArraysOfTheSampleServer) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    std::string nulls;
    for (int i = 0; i < 7; ++i)
        nulls += "null,";
    struct Step {
        std::vector<std::string> args;
        std::string expected;
    };
    const Step steps[] = {
        {{"read", "1234", "19", "1", "110"}, "value \"Off\",\"Comfort\",\"Economy\"\nexit=0\n"},
        {{"read", "1234", "19", "1", "110", "2"}, "value \"Comfort\"\nexit=0\n"},
        {{"write", "1234", "1", "1", "85", "real:42.5", "8"}, "ack\nexit=0\n"},
        {{"read", "1234", "1", "1", "87"}, "value " + nulls + "42.5," + nulls + "null\nexit=0\n"},
        {{"read", "1234", "1", "1", "87", "8"}, "value 42.5\nexit=0\n"},
        {{"read", "1234", "1", "1", "87", "1"}, "value null\nexit=0\n"},
        {{"write", "1234", "19", "1", "85", "unsigned:4"}, "error class=2 code=37\nexit=3\n"},
        {{"read", "1234", "56", "1", "85"},
         "failed object type 56 is beyond the client library, which handles the standard types 0 "
         "to 24; nothing was sent\nexit=2\n"},
    };
    for (const Step& step : steps) {
        const std::string out = bench.browse(step.args);
        EXPECT_EQ(out, step.expected)
            << step.args[0] << " " << step.args[2] << ":" << step.args[3] << " " << step.args[4];
    }
}
#endif

// SubscribeCOV with each kind of notification: the initial one after the
// subscription, then one for the commanded change, each with the time the
// subscription has left; confirmed ones are acknowledged by the peer. The
// second subscription, of the same subscriber, process and object, renews
// the first.
TEST(PeerInterop, SampleServerSubscribeCov) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    struct Round {
        std::string kind, confirmed, before, after;
    };
    for (const Round& r :
         {Round{"confirmed", "1", "0", "42.5"}, Round{"unconfirmed", "0", "42.5", "17.25"}}) {
        const std::string out =
            bench.peer({"subscribe", kDevice, "1", "1", r.confirmed, "300", "10", r.after});
        ASSERT_TRUE(has(out, "ack\n")) << out;
        // The initial notification, then the change; each with the seconds
        // the subscription has left.
        const std::regex notified(r.kind + "-notification process=7 device=8:1234 object=1:1 "
                                           "remaining=(\\d+) 85=(\\S+) 111=0000\n");
        std::vector<std::string> values;
        for (std::sregex_iterator m(out.begin(), out.end(), notified), end; m != end; ++m) {
            EXPECT_LE(std::stoi((*m)[1]), 300) << out;
            EXPECT_GE(std::stoi((*m)[1]), 280) << out;
            values.push_back((*m)[2]);
        }
        EXPECT_EQ(values, (std::vector<std::string>{r.before, r.after})) << out;
        // Two acknowledgements (subscription and write), two notifications.
        EXPECT_EQ(occurrences(out, "\n" + r.kind + "-notification"), 2u) << out;
        EXPECT_EQ(occurrences(out, "\n"), 5u) << out;
    }
    // An object the device lacks; an object type without COV.
    std::string out = bench.peer({"subscribe", kDevice, "0", "999", "1", "60", "1"});
    EXPECT_TRUE(has(out, "error class=1 code=31\n")) << out;
    out = bench.peer({"subscribe", kDevice, "8", "1234", "1", "60", "1"});
    EXPECT_TRUE(has(out, "error class=1 code=45\n")) << out;
}

// ReinitializeDevice is acknowledged with the device's password and refused
// with a wrong one or none.
TEST(PeerInterop, SampleServerReinitializeWithPassword) {
    START_BENCH(bench, Bench::Device::Sample);
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    struct Case {
        std::string state, password, expected;
    };
    const Case cases[] = {
        {"1", kReinitPassword, "ack\n"},
        {"0", kReinitPassword, "ack\n"},
        {"1", "wrong", "error class=4 code=26\n"},
        {"1", "", "error class=4 code=26\n"},
    };
    for (const Case& c : cases) {
        const std::string out = bench.peer({"reinit", kDevice, c.state, c.password});
        EXPECT_TRUE(has(out, c.expected)) << c.state << " '" << c.password << "'\n" << out;
    }
    // The device still serves after a reinitialization.
    const std::string out = bench.read(kAnalogInput, 1, kPresentValue);
    EXPECT_TRUE(has(out, "value 21\n")) << out;
}

// Every frame either side sent in a run of the exchanges above decodes in
// tshark's BACnet dissectors without a malformed field or an error.
TEST(PeerInterop, EveryFrameDecodes) {
    if (Capture::tshark().empty())
        GTEST_SKIP() << "tshark is missing (make test installs it)";
    START_BENCH(bench, Bench::Device::Sample);
    plxtest::TempDir dir;
    Capture capture(dir);
    ASSERT_TRUE(capture.started()) << plxtest::slurp(dir.file("tshark.err"));
    ASSERT_TRUE(bench.await_device(1234)) << bench.log();
    bench.peer({"who-has", "Zone setpoint 3", "1"});
    bench.peer({"read", kDevice, "8", "1234", "76"});
    bench.peer({"read", kDevice, "0", "999", "85"});
    bench.peer({"rpm", kDevice, "0", "1"});
    bench.peer({"write", kDevice, "1", "1", "85", "4", "12.5", "8"});
    bench.peer({"write", kDevice, "1", "1", "85", "null", "-", "8"});
    bench.peer({"dcc", kDevice, "0", "1", "wrong"});
    bench.peer({"subscribe", kDevice, "1", "1", "1", "60", "1", "7.5"});
    bench.peer({"subscribe", kDevice, "1", "1", "0", "60", "1", "8.5"});
    bench.peer({"reinit", kDevice, "1", kReinitPassword});
    bench.peer({"reinit", kDevice, "1", "wrong"});
    const char reinit_answers[] = "bacapp.type != 0 && bacapp.confirmed_service == 20";
    EXPECT_TRUE(capture.saw(reinit_answers, 2)) << capture.frames(reinit_answers);
    capture.stop();

    const std::string ours = capture.frames("bacapp && ip.src == 10.1.0.1");
    const std::string peers = capture.frames("bacapp && ip.src == 10.1.0.20");
    EXPECT_GE(occurrences(ours, "\n"), 6u) << ours;
    EXPECT_GE(occurrences(peers, "\n"), 6u) << peers;
    // Among them the notifications of both kinds and the reinitializations.
    for (const char* service :
         {"bacapp.type == 0 && bacapp.confirmed_service == 1", "bacapp.unconfirmed_service == 2",
          "bacapp.type == 0 && bacapp.confirmed_service == 20"})
        EXPECT_GE(occurrences(capture.frames(service), "\n"), 2u) << service;
    const std::string bad = capture.undecodable();
    EXPECT_TRUE(bad.empty()) << "frames that do not decode: " << bad;
}
#endif

} // namespace
