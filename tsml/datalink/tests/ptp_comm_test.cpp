// The comm layer on pseudo-terminal pairs: a direct line, mode texts, and a
// scripted modem that is dialled, answers calls, hangs up and loses its
// carrier.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "comm_port.h"
#include "dl_test_env.h"
#include "osa.h"
#include "plx_testenv.h"
#include "ptp_line.h"

namespace {

using namespace std::chrono_literals;
using ptptest::Pty;
using ptptest::ScriptedModem;

// Runs each test with a fresh store and log. A test has to close its port before it ends, since
// TearDown counts the threads still running.
class Comm : public ::testing::Test {
protected:
    void SetUp() override {
        plxtest::write_store(env.registry(), env.file("comm.log"), "");
        ASSERT_TRUE(OSAInit());
        // Pseudo-terminals have no modem control lines, so the carrier state comes from the test's
        // own source.
        CommSetLineStatusSource(ptptest::test_line_status);
    }
    void TearDown() override {
        CommSetLineStatusSource(nullptr);
        // Checked before OSAClose, while the thread count can still be read.
        EXPECT_EQ(OSAGetStatus(OSA_STAT_THREADS), 0u) << "a monitoring thread was left";
        OSAClose();
    }
    std::string log() const { return plxtest::slurp(env.file("comm.log")); }

    plxtest::StackEnv env;
};

TEST_F(Comm, DirectLinePassesOctetsBothWays) {
    Pty pty;
    COMM_PORT* port = CommCreatePort(pty.slave().c_str(), "/MODE:\"19200,e,7,2\"");
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(CommDialOut(port, 1000)) << "nothing to dial on a direct line";
    EXPECT_EQ(DropLine(port), -1);
    // 0xFF, 0x00 and 0x11 (XON) are octets a terminal may treat specially, so their arrival shows
    // that the line is raw. The expected string needs its length of 4 because of the zero octet.
    for (uint8_t o : {0x55, 0xFF, 0x00, 0x11})
        ASSERT_TRUE(CommWrite(port, o));
    ASSERT_TRUE(CommFlush(port));
    EXPECT_EQ(pty.read_for(2000, [](const std::string& s) { return s.size() >= 4; }),
              std::string("\x55\xFF\x00\x11", 4));
    pty.write_text("RING");
    std::string got;
    uint8_t octet;
    // Ends after four octets or after the first read that stays quiet for two seconds, so a lost
    // octet cannot hang the test.
    while (got.size() < 4 && CommRead(port, &octet, 2000) == COMM_READ_OK)
        got += static_cast<char>(octet);
    EXPECT_EQ(got, "RING") << "a direct line passes everything on as data";
    EXPECT_EQ(CommRead(port, &octet, 50), COMM_READ_NOTHING);
    CommClosePort(port);
}

TEST_F(Comm, BadModeTextsAndDevicesAreRefused) {
    Pty pty;
    // Each text breaks one rule: speed zero, unknown parity q, nine data bits, and no fields at
    // all.
    for (const char* mode : {"0,n,8,1", "9600,q,8,1", "9600,n,9,1", "fast"}) {
        const std::string params = std::string("/MODE:\"") + mode + "\"";
        EXPECT_EQ(CommCreatePort(pty.slave().c_str(), params.c_str()), nullptr) << mode;
    }
    EXPECT_EQ(CommCreatePort("/nonexistent/tty", ""), nullptr);
    EXPECT_EQ(CommCreatePort("/dev/null", ""), nullptr) << "not a terminal";
    const std::string text = log();
    EXPECT_NE(text.find("failed to build DCB"), std::string::npos);
    EXPECT_NE(text.find("could not create physical port"), std::string::npos);
}

TEST_F(Comm, DialGoesOnAfterNoCarrierAndHangsUp) {
    Pty pty;
    ScriptedModem modem(pty, nullptr, {{"111", "NO CARRIER"}, {"222", "CONNECT 9600"}});
    // An interval of 0 leaves no pause between the two calls, which keeps the test short.
    COMM_PORT* port = CommCreatePort(pty.slave().c_str(), "/modem /phones:\"111 222\" /interval:0");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(CommWrite(port, 0x55)) << "no carrier yet";
    // One call to CommDialOut works through the list: 111 ends in NO CARRIER, 222 connects.
    ASSERT_TRUE(CommDialOut(port, 20000));
    EXPECT_TRUE(CommWrite(port, 0x55));
    EXPECT_TRUE(CommFlush(port));
    // The modem records its other commands too, so only those that begin with ATD are kept.
    std::vector<std::string> dials;
    for (const std::string& c : modem.commands())
        if (c.rfind("ATD", 0) == 0)
            dials.push_back(c);
    EXPECT_EQ(dials, (std::vector<std::string>{"ATD111", "ATD222"}));
    EXPECT_NE(log().find("dialout: success: CONNECT 9600"), std::string::npos);
    modem.drop_carrier();
    // Carrier loss is noticed in the background, not by the write itself, so the test polls until
    // writing is refused.
    ASSERT_TRUE(plxtest::wait_until([port] { return !CommWrite(port, 0x55); }, 2s));
    // Hanging up still succeeds when the carrier is already gone.
    EXPECT_EQ(CommHangUp(port), 0);
    CommClosePort(port);
}

TEST_F(Comm, RetriesLimitThePassesThroughTheList) {
    Pty pty;
    ScriptedModem modem(pty, nullptr, {{"111", "BUSY"}, {"222", "NO DIAL TONE"}});
    COMM_PORT* port =
        CommCreatePort(pty.slave().c_str(), "/modem /phones:\"111 222\" /interval:0 /retries:2");
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(CommDialOut(port, 20000));
    std::vector<std::string> dials;
    for (const std::string& c : modem.commands())
        if (c.rfind("ATD", 0) == 0)
            dials.push_back(c);
    // The value 2 counts whole passes through the list, the first included, so two numbers give
    // four calls.
    EXPECT_EQ(dials, (std::vector<std::string>{"ATD111", "ATD222", "ATD111", "ATD222"}));
    CommClosePort(port);
}

// Zero passes dial nothing, so nothing is connected.
TEST_F(Comm, ZeroRetriesIsNoConnection) {
    Pty pty;
    ScriptedModem modem(pty, nullptr, {{"111", "CONNECT"}});
    COMM_PORT* port =
        CommCreatePort(pty.slave().c_str(), "/modem /phones:\"111\" /interval:0 /retries:0");
    ASSERT_NE(port, nullptr);
    // An empty run through the list must come back as false, even though the number would have
    // answered CONNECT.
    EXPECT_FALSE(CommDialOut(port, 20000));
    for (const std::string& c : modem.commands())
        EXPECT_NE(c.rfind("ATD", 0), 0u) << c;
    CommClosePort(port);
}

TEST_F(Comm, CancelEndsADialPromptly) {
    Pty pty;
    ScriptedModem modem(pty, nullptr, {{"111", ""}}); // never answers the dial
    COMM_PORT* port = CommCreatePort(pty.slave().c_str(), "/modem /phones:\"111\" /interval:0");
    ASSERT_NE(port, nullptr);
    std::atomic<bool> done{false};
    // Dials on its own thread because CommDialOut blocks. With a limit of ten minutes, only the
    // cancel can end it in time.
    std::thread dialler([&] {
        EXPECT_FALSE(CommDialOut(port, 600000));
        done = true;
    });
    // Waits until the modem has seen the dial, so that the cancel meets a call in progress and not
    // one that has yet to begin.
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            for (const std::string& c : modem.commands())
                if (c == "ATD111")
                    return true;
            return false;
        },
        5s));
    const auto start = std::chrono::steady_clock::now();
    CommCancel(port);
    dialler.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    CommClosePort(port);
}

TEST_F(Comm, CallIsAnsweredOnTheConfiguredRing) {
    Pty pty;
    ScriptedModem modem(pty, nullptr, {});
    COMM_PORT* port = CommCreatePort(pty.slave().c_str(), "/modem /rings:2");
    ASSERT_NE(port, nullptr);
    pty.write_text("\r\nRING\r\n");
    // Gives a wrong answer to the first ring time to show up before the check.
    std::this_thread::sleep_for(200ms);
    // The empty case is tested first, because back() needs at least one command.
    EXPECT_TRUE(modem.commands().empty() || modem.commands().back() != "ATA");
    pty.write_text("\r\nRING\r\n");
    // The second ring reaches the configured count, and the port sends ATA by itself, without a
    // call from the test.
    ASSERT_TRUE(plxtest::wait_until(
        [&] { return !modem.commands().empty() && modem.commands().back() == "ATA"; }, 3s));
    EXPECT_NE(log().find("Answering"), std::string::npos);
    CommClosePort(port);
}

} // namespace
