// The link against the real pelorix service: registration, the settings it
// keeps for the application, and its death while the application waits. The
// service runs in a network namespace of its own; the pipe, a socket in the
// run directory, reaches across.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

#include "link_env.h"
#include "plx_packed.h"

namespace {

using linktest::LinkTest;
using linktest::Process;
using namespace std::chrono_literals;

// Starts the built service program with a configuration of its own, runs the link against it and,
// in most tests, kills it to see which error comes out and how soon. SetUp writes the store,
// launches the process and waits for its status file to report that it runs; only then may a test
// call TlInit. Without the program or a network namespace the tests are skipped before anything is
// set up. service_ is then still null, by which TearDown knows that there is nothing to undo.
std::filesystem::path service_program() {
    return plxtest::build_dir() / "bin" / "pelorix";
}

class RealService : public LinkTest {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(service_program()))
            GTEST_SKIP() << service_program() << " is not built yet: nothing to run against";
        // Tries the same steps the launch needs, a namespace and its loopback interface, so a
        // machine that forbids them skips instead of timing out.
        if (std::system("unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no network namespace can be made here for the service";
        LinkTest::SetUp();
        write_configuration();
        // $0 and $1 are the program and the error file given after the script, so their paths need
        // no quoting within it. exec replaces the shell, so that killing the process hits the
        // service itself. A new network namespace starts with loopback down, hence the first
        // command.
        std::string run = "ip link set lo up && exec \"$0\" 2>>\"$1\"";
        service_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/unshare", "-rn", "/bin/sh", "-c", run,
                                     service_program().string(), env_.file("service.err")});
        ASSERT_TRUE(plxtest::wait_until([this] { return running(); }, 10s))
            << linktest::slurp(env_.file("service.err")) << log();
    }
    // gtest calls this after a skipped SetUp too, when the base was never set up. Otherwise the
    // base is torn down while the service may still be running.
    void TearDown() override {
        if (!service_)
            return;
        LinkTest::TearDown();
        service_->kill();
    }

    void write_configuration() {
        // Holds the opening bracket only; each section adds its subkey and the closing one.
        const std::string key = std::string("[") + plxtest::kParametersKey;
        const std::string entry = key + "\\Nl\\Port_Table\\Entry0";
        std::ostringstream body;
        // The literal loses half its backslashes in C++, and the rest stay doubled inside the
        // quotes of the store's text, for a pipe path that begins with two backslashes and a dot.
        body << key << "\\Tsml]\n\"ConnIPC\"=\"\\\\\\\\.\\\\pipe\\\\" << linktest::kPipeName
             << "\"\n\n"
             << key << "\\Nl\\Port_Table]\n\"Num_Entries\"=dword:00000001\n\n"
             << entry << "]\n\"Port\"=dword:00000001\n\"Dnet\"=dword:00000000\n"
             << "\"Type\"=dword:00000000\n\"Protocol\"=dword:00000001\n\"Nic\"=\"127.0.0.1\"\n"
             << "\"Secondary_Info\"=\"/UDP:47808\"\n\"Connected\"=dword:00000001\n\n"
             << entry << "\\Bip]\n\"This_Subnet_Mask\"=\"255.0.0.0\"\n";
        plxtest::write_store(env_.registry(), log_file(), body.str());
    }

    bool running() const {
        // The newline belongs to the match, or state=40 would pass as well.
        return linktest::slurp(env_.rundir() + "/pelorix.status").find("state=4\n") !=
               std::string::npos;
    }

    std::unique_ptr<Process> service_;
};

TEST_F(RealService, RegistersAndKeepsTheApplicationsSettings) {
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0) << log();
    NADDRESS own{};
    ASSERT_EQ(TlGetLocalAddress(&own), 0);
    // 0xBA, 0xC0 is 47808, the UDP port in the configuration, and the address is that of its Nic
    // entry.
    const NADDRESS expected = {0x82, 0, 0, 6, {127, 0, 0, 1, 0xBA, 0xC0, 0}};
    // Compares from remote on, one octet less than the whole, so the first octet of the address is
    // not checked.
    EXPECT_EQ(std::memcmp(&own.remote, &expected.remote, sizeof own - 1), 0);
    PELORIX_APDU_PROP props{};
    props.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
    ASSERT_TRUE(TlGetAPDUProperties(&props));
    EXPECT_EQ(plxtest::copy(props.MaxAPDULength), 1476u) << "the B/IP port's";

    uint32_t first = 0, second = 0;
    ASSERT_EQ(TlSetNewProcessID(&first), 0);
    ASSERT_EQ(TlSetNewProcessID(&second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(TlSetProcessID(second), -57) << "listed already";
    EXPECT_EQ(TlResetProcessID(first), 0);
    EXPECT_EQ(TlResetProcessID(first), -50) << "not listed any more";
    EXPECT_TRUE(TlTestProcessID(second));
    EXPECT_FALSE(TlTestProcessID(first));

    ASSERT_EQ(TlSetDCCValue(2), 0);
    uint32_t value = 0;
    ASSERT_EQ(TlGetDCCValue(&value), 0);
    EXPECT_EQ(value, 2u);
    // As 32 bits this is 0xFFFF0000, whose lower 16 bits are 0, a valid value; a check made after
    // narrowing would let it through.
    EXPECT_EQ(TlSetDCCValue(static_cast<uint32_t>(-65536)), -50);
    ASSERT_EQ(TlGetDCCValue(&value), 0);
    EXPECT_EQ(value, 2u) << "the refused value changed nothing";

    props.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH | APDU_PROP_BIT_NUMBER_OF_RETRIES;
    props.MaxAPDULength = 480;
    props.NumberOfRetries = 300;
    // The length of 480 is acceptable by itself; one bad field makes the whole call fail.
    EXPECT_FALSE(TlSetAPDUProperties(&props)) << "the service allows 256 retries at most";
    props.NumberOfRetries = 2;
    EXPECT_TRUE(TlSetAPDUProperties(&props));
    // 475 * 32 + 2 = 15202, with the 480 just set.
    EXPECT_EQ(TlGetBlockMax(), (480u - 5) * 32 + 2);

    TlClose();
    EXPECT_NE(log().find("TSML(High): Close, userID="), std::string::npos) << log();
}

// A service that dies ends the link at once: requests fail with "service not
// found" and the receive threads and the close do not hang.
TEST_F(RealService, KillingTheServiceEndsTheLinkAtOnce) {
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0) << log();
    // The handlers do nothing: the threads only have to be waiting when the service dies.
    ASSERT_TRUE(ApReceiveThreadsInit([](uint32_t) {}, [](uint32_t, APIL_RV) {},
                                     [](uint32_t, APIL_RV) {}, [](APIL_RV, uint32_t) {}));
    service_->kill();
    // Polled, because the link needs a moment to notice the death. 0 is a valid value, so the
    // failure comes from the link and not from the argument.
    EXPECT_TRUE(plxtest::wait_until(
        [] { return RVRecode(TlSetDCCValue(0)) == PELORIX_STATUS_SERVICE_NOT_FOUND; }));
    auto start = std::chrono::steady_clock::now();
    ApReceiveThreadsClose();
    TlClose();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "no thread hangs";
    EXPECT_NE(log().find("TSML(High): PipeRead failed, userID="), std::string::npos) << log();
}

// Callers awaiting a confirmation are released with "service not found".
TEST_F(RealService, KillingTheServiceReleasesConfirmationWaiters) {
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0) << log();
    // An address from which no answer is expected, so the requests are still open when the service
    // is killed.
    const NADDRESS silent = {0x82, 0, 0, 6, {127, 0, 0, 9, 0xBA, 0xC0, 0}};
    std::vector<std::future<std::pair<APIL_RV, uint32_t>>> waiters;
    for (int i = 0; i < 2; ++i) {
        uint32_t tsm = 0;
        ASSERT_EQ(TSMClientOpen(nullptr, &silent, 0, 12, nullptr, 0, FALSE, 1, &tsm, nullptr), 0);
        TL_BUFFER b;
        ASSERT_TRUE(TlBufferAlloc(8, &b));
        b.length = 8;
        // The length is given because the octets contain zeros, at which a string copy would stop.
        std::memcpy(b.data, "\x0C\x02\x00\x00\x00\x01\x19\x55", 8);
        APIL_RV sent = TlTransmit(tsm, HIGH_REQ_CONF_SERV, &b);
        if (sent == -52)
            GTEST_SKIP() << "this service does not take confirmed requests yet";
        ASSERT_EQ(sent, 0);
        // Each waiter gets a thread of its own, so both are blocked at the same time.
        waiters.push_back(std::async(std::launch::async, [tsm] {
            // The wait takes a pointer to the handle, so it gets a copy; tsm is needed unchanged
            // for the lookup after it.
            uint32_t handle = tsm;
            APIL_RV rv = ApWaitForConfirm(&handle, OSA_INFINITE);
            TSM_INFO info{};
            TlGetCliTsmInfo(tsm, &info);
            return std::make_pair(rv, plxtest::copy(info.term_code));
        }));
    }
    service_->kill();
    for (auto& waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
        auto [rv, term_code] = waiter.get();
        // The wait itself succeeds, as the transaction did come to an end; the reason is found in
        // its termination code.
        EXPECT_EQ(rv, 0);
        EXPECT_EQ(RVRecode(TermCodeRecode(term_code)), PELORIX_STATUS_SERVICE_NOT_FOUND);
    }
}

TEST_F(RealService, ServiceGoneBeforeTheRequest) {
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0) << log();
    service_->kill();
    EXPECT_TRUE(plxtest::wait_until([] { return TlSetDCCValue(0) == -55; }));
    // The old link is closed first, so that the next TlInit is a fresh attempt to connect and not
    // a second call on an open link.
    TlClose();
    EXPECT_EQ(TlInit(&d), -55) << "nobody listens any more";
}

} // namespace
