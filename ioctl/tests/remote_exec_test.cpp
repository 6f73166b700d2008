// Management requests executed in a remote device: a second service with a
// responder application beside it, whose access filter admits, refuses or
// ignores what arrives, and the asynchronous form with its completion routine.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ioctl_session.h"
#include "plx_process.h"

namespace {

using namespace ioctltest;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Points the environment of the processes started meanwhile to another
// configuration and run directory.
class OtherEnvironment {
public:
    // Copies both old values before anything is overwritten, so the destructor can put them back.
    // Both variables must already be set, since a std::string cannot be built from the null
    // pointer getenv gives for a missing one.
    explicit OtherEnvironment(const plxtest::StackEnv& other)
        : registry_(std::getenv("PELORIX_REGISTRY")), rundir_(std::getenv("PELORIX_RUNDIR")) {
        setenv("PELORIX_REGISTRY", other.registry().c_str(), 1);
        setenv("PELORIX_RUNDIR", other.rundir().c_str(), 1);
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so the
    // test process gets its own environment back.
    ~OtherEnvironment() {
        setenv("PELORIX_REGISTRY", registry_.c_str(), 1);
        setenv("PELORIX_RUNDIR", rundir_.c_str(), 1);
    }

private:
    std::string registry_, rundir_;
};

// Changes the last octet so that the result never equals the given address: 7 becomes 8, while 254
// becomes 253 rather than the broadcast value 255.
tsmltest::LoopbackPort beside(const tsmltest::LoopbackPort& port) {
    tsmltest::LoopbackPort p;
    p.ip[3] = static_cast<uint8_t>(port.ip[3] == 254 ? 253 : port.ip[3] + 1);
    return p;
}

// The B/IP address of a port as the API names it.
PELORIX_ADDRESS address_of(const tsmltest::LoopbackPort& port) {
    PELORIX_ADDRESS a{};
    for (int i = 0; i < 4; ++i)
        a.MAC[i] = port.ip[i];
    // The UDP port follows the four IP octets with its high byte first: 47808 is 0xBAC0 and gives
    // 186, 192.
    a.MAC[4] = static_cast<BYTE>(port.udp >> 8);
    a.MAC[5] = static_cast<BYTE>(port.udp);
    a.MACLength = 6;
    return a;
}

std::string mac_text(const tsmltest::LoopbackPort& port) {
    PELORIX_ADDRESS a = address_of(port);
    std::string text;
    for (DWORD i = 0; i < a.MACLength; ++i)
        text += " " + std::to_string(a.MAC[i]);
    return text;
}

class RemoteManagement : public LocalService {
protected:
    // The remote environment was made last: the test process uses its own.
    RemoteManagement() { env_.use(); }

    // The requester's own service and link; the responder starts with start().
    tsmltest::Config config() override {
        tsmltest::Config c = tsmltest::Config::standard(port_);
        if (vendor_ != TSML_VENDOR_ID_DEFAULT)
            c.dword("Tsml", "Vendor_Id", vendor_);
        return c;
    }
    TL_INIT_DATA settings() override { return link_settings(1000); }

    // Ends the requester's side first, then the responder, and the remote service it uses last.
    // Both processes must exit with 0 after SIGTERM, so a crash during a test shows up here.
    void TearDown() override {
        LocalService::TearDown();
        if (responder_ && responder_->started()) {
            responder_->signal_term();
            EXPECT_EQ(responder_->wait_exit(), 0);
        }
        if (remote_.signal(SIGTERM)) {
            EXPECT_EQ(remote_.wait_exit(), 0) << remote_.log();
        }
    }

    // The remote service and the responder in the given mode.
    void start(const std::string& mode) {
        // The configuration has to be on disk before the service starts and reads it.
        tsmltest::Config::standard(remote_port_).write(remote_env_.registry());
        // Stays in force to the end of the function, because the service and the responder both
        // inherit their environment when they are started.
        OtherEnvironment other(remote_env_);
        ASSERT_TRUE(remote_.start_running()) << remote_.log();
        responder_.emplace(std::vector<std::string>{
            (plxtest::build_dir() / "tests" / "ioctl_responder").string(), mode});
        ASSERT_TRUE(responder_->started());
        // The ready file is what the test waits for before sending; a running process alone does
        // not show that the responder can take requests.
        ASSERT_TRUE(plxtest::wait_until(
            [&] { return std::filesystem::exists(remote_env_.file("run/responder.ready")); }));
    }

    // Sends without setting a completion routine, so the call returns once the request has ended
    // and the outcome can be read from the handle at once. The handle stays with the caller, who
    // may still query it and must delete it.
    Outcome send(PELORIX_IOREQ h) {
        PELORIX_ADDRESS to = address_of(remote_port_);
        return read_outcome(h, PelorixIoctlRemoteExec(h, nullptr, &to, nullptr));
    }

    Outcome remote(DWORD code, std::initializer_list<DWORD> args = {}) {
        PELORIX_IOREQ h = build(code, args);
        Outcome o = send(h);
        EXPECT_TRUE(PelorixIoReqDelete(h));
        return o;
    }

    // The responder's own handling answered Reject, unrecognised service.
    void expect_rejected_by_application() {
        PELORIX_IOREQ h = build(TSML_VERSION_GET);
        EXPECT_EQ(send(h).status, PELORIX_STATUS_BACNET_REJECT);
        BYTE reason = 0;
        EXPECT_TRUE(PelorixIoGetRejectReason(h, &reason));
        EXPECT_EQ(reason, 9);
        // A request ends in a reject or an abort, not both, so asking for the abort reason has to
        // fail here.
        EXPECT_FALSE(PelorixIoGetAbortReason(h, &reason));
        EXPECT_TRUE(PelorixIoReqDelete(h));
    }

    // One line for each request the filter saw: code, source address and argument values. An empty
    // text means that the filter was not consulted.
    std::string filter_log() const { return plxtest::slurp(remote_env_.file("run/filter.log")); }

    class Responder : public plxtest::ChildProcess {
    public:
        using ChildProcess::ChildProcess;
        void signal_term() { ::kill(pid(), SIGTERM); }
    };

    // Read by config(), so a derived fixture has to change it before the base SetUp runs.
    uint32_t vendor_ = TSML_VENDOR_ID_DEFAULT;
    plxtest::StackEnv remote_env_;
    tsmltest::LoopbackPort remote_port_ = beside(port_);
    // Refers to remote_env_, which therefore has to be declared before it.
    tsmltest::ServiceProcess remote_{remote_env_};
    std::optional<Responder> responder_;
};

TEST_F(RemoteManagement, AdmittedRequestRunsOnTheRemoteService) {
    start("admit");
    Outcome version = remote(TSML_VERSION_GET);
    ASSERT_EQ(version.status, PELORIX_STATUS_OK);
    EXPECT_EQ(version.result, IOCTL_OK);
    ASSERT_EQ(version.values.size(), 6u);
    EXPECT_EQ(version.values[0], u(4));
    EXPECT_EQ(version.values[3], s("OS=LINUX;CC=GCC;ROUTER;SUBDLs=NIC,BIP,PTP;IOCTL"));

    // The remote service has one user: the responder.
    Outcome users = remote(TSML_USER_COUNT_GET);
    ASSERT_EQ(users.values.size(), 4u);
    EXPECT_EQ(users.values[1], u(1));
    // The source is the requester's port, not the remote one. Nothing follows "values" because
    // neither request has arguments.
    EXPECT_EQ(filter_log(), "code 0 source" + mac_text(port_) + " values\n" + "code 6 source" +
                                mac_text(port_) + " values\n");
}

TEST_F(RemoteManagement, FilterReadsEveryKindOfArgument) {
    start("admit");
    PELORIX_IOREQ h = build(20);
    const BYTE octets[] = {0x00, 0xFF, 0x10};
    const BYTE bits[] = {0xA5, 0xC0};
    ASSERT_TRUE(PelorixIoPutBoolean(h, TRUE));
    ASSERT_TRUE(PelorixIoPutBoolean(h, FALSE));
    // These values need their full width: 0xFFFFFFFF is the largest 32-bit number, -70000 does not
    // fit 16 bits and 300 does not fit one byte.
    ASSERT_TRUE(PelorixIoPutUnsigned(h, 0xFFFFFFFF));
    ASSERT_TRUE(PelorixIoPutSigned(h, -70000));
    ASSERT_TRUE(PelorixIoPutEnum(h, 300));
    // The length counts, not the terminator: 3 of "abcdef" arrives as "abc".
    ASSERT_TRUE(PelorixIoPutAsciiStr(h, 3, "abcdef"));
    ASSERT_TRUE(PelorixIoPutOctetStr(h, sizeof octets, octets));
    ASSERT_TRUE(PelorixIoPutBitStr(h, sizeof bits, 6, bits));
    Outcome o = send(h);
    // The status tells how the transfer went, the result what the management function said: the
    // filter admitted code 20, and the service then answered that it does not support it.
    EXPECT_EQ(o.status, PELORIX_STATUS_OK);
    EXPECT_EQ(o.result, IOCTL_NOT_SUPPORTED);
    EXPECT_TRUE(PelorixIoReqDelete(h));
    // The octet string needs its explicit length of 3, since its leading zero byte would otherwise
    // end the text at once.
    const std::vector<Value> expected = {
        {'b', 1, "", 0},
        {'b', 0, "", 0},
        u(0xFFFFFFFF),
        {'i', -70000, "", 0},
        e(300),
        s("abc"),
        {'o', 0, std::string("\x00\xFF\x10", 3), 0},
        {'t', 0, "\xA5\xC0", 6},
    };
    EXPECT_EQ(filter_log(),
              "code 20 source" + mac_text(port_) + " values" + describe(expected) + "\n");
}

TEST_F(RemoteManagement, WithoutFilterTheApplicationRejectsTheTransfer) {
    start("none");
    expect_rejected_by_application();
}

TEST_F(RemoteManagement, RefusingFilterAnswersNoPermission) {
    start("refuse");
    Outcome o = remote(TSML_USER_DISCONNECT, {0});
    // A refusal is a regular answer, so the transfer itself succeeds and only the result carries
    // it.
    EXPECT_EQ(o.status, PELORIX_STATUS_OK);
    EXPECT_EQ(o.result, IOCTL_NO_PERMISSION);
    EXPECT_TRUE(o.values.empty());
    EXPECT_EQ(remote(TSML_USER_COUNT_GET).result, IOCTL_NO_PERMISSION);
}

// A filter that returns 0 executed requests once; only the named value does now.
TEST_F(RemoteManagement, FilterReturningZeroIsRefused) {
    start("zero");
    EXPECT_EQ(remote(TSML_USER_DISCONNECT, {0}).result, IOCTL_NO_PERMISSION);
}

TEST_F(RemoteManagement, IgnoringFilterLeavesTheRequesterToItsTimeout) {
    start("ignore");
    auto begin = steady_clock::now();
    EXPECT_EQ(remote(TSML_VERSION_GET).status, PELORIX_STATUS_TIMEOUT);
    // The elapsed time shows that the requester really waited and did not fail at once.
    EXPECT_GE(steady_clock::now() - begin, milliseconds(900));
    // The logged code proves that the request arrived, so the timeout comes from the filter's
    // silence and not from a lost message.
    EXPECT_NE(filter_log().find("code 0 "), std::string::npos);
}

TEST_F(RemoteManagement, MalformedBlocksAnswerTheirResult) {
    start("admit");
    PELORIX_IOREQ empty = PelorixCreateIoctl();
    EXPECT_EQ(send(empty).result, IOCTL_INVALID_NUM_ARG);
    PELORIX_IOREQ no_code = PelorixCreateIoctl();
    ASSERT_TRUE(PelorixIoPutUnsigned(no_code, 0));
    EXPECT_EQ(send(no_code).result, IOCTL_INVALID_PARAM);
    for (PELORIX_IOREQ h : {empty, no_code})
        EXPECT_TRUE(PelorixIoReqDelete(h));
    // Even in admit mode the filter sees neither block: both are answered before it is asked.
    EXPECT_EQ(filter_log(), "");
}

TEST_F(RemoteManagement, AnswerWithoutBlockIsAnError) {
    start("bare-ack");
    PELORIX_IOREQ h = build(TSML_VERSION_GET);
    EXPECT_EQ(send(h).status, PELORIX_STATUS_ERROR);
    PELORIX_STATUS status;
    // The status is also kept in the request, so a later query gives the same error the call
    // returned.
    ASSERT_TRUE(PelorixIoGetStatus(h, &status));
    EXPECT_EQ(status, PELORIX_STATUS_ERROR);
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

TEST_F(RemoteManagement, DestinationsThatCannotBeReachedAreRefused) {
    start("admit");
    PELORIX_IOREQ h = build(TSML_VERSION_GET);
    PELORIX_ADDRESS everywhere = address_of(remote_port_);
    everywhere.Remote = 1;
    // Network 0xFFFF is the BACnet global broadcast, which cannot be the destination of a request
    // that expects one device's answer.
    everywhere.NetworkNumber = 0xFFFF;
    EXPECT_EQ(PelorixIoctlRemoteExec(h, nullptr, &everywhere, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(PelorixIoctlRemoteExec(h, nullptr, nullptr, nullptr),
              PELORIX_STATUS_INVALID_PARAMETER);
    // The request is still being built.
    EXPECT_TRUE(PelorixIoPutUnsigned(h, 1));
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

class OtherVendor : public RemoteManagement {
protected:
    void SetUp() override {
        // Must precede the base SetUp. Only the requester's configuration gets this vendor, since
        // start() writes the standard one for the remote service.
        vendor_ = 260;
        RemoteManagement::SetUp();
    }
};

TEST_F(OtherVendor, TransferReachesTheApplicationDespiteTheFilter) {
    start("admit");
    expect_rejected_by_application();
    EXPECT_EQ(filter_log(), "");
}

struct Completion {
    std::atomic<int> calls{0};
    PELORIX_IOREQ handle = 0;
    PELORIX_ADDRESS destination{};
    PELORIX_STATUS status = 99;
};
// Shared by the asynchronous tests; send_async resets only the call counter, so the other fields
// are meaningful once calls has reached 1.
Completion g_done;

void completed(PELORIX_IOREQ h, const PELORIX_ADDRESS* destination, PELORIX_STATUS status) {
    g_done.handle = h;
    if (destination != nullptr)
        g_done.destination = *destination;
    g_done.status = status;
    // Counted last: the atomic increment publishes the plain fields written above to the thread
    // that waits for calls to become 1.
    g_done.calls.fetch_add(1);
}

// A request of the code sent with the completion routine; 0 when it was not.
PELORIX_IOREQ send_async(DWORD code, const PELORIX_ADDRESS& to) {
    // Reset before sending, because the routine may already run before the call returns.
    g_done.calls = 0;
    PELORIX_IOREQ h = build(code);
    // The routine has to be set before the request goes out. The 9 is user data that comes back
    // through PelorixIoGetUserData.
    if (!PelorixIoSetACR(h, completed, 9) ||
        PelorixIoctlRemoteExec(h, nullptr, &to, nullptr) != PELORIX_STATUS_OK)
        return 0;
    return h;
}

TEST_F(RemoteManagement, CompletionRoutineReportsLater) {
    start("hold");
    PELORIX_ADDRESS to = address_of(remote_port_);
    PELORIX_IOREQ h = send_async(TSML_PDU_COUNT_GET, to);
    ASSERT_NE(h, 0u);

    // The object is in use until the answer came.
    PELORIX_STATUS status;
    EXPECT_FALSE(PelorixIoReqDelete(h));
    EXPECT_FALSE(PelorixIoGetStatus(h, &status));
    EXPECT_EQ(PelorixIoReqClone(h), 0u);
    // Still no completion, so the three refusals above were seen while the request was pending.
    EXPECT_EQ(g_done.calls.load(), 0);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // wait for the answer begins.
    std::ofstream(remote_env_.file("run/go")) << "go\n";

    ASSERT_TRUE(plxtest::wait_until([] { return g_done.calls.load() == 1; }));
    EXPECT_EQ(g_done.handle, h);
    EXPECT_EQ(std::memcmp(&g_done.destination, &to, sizeof to), 0);
    EXPECT_EQ(g_done.status, PELORIX_STATUS_OK);
    EXPECT_EQ(PelorixIoGetUserData(h), 9u);
    Outcome o = read_outcome(h, g_done.status);
    EXPECT_EQ(o.result, IOCTL_OK);
    EXPECT_EQ(o.values.size(), 2u);
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

TEST_F(RemoteManagement, CompletionRoutineReportsATimeout) {
    start("ignore");
    PELORIX_IOREQ h = send_async(TSML_VERSION_GET, address_of(remote_port_));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(plxtest::wait_until([] { return g_done.calls.load() == 1; }));
    EXPECT_EQ(g_done.status, PELORIX_STATUS_TIMEOUT);
    // Once the completion has been reported the object is free again, after a timeout as well, and
    // can be deleted.
    EXPECT_TRUE(PelorixIoReqDelete(h));
}

} // namespace
