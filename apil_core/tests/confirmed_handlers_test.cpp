// ReadProperty and DeviceCommunicationControl of a local device laid out by
// hand, answered by the library through the real service to a device
// played on UDP.
#include <atomic>

#include "local_device_service.h"
#include "plxserver_responses.h"

namespace {

using namespace std::chrono_literals;
using coretest::Bytes;

std::atomic<DWORD> g_kept{0};

DWORD keep(DWORD handle, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void* info) {
    g_kept = handle;
    return 0;
}

class ConfirmedHandlers : public coretest::LocalDeviceService {
protected:
    tsmltest::Config config() override {
        auto c = LocalDeviceService::config().string("Srv", "Dcc_Password", password_);
        return without_password_ ? c.dword("Srv", "Dcc_Without_Password", 1) : c;
    }
    void SetUp() override {
        g_kept = 0;
        LocalDeviceService::SetUp();
    }

    // The played device's address as the log shows it: "a.b.c.d:port".
    std::string requester() const {
        const NADDRESS a = peer_.address();
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += std::to_string(a.mac[i]) + (i < 3 ? "." : ":");
        return text + std::to_string(a.mac[4] << 8 | a.mac[5]);
    }

    std::string password_;
    bool without_password_ = false;
};

TEST_F(ConfirmedHandlers, ReadPropertyFromTheDatabase) {
    struct Case {
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"00 05 01 0C 0C 00 00 00 01 19 4D",
         "30 01 0C 0C 00 00 00 01 19 4D 3E 75 05 00 41 49 2D 31 3F"},
        {"00 05 02 0C 0C 02 00 04 D2 19 78", "30 02 0C 0C 02 00 04 D2 19 78 3E 21 2A 3F"},
        {"00 05 03 0C 0C 00 00 00 09 19 4D", "50 03 0C 91 01 91 1F"},
        {"00 05 04 0C 0C 00 00 00 01 19 55", "50 04 0C 91 02 91 20"},
        {"00 05 05 0C 0C 00 00 00 01 19 4D 29 01", "50 05 0C 91 02 91 32"},
        {"00 05 06 0C 0C 64 00 00 01 19 4D", "50 06 0C 91 01 91 24"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.request), Hex(c.answer)) << c.request << "\n" << log();
}

TEST_F(ConfirmedHandlers, AKeptReadPropertyIsTheApplicationsToAnswer) {
    ASSERT_EQ(PelorixSetHook(PELORIX_HOOK_READ_PROPERTY, keep), PELORIX_STATUS_OK);
    ASSERT_TRUE(peer_.send(port_.ip, port_.udp, Hex("00 05 07 0C 0C 00 00 00 01 19 55"), true));
    ASSERT_TRUE(plxtest::wait_until([] { return g_kept != 0; })) << log();
    double real = 21.5;
    const PELORIX_READ_INFO read{{0, 1}, 85, -1};
    const PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, sizeof real, 1};
    ASSERT_EQ(PelorixReadPropResponse(g_kept, &read, &value), PELORIX_STATUS_OK);
    auto r = peer_.receive(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->apdu, Hex("30 07 0C 0C 00 00 00 01 19 55 3E 44 41 AC 00 00 3F"));
}

// The application still holds the database: the request waits for it as
// long as the database time-out, then is aborted.
TEST_F(ConfirmedHandlers, ARequestThatFindsTheDatabaseLockedIsAborted) {
    PelorixLockData();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ask("00 05 08 0C 0C 00 00 00 01 19 4D"), Hex("71 08 03"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    PelorixUnlockData();
    EXPECT_EQ(ask("00 05 09 0C 0C 00 00 00 01 19 4D"),
              Hex("30 09 0C 0C 00 00 00 01 19 4D 3E 75 05 00 41 49 2D 31 3F"));
}

// A request sent to an address no local device has is released without
// an answer, whether the database or only a hook would serve it.
TEST_F(ConfirmedHandlers, ARequestForNoLocalDeviceIsReleasedUnanswered) {
    uint8_t& mac = ApilCore().devices->address.mac[0];
    mac ^= 0xFF;
    EXPECT_TRUE(ask("00 05 01 0C 0C 00 00 00 01 19 4D", 500ms).empty());
    EXPECT_TRUE(ask("00 05 02 0A 0E 09 00 0F", 500ms).empty());
    mac ^= 0xFF;
    EXPECT_EQ(ask("00 05 03 0C 0C 00 00 00 01 19 4D"),
              Hex("30 03 0C 0C 00 00 00 01 19 4D 3E 75 05 00 41 49 2D 31 3F"));
}

// Without a password set, DeviceCommunicationControl is refused, and every
// request is logged with its requester, the state and the duration.
TEST_F(ConfirmedHandlers, CommunicationControlIsRefusedWithoutAPasswordSet) {
    EXPECT_EQ(ask("00 05 0A 11 19 01"), Hex("50 0A 11 91 04 91 1A"));
    EXPECT_EQ(ask("00 05 0B 11 09 05 19 02"), Hex("50 0B 11 91 04 91 1A"));
    EXPECT_EQ(ask("00 05 0C 0C 0C 00 00 00 01 19 4D"),
              Hex("30 0C 0C 0C 00 00 00 01 19 4D 3E 75 05 00 41 49 2D 31 3F"))
        << "still communicating";
    const std::string from = "APIL: DeviceCommunicationControl from " + requester();
    EXPECT_NE(
        log().find("WARNING: " + from + " refused (no password is set): disable, no duration"),
        std::string::npos)
        << log();
    EXPECT_NE(
        log().find(from + " refused (no password is set): disable-initiation, duration 5 min"),
        std::string::npos);
}

// An installation that wants it without a password says so.
class OpenDevice : public ConfirmedHandlers {
protected:
    OpenDevice() { without_password_ = true; }
};

TEST_F(OpenDevice, CommunicationControlWithoutAHook) {
    EXPECT_EQ(ask("00 05 0A 11 09 05 19 01"), Hex("50 0A 11 91 05 91 1D"));
    EXPECT_EQ(ask("00 05 0B 11 19 01"), Hex("20 0B 11"));
    EXPECT_TRUE(ask("00 05 0C 0C 0C 00 00 00 01 19 4D", 500ms).empty()) << "disabled";
    EXPECT_EQ(ask("00 05 0D 11 19 00"), Hex("20 0D 11"));
    EXPECT_EQ(ask("00 05 0E 0C 0C 00 00 00 01 19 4D"),
              Hex("30 0E 0C 0C 00 00 00 01 19 4D 3E 75 05 00 41 49 2D 31 3F"));
    const std::string from = "APIL: DeviceCommunicationControl from " + requester();
    EXPECT_NE(log().find("INFO: " + from + " accepted: disable, no duration"), std::string::npos)
        << log();
    EXPECT_NE(log().find(from + " accepted: enable, no duration"), std::string::npos);
    EXPECT_NE(log().find(from + " refused (a duration is not supported): disable, duration 5 min"),
              std::string::npos);
}

// The setting keeps the digest of the password, as `printf %s secret |
// sha256sum` prints it.
class PasswordedDevice : public ConfirmedHandlers {
protected:
    PasswordedDevice() {
        password_ = "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";
    }
};

TEST_F(PasswordedDevice, CommunicationControlNeedsTheDevicesPassword) {
    EXPECT_EQ(ask("00 05 01 11 19 00"), Hex("50 01 11 91 04 91 1A"));
    EXPECT_EQ(ask("00 05 02 11 19 00 2A 00 78"), Hex("50 02 11 91 04 91 1A"));
    EXPECT_EQ(ask("00 05 03 11 19 00 2D 07 00 73 65 63 72 65 74"), Hex("20 03 11"));
    EXPECT_EQ(ask("00 05 04 11 19 00 2D 07 00 53 65 63 72 65 74"), Hex("50 04 11 91 04 91 1A"));
}

// A password kept in the clear, as it once was, is no digest: no password
// passes until the setting is mended.
class ClearTextPassword : public ConfirmedHandlers {
protected:
    ClearTextPassword() { password_ = "secret"; }
};

TEST_F(ClearTextPassword, LetsNoPasswordThrough) {
    EXPECT_EQ(ask("00 05 01 11 19 00 2D 07 00 73 65 63 72 65 74"), Hex("50 01 11 91 04 91 1A"));
    EXPECT_NE(log().find("Dcc_Password is not a SHA-256 digest"), std::string::npos) << log();
}

} // namespace
