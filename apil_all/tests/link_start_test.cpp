// Starting and ending the link: the start record's checks, a missing service
// and one of another version, the register handshake with the scripted
// service, and the close.
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "link_env.h"
#include "plx_packed.h"

namespace {

using linktest::LinkTest;
using linktest::Msg;
using linktest::record_of;
using Clock = std::chrono::steady_clock;

// Each case spoils one field of a valid record. With no service running, a start that got as far
// as connecting would give -55, so -50 and -59 show that the checks come first.
TEST_F(LinkTest, StartRecordIsCheckedBeforeAnythingIsBuilt) {
    struct Case {
        const char* what;
        void (*change)(TL_INIT_DATA&);
        APIL_RV rv;
    } cases[] = {
        {"no client TSMs", [](TL_INIT_DATA& d) { d.num_cli_tsm = 0; }, -50},
        {"too many client TSMs", [](TL_INIT_DATA& d) { d.num_cli_tsm = 65536; }, -50},
        {"no server TSMs", [](TL_INIT_DATA& d) { d.num_srv_tsm = 0; }, -50},
        {"too many server TSMs", [](TL_INIT_DATA& d) { d.num_srv_tsm = 65536; }, -50},
        {"APDU of 49", [](TL_INIT_DATA& d) { d.max_apdu = 49; }, -50},
        {"no segments accepted", [](TL_INIT_DATA& d) { d.max_segs = 0; }, -59},
    };
    for (const auto& c : cases) {
        // The record is made anew for each case, so one bad field cannot hide behind the one
        // before it.
        TL_INIT_DATA d = init_data();
        c.change(d);
        EXPECT_EQ(TlInit(&d), c.rv) << c.what;
    }
    EXPECT_EQ(TlInit(nullptr), -50);
}

TEST_F(LinkTest, MissingServiceFailsAtOnce) {
    TL_INIT_DATA d = init_data();
    auto start = Clock::now();
    EXPECT_EQ(TlInit(&d), -55);
    // The time limit shows that the start neither waits nor retries when the pipe is not there.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(log().find("WARNING: TSML(High): PipeConnect failed"), std::string::npos) << log();
    // TlSetDCCValue serves as a probe of the state: -10 means the library is not initialised,
    // while a link that was up and is gone gives -55.
    EXPECT_EQ(TlSetDCCValue(0), -10) << "nothing stays up";
}

TEST_F(LinkTest, WithoutPipeNameTheServiceIsMissing) {
    configure(false);
    TL_INIT_DATA d = init_data();
    // The result is the same as for a missing pipe; the log line checked below is what tells the
    // two apart.
    EXPECT_EQ(TlInit(&d), -55);
    EXPECT_EQ(TlReadConnString(), nullptr);
    EXPECT_NE(log().find("TSML: No connection string is specified"), std::string::npos);
}

TEST_F(LinkTest, PipeNameIsReadFromTheConfiguration) {
    char* name = TlReadConnString();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "\\\\.\\pipe\\plxlink");
    // The name is allocated for the caller, who must give it back with OSAFree.
    OSAFree(name);
}

// The lock of a service of another version turns a missing pipe into
// "inconsistent versions"; a lock file nobody holds does not.
TEST_F(LinkTest, HeldVersionLockGivesInconsistentVersions) {
    std::string lock_path = env_.rundir() + "/Pelorix Semaphore 1004";
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file description, so the library's own open of the file
    // conflicts with this one even within one process. LOCK_NB makes a lock already taken fail the
    // test instead of hanging it.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    TL_INIT_DATA d = init_data();
    EXPECT_EQ(TlInit(&d), -140);
    EXPECT_EQ(RVRecode(-140), PELORIX_STATUS_INCONSISTENT_VERSIONS);
    // Closing the descriptor drops the lock but leaves the file on disk, so the second start meets
    // a lock file that nobody holds.
    close(fd);
    EXPECT_EQ(TlInit(&d), -55);
}

TEST_F(LinkTest, RegistersLearnsItsAddressAndCloses) {
    auto peer = start_peer({"serve"});
    TL_INIT_DATA d = init_data();
    d.port_id = 7;
    d.services[4] = 0x3F;
    d.segmentation = 0x10002; // only the low 16 bits are registered
    ASSERT_EQ(TlInit(&d), 0) << log();

    NADDRESS own{};
    ASSERT_EQ(TlGetLocalAddress(&own), 0);
    EXPECT_EQ(std::memcmp(&own, &linktest::kOwnAddress, sizeof own), 0)
        << "remote flag and network cleared";
    PELORIX_APDU_PROP props{};
    props.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
    ASSERT_TRUE(TlGetAPDUProperties(&props));
    EXPECT_EQ(plxtest::copy(props.MaxAPDULength), linktest::kPortMaxApdu);
    TlClose();
    // The peer's exit is awaited before its messages are read, so that the record of them is
    // complete.
    EXPECT_EQ(peer->wait_exit(), 0);

    std::vector<Msg> got = received();
    // One register message and one disconnect message; a configured maximum APDU length would add
    // a third between them.
    ASSERT_EQ(got.size(), 2u);
    auto reg = record_of<TSML_REGISTER_MSG>(got[0]);
    EXPECT_EQ(reg.code, HIGH_REQ_REGISTER);
    EXPECT_EQ(reg.data.version_major, 4);
    EXPECT_EQ(reg.data.version_minor, 2);
    EXPECT_EQ(reg.data.port_id, 7u);
    EXPECT_EQ(reg.data.services[0], 0x80);
    EXPECT_EQ(reg.data.services[4], 0x3F);
    EXPECT_EQ(reg.data.num_client_tsms, 4u);
    EXPECT_EQ(reg.data.num_server_tsms, 4u);
    EXPECT_EQ(reg.data.apdu_timeout, 3000u);
    EXPECT_EQ(reg.data.retries, 3u);
    EXPECT_EQ(reg.data.segmentation, 2);
    EXPECT_EQ(reg.data.window_size, 16);
    EXPECT_EQ(reg.data.max_segments, 32u);
    EXPECT_EQ(reg.data.segment_timeout, 2000u);
    EXPECT_EQ(reg.data.pid_capacity, 4u);
    EXPECT_TRUE(got[1].empty()) << "the disconnect message";
    std::string text = log();
    EXPECT_NE(text.find("INFO: TSML: Library: registered with Pelorix runtime v4.2, userID=3"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("INFO: TSML(High): Close, userID=3"), std::string::npos) << text;
}

// Every refused registration ends with the disconnect message and its answer,
// and leaves nothing behind.
TEST_F(LinkTest, RefusedRegistrations) {
    // The script gives the runtime's major and minor version and the status of its answer. Version
    // 4.1 is refused although its status is 0, and 3.9 although its minor number is above the
    // library's 2. The other statuses go through the service's status table, such as 6 to -51, and
    // a short answer counts as no link.
    struct Case {
        std::vector<std::string> script;
        APIL_RV rv;
        const char* logged;
    } cases[] = {
        {{"register", "4", "1", "0"},
         -140,
         "ERROR: TSML: Inconsistent versions: Library is v4.2, Runtime is v4.1"},
        {{"register", "3", "9", "0"}, -140, "Runtime is v3.9"},
        {{"register", "4", "2", "1"}, -10, nullptr},
        {{"register", "4", "2", "4"}, -50, nullptr},
        {{"register", "4", "2", "6"}, -51, nullptr},
        {{"register", "4", "2", "265"}, -140, nullptr},
        {{"register", "4", "2", "0", "short"}, -55, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script[1] + "." + c.script[2] + " status " + c.script[3]);
        // Messages of the case before must not be counted with this one's; removing a file that
        // does not exist is no error.
        std::filesystem::remove(linktest::run_file(linktest::kReceivedFile));
        auto peer = start_peer(c.script);
        TL_INIT_DATA d = init_data();
        EXPECT_EQ(TlInit(&d), c.rv);
        EXPECT_EQ(peer->wait_exit(), 0);
        // The disconnect message is empty and appears here as code 0.
        EXPECT_EQ(received_codes(), (std::vector<uint16_t>{HIGH_REQ_REGISTER, 0}));
        if (c.logged != nullptr) {
            EXPECT_NE(log().find(c.logged), std::string::npos) << log();
        }
        EXPECT_EQ(TlSetDCCValue(0), -10) << "not initialised";
    }
}

// The major number decides: 5.0 is accepted by a 4.2 library although its minor number is lower.
TEST_F(LinkTest, NewerServiceIsAccepted) {
    auto peer = start_peer({"register", "5", "0", "0"});
    TL_INIT_DATA d = init_data();
    EXPECT_EQ(TlInit(&d), 0);
}

// A configured maximum APDU length below the port's becomes the service's
// default; one at or above it is cut to the port's, and 0 sends nothing.
TEST_F(LinkTest, ConfiguredMaxApduIsSentAfterRegistration) {
    struct Case {
        uint32_t configured;
        uint32_t used;
        bool sent;
    } cases[] = {{0, 1476, false}, {480, 480, true}, {1476, 1476, true}, {2000, 1476, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        std::filesystem::remove(linktest::run_file(linktest::kReceivedFile));
        auto peer = start_peer({"serve"});
        TL_INIT_DATA d = init_data();
        d.max_apdu = c.configured;
        ASSERT_EQ(TlInit(&d), 0);
        PELORIX_APDU_PROP props{};
        props.Mask = APDU_PROP_BIT_MAX_APDU_LENGTH;
        ASSERT_TRUE(TlGetAPDUProperties(&props));
        EXPECT_EQ(plxtest::copy(props.MaxAPDULength), plxtest::copy(c.used));
        TlClose();
        EXPECT_EQ(peer->wait_exit(), 0);
        std::vector<Msg> got = received();
        // When a length is sent, its message stands between the register and the disconnect
        // message, hence index 1 below.
        ASSERT_EQ(got.size(), c.sent ? 3u : 2u);
        if (c.sent) {
            auto set = record_of<TSML_APDU_PROPERTIES_MSG>(got[1]);
            EXPECT_EQ(set.code, HIGH_REQ_SET_APDU_PROPERTIES);
            EXPECT_EQ(got[1].size(), TSML_APDU_PROPERTIES_MSG_SIZE);
            EXPECT_EQ(set.props.mask, APDU_PROP_BIT_MAX_APDU_LENGTH);
            EXPECT_EQ(set.props.max_apdu, c.used);
        }
    }
}

// The registration itself succeeds here and the peer refuses the request that follows it. The
// start must then undo the registration: the disconnect message goes out and the library is left
// uninitialised. The 480 is needed because 0 would send no such request.
TEST_F(LinkTest, RefusedMaxApduFailsTheStart) {
    auto peer = start_peer({"serve", std::to_string(HIGH_REQ_SET_APDU_PROPERTIES)});
    TL_INIT_DATA d = init_data();
    d.max_apdu = 480;
    EXPECT_EQ(TlInit(&d), -150);
    EXPECT_EQ(peer->wait_exit(), 0);
    EXPECT_EQ(received_codes(),
              (std::vector<uint16_t>{HIGH_REQ_REGISTER, HIGH_REQ_SET_APDU_PROPERTIES, 0}));
    EXPECT_EQ(TlSetDCCValue(0), -10);
}

TEST_F(LinkTest, SecondDisconnectDoesNothing) {
    auto peer = start_peer({"serve"});
    TL_INIT_DATA d = init_data();
    ASSERT_EQ(TlInit(&d), 0);
    // The refused second start must leave the running link alone; the codes at the end show a
    // single register message.
    EXPECT_EQ(TlInit(&d), -10) << "the link is up already";
    TlDisconnect();
    auto start = Clock::now();
    TlDisconnect();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    // The result is -55 and not -10: a disconnect ends the link but leaves the library
    // initialised.
    EXPECT_EQ(TlSetDCCValue(1), -55) << "after the disconnect every request fails";
    EXPECT_EQ(peer->wait_exit(), 0);
    // The single 0 shows that the second disconnect sent nothing.
    EXPECT_EQ(received_codes(), (std::vector<uint16_t>{HIGH_REQ_REGISTER, 0}));
}

} // namespace
