// The start and stop of the client layer against the real service: the
// failure without a service, the process identifier, the counted layer and
// the APDU defaults.
#include <algorithm>

#include "client_network.h"
#include "process_id.h"
#include "plx_packed.h"

namespace {

using brxtest::ClientNetwork;

// Adds to ClientNetwork what the start tests need: a second process that holds an identifier, and
// the library's list of registered identifiers. Each test enters its own network first. It then
// starts the layer through start_client, or calls InitClient itself where the start has to fail.
class ClientStart : public ClientNetwork {
protected:
    // The caller owns the holder through the returned pointer and has to check it for null before
    // relying on the identifier being taken.
    std::unique_ptr<plxtest::ChildProcess> hold(uint32_t id) {
        return client_side_.run({brxtest::program("brxlink_test_pid_holder"), std::to_string(id)},
                                "Holder: process ID " + std::to_string(id) + " status 0");
    }
    // The count is clamped to the array size, so the copy stays inside ids even if the library
    // reports more: a count of 20 would give 16 entries. If the call leaves count alone, the list
    // is empty.
    static std::vector<DWORD> own_ids() {
        DWORD ids[16] = {};
        DWORD count = 0;
        PelorixGetProcessIDList(ids, 16, &count);
        return std::vector<DWORD>(ids, ids + std::min<DWORD>(count, 16));
    }
};

TEST_F(ClientStart, WithoutTheServiceTheStartFailsWithTheRealReason) {
    IN_OWN_NETWORK();
    client_side_.service.signal(SIGTERM);
    // The signal only asks the service to stop. Without this wait, InitClient could still find it
    // running.
    ASSERT_TRUE(client_side_.service.wait_exit());
    client_ = CBacGeneral::GetInstance();
    EXPECT_EQ(client_->InitClient(), PELORIX_STATUS_SERVICE_NOT_FOUND);
    // Copied at once, so that the comparison uses the text as the failed start left it, before the
    // direct library call below.
    const std::string text = client_->GetBacLastErrorString();
    CliInit init{};
    PelorixInitCliInit(&init, 4, 2);
    // InitClient returns its own summary code, but the error text has to name the library's
    // status. The same start is made directly here to learn that status.
    const PELORIX_STATUS real = PelorixClientInit(&init, 0);
    ASSERT_NE(real, PELORIX_STATUS_OK);
    EXPECT_EQ(text, CBacGeneral::GetStatusString(real));
}

TEST_F(ClientStart, ProcessIdZeroRegistersAUniqueOne) {
    IN_OWN_NETWORK();
    start_client("PROCESSID 0\n");
    const uint32_t id = client_->GetProcessId();
    // Zero in the settings is a request for an identifier, not one itself. The layer has to report
    // a nonzero number, and the library's list has to hold the same one.
    EXPECT_NE(id, 0u);
    const std::vector<DWORD> ids = own_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end());
}

TEST_F(ClientStart, AnIdentifierHeldByAnotherApplicationFailsTheStart) {
    IN_OWN_NETWORK();
    auto holder = hold(2);
    ASSERT_NE(holder, nullptr) << client_side_.log();
    // With an empty settings file the client asks for identifier 2, the one the holder has taken,
    // as the log line checked below shows.
    dir_.write("XDIBCN01.INT", "");
    client_side_.env.use();
    client_ = CBacGeneral::GetInstance();
    EXPECT_EQ(client_->InitClient(), PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_NE(driver_log().find("\tERR\tProcess ID 2 is already registered"), std::string::npos)
        << driver_log();
    // Nothing stays started: once the holder has gone, the start works.
    ::kill(holder->pid(), SIGTERM);
    EXPECT_EQ(holder->wait_exit(), 0);
    // The identifier may not be free at the instant the holder exits, so the start is repeated.
    // Each failed attempt must leave the object fit for the next one.
    EXPECT_TRUE(plxtest::wait_until([&] { return client_->InitClient() == PELORIX_STATUS_OK; }))
        << client_->GetBacLastErrorString();
}

TEST_F(ClientStart, ReRegisteringTheProcessesOwnIdentifierIsAccepted) {
    IN_OWN_NETWORK();
    start_client();
    int32_t id = 2;
    std::string failure;
    // start_client has already registered 2 for this process, so asking again succeeds and leaves
    // id as it was. Identifier 3 below fails because another process holds it.
    EXPECT_EQ(brxlink::RegisterProcessIdentifier(id, failure), PELORIX_STATUS_OK) << failure;
    EXPECT_EQ(id, 2);
    auto holder = hold(3);
    ASSERT_NE(holder, nullptr) << client_side_.log();
    id = 3;
    EXPECT_EQ(brxlink::RegisterProcessIdentifier(id, failure), PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_NE(failure.find("Process ID 3"), std::string::npos);
}

TEST_F(ClientStart, TheLayerIsCounted) {
    IN_OWN_NETWORK();
    start_device();
    start_client();
    // start_client made the first start and this is the second. After one CloseInstance a start is
    // still open and the read has to work; the second close ends the layer, and DiscoverDevices is
    // refused.
    ASSERT_EQ(client_->InitClient(), PELORIX_STATUS_OK);
    client_->CloseInstance();
    PELORIX_HDEVICE device = device_image();
    ASSERT_NE(device, nullptr);
    double value = 0;
    EXPECT_EQ(client_->ReadProperty(device, {2, 3}, 85, -1, &value, sizeof value, nullptr),
              PELORIX_STATUS_OK);
    EXPECT_EQ(value, 3.5);
    client_->CloseInstance();
    EXPECT_EQ(client_->DiscoverDevices(), PELORIX_STATUS_NOT_INITIALIZED);
    // A new start after the close, on the same object.
    EXPECT_EQ(client_->InitClient(), PELORIX_STATUS_OK) << client_->GetBacLastErrorString();
}

TEST_F(ClientStart, ApduTimeoutAloneLeavesTheOtherDefaults) {
    IN_OWN_NETWORK();
    start_client();
    PELORIX_APDU_PROP before{};
    ASSERT_TRUE(PelorixGetDefaultAPDUProperties(&before));
    ASSERT_TRUE(client_->SetAPDUProps(15000));
    PELORIX_APDU_PROP after{};
    ASSERT_TRUE(PelorixGetDefaultAPDUProperties(&after));
    // EXPECT_EQ takes its arguments by reference, which a field of a packed structure may not
    // allow, so each field is copied out first.
    EXPECT_EQ(plxtest::copy(after.APDUTimeout), 15000u);
    EXPECT_EQ(plxtest::copy(after.MaxAPDULength), plxtest::copy(before.MaxAPDULength));
    EXPECT_EQ(plxtest::copy(after.MaxSegmentsAccepted), plxtest::copy(before.MaxSegmentsAccepted));
    EXPECT_EQ(plxtest::copy(after.SegmentWindowSize), plxtest::copy(before.SegmentWindowSize));
    EXPECT_EQ(plxtest::copy(after.SegmentTimeout), plxtest::copy(before.SegmentTimeout));
    EXPECT_EQ(plxtest::copy(after.NumberOfRetries), plxtest::copy(before.NumberOfRetries));
    EXPECT_EQ(plxtest::copy(after.Segmentation), plxtest::copy(before.Segmentation));
}

TEST_F(ClientStart, RefusedApduSettingsAreLoggedAndChangeNothing) {
    IN_OWN_NETWORK();
    start_client("APDU_WINDOW_SIZE 0\nAPDU_NUM_RETRIES 1\n");
    PELORIX_APDU_PROP before{};
    ASSERT_TRUE(PelorixGetDefaultAPDUProperties(&before));
    // The window size of 0 is refused together with the retry count and timeout that come with it:
    // neither of those two may reach the defaults.
    EXPECT_EQ(client_->SetAPDUProps(15000), 0);
    PELORIX_APDU_PROP after{};
    ASSERT_TRUE(PelorixGetDefaultAPDUProperties(&after));
    EXPECT_EQ(plxtest::copy(after.APDUTimeout), plxtest::copy(before.APDUTimeout));
    EXPECT_EQ(plxtest::copy(after.NumberOfRetries), plxtest::copy(before.NumberOfRetries));
    EXPECT_NE(driver_log().find("\tERR\tSetAPDUProps: the client library refused the APDU "
                                "settings (APDU_WINDOW_SIZE = 0, APDU_NUM_RETRIES = 1, timeout "
                                "15000)"),
              std::string::npos)
        << driver_log();
}

} // namespace
